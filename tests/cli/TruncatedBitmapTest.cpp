// Bitmaps whose pixel data end early: refused files give their failure, exit
// status 1 and no rows; accepted ones count exactly the pixels they hold.

#include <gtest/gtest.h>

#include <array>

#include "cli/RunHelpers.h"
#include "support/JsonParser.h"
#include "support/TempDir.h"
#include "support/TruncatedBitmaps.h"

namespace rgbhist::cli {

namespace {

// The CSV lines rgbhist gives for a picture of these 24-bit pixels.
std::vector<std::string> CountLines(const std::string& file, const Bytes& bgr24) {
  std::array<std::array<int, 256>, 3> counts{};  // blue, green, red
  for (std::size_t i = 0; i < bgr24.size(); ++i) ++counts[i % 3][bgr24[i]];
  std::vector<std::string> lines = {"file,value,red,green,blue"};
  for (int v = 0; v < 256; ++v) {
    lines.push_back(file + "," + std::to_string(v) + "," + std::to_string(counts[2][v]) + "," +
                    std::to_string(counts[1][v]) + "," + std::to_string(counts[0][v]));
  }
  return lines;
}

class TruncatedCount : public testing::TestWithParam<TruncatedBitmap> {};

TEST_P(TruncatedCount, IsRefusedWithoutRowsOrCountsWhatItHolds) {
  const TruncatedBitmap& c = GetParam();
  TempDir dir;
  const std::string cut = dir.Write("cut.bmp", c.file);
  const std::string good = dir.Write("good.bmp", OneByOneBmp());
  if (c.bgr24) {
    const RunResult r = RunTool({cut});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.out), CountLines(cut, *c.bgr24));
    const JsonValue json = JsonParser::Parse(RunTool({"--format=json", cut}).out);
    EXPECT_EQ(json.items.at(0)["width"].number, c.width);
    EXPECT_EQ(json.items.at(0)["height"].number, c.height);
    return;
  }
  const RunResult csv = RunTool({cut, good});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.err, "rgbhist: " + cut + ": Stream read error\n");
  EXPECT_EQ(csv.out, RunTool({good}).out);

  const RunResult json = RunTool({"--format=json", "--stats", good, cut});
  EXPECT_EQ(json.status, 1);
  const JsonValue parsed = JsonParser::Parse(json.out);
  ASSERT_EQ(parsed.items.size(), 1u);
  EXPECT_EQ(parsed.items[0]["file"].text, good);
}

INSTANTIATE_TEST_SUITE_P(Cases, TruncatedCount, testing::ValuesIn(TruncatedBitmaps()),
                         [](const testing::TestParamInfo<TruncatedBitmap>& param) { return param.param.name; });

}  // namespace

}  // namespace rgbhist::cli
