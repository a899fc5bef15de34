/*
 * Writes results as CSV text, either the 256 counts of each channel or one row of statistics per
 * channel. Begin puts out the header and must come first; File and Total then append complete rows
 * to the caller's string, with no state kept between calls. Header and rows walk the same tables,
 * kChannels and kStatsFields, so the columns stay in step when a table changes.
 */
#include "cli/NumberText.h"
#include "cli/Report.h"
#include "cli/TextEscaping.h"
#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace rgbhist::cli {

namespace {

// A total's rows leave the file field empty, as no file's can be: an empty
// name is refused.
class CsvReport : public Report {
 public:
  // A failed file gets no row, and the rows need no closing text, so both calls leave `out` alone.
  void Failure(std::string&, const std::string&, const std::string&) override {}
  void End(std::string&) override {}
};

class CsvCountsReport : public CsvReport {
 public:
  void Begin(std::string& out) override {
    out += "file,value";
    for (const histogram::ChannelInfo& channel : histogram::kChannels) {
      out += ',';
      out += channel.name;
    }
    out += '\n';
  }

  void File(std::string& out, const std::string& name, const histogram::RasterCounts& counts) override {
    std::string field;
    // Escaped once here, then copied into all 256 rows.
    AppendCsvField(field, name);
    Rows(out, field, counts.counts, &histogram::ChannelInfo::table);
  }

  void Total(std::string& out, const histogram::TChannelTotals& totals, std::uint64_t, std::uint64_t) override {
    Rows(out, "", totals, &histogram::ChannelInfo::total);
  }

 private:
  // `table` picks each channel's table out of `counts`.
  template <typename Counts, typename Table>
  static void Rows(std::string& out, const std::string& field, const Counts& counts,
                   Table histogram::ChannelInfo::*table) {
    // A value whose counts are all 0 still gets its row, so each picture takes exactly 256 rows.
    for (std::size_t v = 0; v < 256; ++v) {
      out += field;
      out += ',';
      AppendInteger(out, v);
      for (const histogram::ChannelInfo& channel : histogram::kChannels) {
        out += ',';
        // Two member pointers in turn: `channel.*table` reads the pointer kept in the channel's
        // entry, and `counts.*` follows it to that channel's numbers. This lets File and Total
        // share the loop.
        AppendInteger(out, (counts.*(channel.*table))[v]);
      }
      out += '\n';
    }
  }
};

class CsvStatsReport : public CsvReport {
 public:
  void Begin(std::string& out) override {
    out += "file,channel";
    for (const histogram::StatsField& field : histogram::kStatsFields) {
      out += ',';
      out += field.name;
    }
    out += '\n';
  }

  void File(std::string& out, const std::string& name, const histogram::RasterCounts& counts) override {
    std::string field;
    AppendCsvField(field, name);
    for (const histogram::ChannelInfo& channel : histogram::kChannels)
      Row(out, field, channel.name, histogram::ComputeStats(counts.counts.*channel.table));
  }

  void Total(std::string& out, const histogram::TChannelTotals& totals, std::uint64_t, std::uint64_t) override {
    for (const histogram::ChannelInfo& channel : histogram::kChannels)
      Row(out, "", channel.name, histogram::ComputeStats(totals.*channel.total));
  }

 private:
  static void Row(std::string& out, const std::string& field, const char* channel,
                  const histogram::ChannelStats& stats) {
    out += field;
    out += ',';
    out += channel;
    // A value the channel has none of leaves its field empty.
    for (const histogram::StatsField& statsField : histogram::kStatsFields) {
      out += ',';
      // The separator is already out, so the row keeps its number of columns when there is no
      // value.
      if (const auto value = statsField.value(stats)) AppendStatsValue(out, *value);
    }
    out += '\n';
  }
};

}  // namespace

std::unique_ptr<Report> MakeCsvReport(bool stats) {
  if (stats) return std::make_unique<CsvStatsReport>();
  return std::make_unique<CsvCountsReport>();
}

}  // namespace rgbhist::cli
