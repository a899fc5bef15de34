#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/TextEscaping.h"
#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace {

// One array, one object a line: {"file":..,"width":..,"height":.., then
// "red", "green" and "blue" as the subclass renders a channel}.
class JsonReport : public Report {
 public:
  void Begin(std::string& out) override { out += '['; }

  void File(std::string& out, const std::string& name, const FileCounts& counts) override {
    out += first_ ? "\n" : ",\n";
    first_ = false;
    out += "{\"file\":";
    AppendJsonString(out, name);
    out += ",\"width\":";
    AppendInteger(out, counts.width);
    out += ",\"height\":";
    AppendInteger(out, counts.height);
    for (const ChannelInfo& channel : kChannels) {
      out += ',';
      AppendJsonString(out, channel.name);
      out += ':';
      Channel(out, counts.counts.*channel.table);
    }
    out += '}';
  }

  void End(std::string& out) override { out += "\n]\n"; }

 protected:
  virtual void Channel(std::string& out, const TCountTable& table) = 0;

 private:
  bool first_ = true;
};

class JsonCountsReport : public JsonReport {
  void Channel(std::string& out, const TCountTable& table) override {
    out += '[';
    for (std::size_t v = 0; v < table.size(); ++v) {
      if (v > 0) out += ',';
      AppendInteger(out, table[v]);
    }
    out += ']';
  }
};

class JsonStatsReport : public JsonReport {
  void Channel(std::string& out, const TCountTable& table) override {
    const ChannelStats stats = ComputeStats(table);
    char separator = '{';
    for (const StatsField& field : kStatsFields) {
      out += separator;
      separator = ',';
      AppendJsonString(out, field.name);
      out += ':';
      // A value the channel has none of is null.
      if (const auto value = field.value(stats)) {
        AppendStatsValue(out, *value);
      } else {
        out += "null";
      }
    }
    out += '}';
  }
};

}  // namespace

std::unique_ptr<Report> MakeJsonReport(bool stats) {
  if (stats) return std::make_unique<JsonStatsReport>();
  return std::make_unique<JsonCountsReport>();
}
