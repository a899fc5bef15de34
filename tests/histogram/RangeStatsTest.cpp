// The Explorer's figures: the mode, the clipping at both ends, and what a
// range of values holds.

#include "histogram/RangeStats.h"

#include <gtest/gtest.h>

#include <vector>

#include "histogram/ChannelStats.h"

namespace rgbhist::histogram {

namespace {

// Each value is an index into the table, so it must lie within 0 to 255: the cast would turn a
// negative one into a huge index. The braces start every count at zero.
TCountTotal TableOf(const std::vector<int>& values) {
  TCountTotal table{};
  for (const int v : values) ++table[static_cast<std::size_t>(v)];
  return table;
}

struct ModeCase {
  std::vector<int> values;
  int mode;
  std::uint64_t modeCount;
};

TEST(ChannelStatsMode, IsTheMostFrequentValueAndTheLowestOfATie) {
  const ModeCase cases[] = {
      {{5}, 5, 1},
      {{1, 2, 2, 3}, 2, 2},
      {{9, 9, 4, 4, 200}, 4, 2},  // a tie: the lower value
      {{255, 255, 255, 0, 0, 0}, 0, 3},
      {{0, 255, 255}, 255, 2},
  };
  for (const ModeCase& c : cases) {
    const ChannelStats stats = ComputeStats(TableOf(c.values));
    ASSERT_TRUE(stats.values);
    EXPECT_EQ(stats.values->mode, c.mode);
    EXPECT_EQ(stats.values->modeCount, c.modeCount);
  }
}

TEST(ChannelStatsClipping, CountsAndSharesAtBothEnds) {
  // Eight pixels, two of them 0 and two of them 255, so each end holds 2 / 8 = 25 percent.
  const ClippingFigures clipping = Clipping(ComputeStats(TableOf({0, 0, 7, 255, 9, 9, 9, 255})));
  EXPECT_EQ(clipping.at0, 2u);
  EXPECT_DOUBLE_EQ(clipping.at0Percent, 25.0);
  EXPECT_EQ(clipping.at255, 2u);
  EXPECT_DOUBLE_EQ(clipping.at255Percent, 25.0);

  // With no pixels the share would be 0 / 0; exactly 0 is expected, not NaN.
  const ClippingFigures none = Clipping(ComputeStats(TCountTotal{}));
  EXPECT_EQ(none.at0, 0u);
  EXPECT_EQ(none.at0Percent, 0.0);
  EXPECT_EQ(none.at255Percent, 0.0);
}

// percent is the range's share of all the pixels, while upperPercentile is the share at or below
// its upper end. In "Middle", 10 to 30 holds 3 of 6 values, 50 percent, but 4 of 6 are no higher
// than 30. The deviation divides by the count, not by one less: sqrt((100 + 0 + 100) / 3) = 8.165.
struct RangeCase {
  const char* name;
  std::vector<int> values;
  ValueRange range;
  std::uint64_t count;
  double percent;
  double upperPercentile;
  double mean;  // within the range
  // For an even count this is the lower of the two middle values: 1, 2, 3, 4 gives 2, not 2.5.
  int median;
  double stddev;
};

class RangeStatsCases : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeStatsCases, DescribeThePixelsInTheRange) {
  const RangeCase& c = GetParam();
  const RangeStats stats = ComputeRangeStats(TableOf(c.values), c.range);
  EXPECT_EQ(stats.count, c.count);
  EXPECT_NEAR(stats.percent, c.percent, 1e-9);
  EXPECT_NEAR(stats.upperPercentile, c.upperPercentile, 1e-9);
  // The lines below dereference values, so the test has to stop here when it is empty.
  ASSERT_TRUE(stats.values);
  EXPECT_NEAR(stats.values->mean, c.mean, 1e-9);
  EXPECT_EQ(stats.values->median, c.median);
  EXPECT_NEAR(stats.values->stddev, c.stddev, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeStatsCases,
    testing::Values(
        RangeCase{"Middle", {0, 10, 20, 30, 40, 255}, {10, 30}, 3, 50.0, 4 * 100.0 / 6, 20, 20, 8.16496580927726},
        RangeCase{"BoundsIncluded", {5, 5, 6, 7, 8}, {5, 5}, 2, 40.0, 40.0, 5, 5, 0},
        RangeCase{"Whole", {1, 2, 3, 4}, {0, 255}, 4, 100.0, 100.0, 2.5, 2, 1.118033988749895},
        // Given high to low and past the ends: put in order and clamped.
        RangeCase{"Reversed", {0, 100, 200, 255}, {300, 150}, 2, 50.0, 100.0, 227.5, 200, 27.5},
        RangeCase{"LowerMedian", {1, 3, 4, 6, 250}, {2, 7}, 3, 60.0, 80.0, 13.0 / 3, 4, 1.247219128924647}),
    [](const testing::TestParamInfo<RangeCase>& test) { return std::string(test.param.name); });

TEST(RangeStats, AnEmptyRangeHasNoValues) {
  const RangeStats stats = ComputeRangeStats(TableOf({0, 0, 200}), {10, 20});
  EXPECT_EQ(stats.count, 0u);
  EXPECT_EQ(stats.percent, 0.0);
  // The percentile still counts the pixels below an empty range: two of the three are at most 20.
  EXPECT_NEAR(stats.upperPercentile, 200.0 / 3, 1e-9);
  EXPECT_FALSE(stats.values);
}

TEST(RangeStats, NoPixelsAtAll) {
  const RangeStats stats = ComputeRangeStats(TCountTotal{}, {0, 255});
  EXPECT_EQ(stats.count, 0u);
  EXPECT_EQ(stats.upperPercentile, 0.0);
  EXPECT_FALSE(stats.values);
}

}  // namespace

}  // namespace rgbhist::histogram
