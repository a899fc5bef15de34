#include <array>

#include "histogram/ChannelStats.h"
#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/TextEscaping.h"

namespace {

class CsvCountsReport : public Report {
 public:
  void Begin(std::string& out) override { out += "file,value,red,green,blue\n"; }

  void File(std::string& out, const std::string& name, const FileCounts& counts) override {
    std::string field;
    AppendCsvField(field, name);
    const TChannelCounts& c = counts.counts;
    for (std::size_t v = 0; v < 256; ++v) {
      out += field;
      out += ',';
      AppendInteger(out, static_cast<std::int64_t>(v));
      out += ',';
      AppendInteger(out, c.Red[v]);
      out += ',';
      AppendInteger(out, c.Green[v]);
      out += ',';
      AppendInteger(out, c.Blue[v]);
      out += '\n';
    }
  }

  void End(std::string&) override {}
};

class CsvStatsReport : public Report {
 public:
  void Begin(std::string& out) override { out += "file,channel,pixels,min,max,mean,median,stddev,at0,at255\n"; }

  void File(std::string& out, const std::string& name, const FileCounts& counts) override {
    const std::array<std::pair<const char*, const TCountTable*>, 3> channels{
        {{"red", &counts.counts.Red}, {"green", &counts.counts.Green}, {"blue", &counts.counts.Blue}}};
    for (const auto& [channel, table] : channels) {
      const ChannelStats stats = ComputeStats(*table);
      AppendCsvField(out, name);
      out += ',';
      out += channel;
      out += ',';
      AppendInteger(out, stats.pixels);
      out += ',';
      // A channel without pixels leaves the value fields empty.
      if (stats.values) {
        AppendInteger(out, stats.values->min);
        out += ',';
        AppendInteger(out, stats.values->max);
        out += ',';
        AppendDecimal(out, stats.values->mean);
        out += ',';
        AppendInteger(out, stats.values->median);
        out += ',';
        AppendDecimal(out, stats.values->stddev);
      } else {
        out += ",,,,";
      }
      out += ',';
      AppendInteger(out, stats.at0);
      out += ',';
      AppendInteger(out, stats.at255);
      out += '\n';
    }
  }

  void End(std::string&) override {}
};

}  // namespace

std::unique_ptr<Report> MakeCsvReport(bool stats) {
  if (stats) return std::make_unique<CsvStatsReport>();
  return std::make_unique<CsvCountsReport>();
}
