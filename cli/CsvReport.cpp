#include <array>

#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/StatsFields.h"
#include "cli/TextEscaping.h"
#include "histogram/ChannelStats.h"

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
  void Begin(std::string& out) override {
    out += "file,channel";
    for (const StatsField& field : kStatsFields) {
      out += ',';
      out += field.name;
    }
    out += '\n';
  }

  void File(std::string& out, const std::string& name, const FileCounts& counts) override {
    const std::array<std::pair<const char*, const TCountTable*>, 3> channels{
        {{"red", &counts.counts.Red}, {"green", &counts.counts.Green}, {"blue", &counts.counts.Blue}}};
    for (const auto& [channel, table] : channels) {
      const ChannelStats stats = ComputeStats(*table);
      AppendCsvField(out, name);
      out += ',';
      out += channel;
      // A value the channel has none of leaves its field empty.
      for (const StatsField& field : kStatsFields) {
        out += ',';
        field.append(out, stats);
      }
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
