#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/TextEscaping.h"
#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace rgbhist::cli {

namespace {

// An object per file: {"file":..,"width":..,"height":.., then "red", "green"
// and "blue" as counts or summaries}; a failure (JSON Lines only) is
// {"file":..,"failure":..}; the total is {"file":null,"total":true,"files":..,
// "failed":.., then the channels}. As one array, one object a line, or as
// JSON Lines, each object on its own line.
class JsonReport : public Report {
 public:
  JsonReport(bool stats, bool lines) : stats_(stats), lines_(lines) {}

  void Begin(std::string& out) override {
    if (!lines_) out += '[';
  }

  void File(std::string& out, const std::string& name, const histogram::RasterCounts& counts) override {
    Open(out);
    out += "{\"file\":";
    AppendJsonString(out, name);
    out += ",\"width\":";
    AppendInteger(out, counts.width);
    out += ",\"height\":";
    AppendInteger(out, counts.height);
    if (counts.cutShort) out += ",\"cut_short\":true";  // only what the metafile drew till its budget ran out
    for (const histogram::ChannelInfo& channel : histogram::kChannels)
      Channel(out, channel.name, counts.counts.*channel.table);
    Close(out);
  }

  void Failure(std::string& out, const std::string& name, const std::string& message) override {
    if (!lines_) return;
    Open(out);
    out += "{\"file\":";
    AppendJsonString(out, name);
    out += ",\"failure\":";
    AppendJsonString(out, message);
    Close(out);
  }

  void Total(std::string& out, const histogram::TChannelTotals& totals, std::uint64_t files,
             std::uint64_t failed) override {
    Open(out);
    out += R"({"file":null,"total":true,"files":)";
    AppendInteger(out, files);
    out += ",\"failed\":";
    AppendInteger(out, failed);
    for (const histogram::ChannelInfo& channel : histogram::kChannels)
      Channel(out, channel.name, totals.*channel.total);
    Close(out);
  }

  void End(std::string& out) override {
    if (!lines_) out += "\n]\n";
  }

 private:
  void Open(std::string& out) {
    if (!lines_) out += first_ ? "\n" : ",\n";
    first_ = false;
  }
  void Close(std::string& out) const {
    out += '}';
    if (lines_) out += '\n';
  }

  template <typename Table>
  void Channel(std::string& out, const char* name, const Table& table) const {
    out += ',';
    AppendJsonString(out, name);
    out += ':';
    if (stats_) {
      Summary(out, histogram::ComputeStats(table));
      return;
    }
    out += '[';
    for (std::size_t v = 0; v < table.size(); ++v) {
      if (v > 0) out += ',';
      AppendInteger(out, table[v]);
    }
    out += ']';
  }

  static void Summary(std::string& out, const histogram::ChannelStats& stats) {
    char separator = '{';
    for (const histogram::StatsField& field : histogram::kStatsFields) {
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

  bool stats_;
  bool lines_;
  bool first_ = true;
};

}  // namespace

std::unique_ptr<Report> MakeJsonReport(bool stats, bool lines) { return std::make_unique<JsonReport>(stats, lines); }

}  // namespace rgbhist::cli
