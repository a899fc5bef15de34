#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/TextEscaping.h"
#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace {

class CsvCountsReport : public Report {
 public:
  void Begin(std::string& out) override {
    out += "file,value";
    for (const ChannelInfo& channel : kChannels) {
      out += ',';
      out += channel.name;
    }
    out += '\n';
  }

  void File(std::string& out, const std::string& name, const FileCounts& counts) override {
    std::string field;
    AppendCsvField(field, name);
    const TChannelCounts& c = counts.counts;
    for (std::size_t v = 0; v < 256; ++v) {
      out += field;
      out += ',';
      AppendInteger(out, v);
      for (const ChannelInfo& channel : kChannels) {
        out += ',';
        AppendInteger(out, (c.*channel.table)[v]);
      }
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
    for (const ChannelInfo& channel : kChannels) {
      const ChannelStats stats = ComputeStats(counts.counts.*channel.table);
      AppendCsvField(out, name);
      out += ',';
      out += channel.name;
      // A value the channel has none of leaves its field empty.
      for (const StatsField& field : kStatsFields) {
        out += ',';
        if (const auto value = field.value(stats)) AppendStatsValue(out, *value);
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
