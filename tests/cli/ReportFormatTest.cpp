// The counts as CSV and JSON, and the per-channel summary in both.

#include <gtest/gtest.h>

#include <map>

#include "cli/RunHelpers.h"
#include "histogram/NoMetafiles.h"
#include "histogram/StreamCounting.h"
#include "support/JsonParser.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

using Sparse = std::map<int, int>;  // byte value -> count; absent means 0

// Lists just the values that occur; At supplies 0 for the rest of the 256.
struct ExpectedFile {
  Sparse red, green, blue;
};

// Members go red, green, blue, like the CSV columns: the pixel 0x1E140A gives red 30, green 20 and
// blue 10, once each.
const ExpectedFile kOneByOne{{{30, 1}}, {{20, 1}}, {{10, 1}}};
const ExpectedFile kStats{{{0, 1}, {10, 1}, {20, 1}, {255, 1}}, {{7, 4}}, {{255, 2}, {0, 1}, {1, 1}}};

// Uses find because operator[] may insert and so does not work on a const map.
int At(const Sparse& counts, int v) {
  const auto it = counts.find(v);
  return it == counts.end() ? 0 : it->second;
}

class ReportFormat : public testing::Test {
 protected:
  // Must stay declared before the two names: members are initialised in declaration order, and
  // both files are written into this directory.
  TempDir dir_;
  const std::string one_ = dir_.Write("one.bmp", OneByOneBmp());
  const std::string stats_ = dir_.Write("stats.bmp", StatsBmp());
};

TEST_F(ReportFormat, CsvHas256AscendingLinesPerFileInTheOrderGiven) {
  const RunResult r = RunTool({stats_, one_});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u + 2 * 256);
  EXPECT_EQ(lines[0], "file,value,red,green,blue");
  const std::pair<const std::string*, const ExpectedFile*> files[] = {{&stats_, &kStats}, {&one_, &kOneByOne}};
  // Runs on across both files without a reset: value v of the second file stands at index 1 + 256
  // + v, so one_'s red 30 is at 287.
  std::size_t i = 1;
  for (const auto& [name, expected] : files) {
    for (int v = 0; v < 256; ++v, ++i) {
      EXPECT_EQ(lines[i], *name + "," + std::to_string(v) + "," + std::to_string(At(expected->red, v)) + "," +
                              std::to_string(At(expected->green, v)) + "," + std::to_string(At(expected->blue, v)));
    }
  }
}

TEST_F(ReportFormat, CsvQuotesFileNames) {
  const std::string odd = dir_.Write("a,\"b\".bmp", OneByOneBmp());
  const auto lines = Lines(RunTool({odd}).out);
  ASSERT_EQ(lines.size(), 257u);
  // The header is index 0, so index 31 is value 30, the pixel's red. The comma and quotes in the
  // name put the whole field in quotes and double each inner quote.
  EXPECT_EQ(lines[31], "\"" + dir_.Path().string() + "/a,\"\"b\"\".bmp\",30,1,0,0");
}

TEST_F(ReportFormat, JsonHoldsOneObjectPerFile) {
  // Width and height differ so that a swap would show. The pixels are blue 1 to 6, once each, with
  // red and green 0 in all six.
  const std::string wide = dir_.Write("wide.bmp", Bmp24(3, 2, {1, 2, 3, 4, 5, 6}));
  const RunResult r = RunTool({"--format=json", wide, one_});
  ASSERT_EQ(r.status, 0);
  const JsonValue json = JsonParser::Parse(r.out);
  ASSERT_EQ(json.kind, JsonValue::Kind::Array);
  ASSERT_EQ(json.items.size(), 2u);
  const std::pair<std::string, std::pair<int, int>> expected[] = {{wide, {3, 2}}, {one_, {1, 1}}};
  for (std::size_t k = 0; k < 2; ++k) {
    const JsonValue& file = json.items[k];
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"file", "width", "height", "red", "green", "blue"}));
    EXPECT_EQ(file["file"].text, expected[k].first);
    EXPECT_EQ(file["width"].number, expected[k].second.first);
    EXPECT_EQ(file["height"].number, expected[k].second.second);
    // The expected counts come from counting the same file directly, so this checks how the report
    // writes them, not the counting.
    const histogram::TChannelCounts counts = histogram::CountFile(expected[k].first, histogram::NoMetafiles()).counts;
    const std::pair<const char*, const histogram::TCountTable*> channels[] = {
        {"red", &counts.Red}, {"green", &counts.Green}, {"blue", &counts.Blue}};
    for (const auto& [name, table] : channels) {
      const JsonValue& values = file[name];
      ASSERT_EQ(values.items.size(), 256u) << name;
      for (std::size_t v = 0; v < 256; ++v) EXPECT_EQ(values.items[v].number, (*table)[v]) << name << v;
    }
  }
}

// Red is 0, 10, 20, 255: the mean is 285 / 4 = 71.25, and the median of an even number of pixels
// is the lower middle one, 10. The deviation divides by the pixel count, 4, not 3: sqrt(65525 / 4
// - 71.25²) = 106.3235.
TEST_F(ReportFormat, StatsAsCsvGiveOneLinePerChannel) {
  const RunResult r = RunTool({"--stats", stats_});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{"file,channel,pixels,min,max,mean,median,stddev,at0,at255",
                                                    stats_ + ",red,4,0,255,71.2500,10,106.3235,1,1",
                                                    stats_ + ",green,4,7,7,7.0000,7,0.0000,0,0",
                                                    stats_ + ",blue,4,0,255,127.7500,1,127.2505,1,2"}));
}

TEST_F(ReportFormat, StatsAsJsonGiveAnObjectPerChannel) {
  const RunResult r = RunTool({"--stats", "--format", "json", stats_});
  ASSERT_EQ(r.status, 0);
  const JsonValue json = JsonParser::Parse(r.out);
  ASSERT_EQ(json.items.size(), 1u);
  const JsonValue& file = json.items[0];
  EXPECT_EQ(file.Keys(), (std::vector<std::string>{"file", "width", "height", "red", "green", "blue"}));
  const JsonValue& red = file["red"];
  EXPECT_EQ(red.Keys(), (std::vector<std::string>{"pixels", "min", "max", "mean", "median", "stddev", "at0", "at255"}));
  // Figures stand in the order of the keys checked above, since the loop picks members by index.
  // They are compared exactly, so the JSON must carry the deviation rounded to four decimals, as
  // the CSV does.
  const std::pair<const char*, std::vector<double>> expected[] = {{"red", {4, 0, 255, 71.25, 10, 106.3235, 1, 1}},
                                                                  {"green", {4, 7, 7, 7, 7, 0, 0, 0}},
                                                                  {"blue", {4, 0, 255, 127.75, 1, 127.2505, 1, 2}}};
  for (const auto& [channel, values] : expected) {
    const JsonValue& stats = file[channel];
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(stats.members[k].value.number, values[k]) << channel << " " << stats.members[k].name;
    }
  }
}

}  // namespace

}  // namespace rgbhist::cli
