/*
 * Checks the summary computed from one channel's 256-entry count table: pixel count, least,
 * greatest, mean, median, spread and the tallies at 0 and 255. Parameterised cases build a table
 * from a short list of byte values and compare it with hand-worked results. The remaining tests
 * cover an empty table, a counter at its 32-bit limit, and totals added up over several pictures.
 * An empty table yields no values, so the optional part is read only where the table holds pixels.
 */
#include "histogram/ChannelStats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace rgbhist::histogram {

namespace {

struct StatsCase {
  std::vector<int> values;  // the channel's byte of every pixel
  int min;
  int max;
  double mean;
  int median;
  double stddev;
  std::uint64_t at0;
  std::uint64_t at255;
};

void PrintTo(const StatsCase& c, std::ostream* os) {
  for (const int v : c.values) *os << v << " ";
}

class ChannelStatsValues : public testing::TestWithParam<StatsCase> {};

TEST_P(ChannelStatsValues, SummariseTheTable) {
  const StatsCase& c = GetParam();
  TCountTable table{};
  // The value itself is the index, so a case value must lie within 0 to 255.
  for (const int v : c.values) ++table[static_cast<std::size_t>(v)];
  const ChannelStats stats = ComputeStats(table);
  EXPECT_EQ(stats.pixels, c.values.size());
  // Stops the test here when there are no values, because the lines below dereference the
  // optional.
  ASSERT_TRUE(stats.values.has_value());
  EXPECT_EQ(stats.values->min, c.min);
  EXPECT_EQ(stats.values->max, c.max);
  EXPECT_NEAR(stats.values->mean, c.mean, 1e-4);
  EXPECT_EQ(stats.values->median, c.median);
  EXPECT_NEAR(stats.values->stddev, c.stddev, 1e-4);
  EXPECT_EQ(stats.at0, c.at0);
  EXPECT_EQ(stats.at255, c.at255);
}

// The spread divides by the pixel count, not by one less: for 0, 10, 20, 255 the squares average
// 16381.25, less 71.25 squared leaves 11304.6875, whose root is 106.3235.
INSTANTIATE_TEST_SUITE_P(Tables, ChannelStatsValues,
                         testing::Values(StatsCase{{0, 10, 20, 255}, 0, 255, 71.25, 10, 106.32350, 1, 1},
                                         StatsCase{{7, 7, 7, 7}, 7, 7, 7, 7, 0, 0, 0},
                                         // The lower of the two middle values, not their average.
                                         StatsCase{{255, 255, 0, 1}, 0, 255, 127.75, 1, 127.25054, 1, 2},
                                         StatsCase{{3, 200, 9}, 3, 200, 70.66667, 9, 91.48527, 0, 0},
                                         StatsCase{{128}, 128, 128, 128, 128, 0, 0, 0}));

TEST(ChannelStats, EmptyTableHasNoValues) {
  const ChannelStats stats = ComputeStats(TCountTable{});
  EXPECT_EQ(stats.pixels, 0u);
  EXPECT_FALSE(stats.values.has_value());
  EXPECT_EQ(stats.at0, 0u);
  EXPECT_EQ(stats.at255, 0u);
}

TEST(ChannelStats, LargestPictureDoesNotOverflow) {
  TCountTable table{};
  // The weighted sum is 255 * 2147483647, about 5.5e11, which a 32-bit sum could not hold.
  table[255] = 2147483647;
  const ChannelStats stats = ComputeStats(table);
  EXPECT_EQ(stats.pixels, 2147483647u);
  EXPECT_EQ(stats.values->median, 255);
  EXPECT_DOUBLE_EQ(stats.values->mean, 255);
}

}  // namespace

namespace {

// A data set's total passes what a picture's counters hold; its summary is
// still that of every pixel together.
TEST(ChannelStats, TotalsOfManyPicturesKeepEveryPixel) {
  TChannelCounts picture;
  picture.Red[0] = 2147483647;
  picture.Red[255] = 2147483647;
  picture.Red[100] = 1;
  TChannelTotals total;
  for (int i = 0; i < 3; ++i) total.Add(picture);
  EXPECT_EQ(total.Red[255], 3 * std::uint64_t{2147483647});

  const ChannelStats stats = ComputeStats(total.Red);
  const std::uint64_t n = 3 * (2 * std::uint64_t{2147483647} + 1);
  EXPECT_EQ(stats.pixels, n);
  EXPECT_EQ(stats.at0, 3 * std::uint64_t{2147483647});
  ASSERT_TRUE(stats.values.has_value());
  // Of the 12884901885 pixels the middle one is number 6442450943. The zeros end at 6442450941 and
  // the three 100s follow, so a rank off by two lands on 0 or 255.
  EXPECT_EQ(stats.values->median, 100);
  // Exact sums: 3 * (255 * 2^31-1 + 100) over n pixels, and their spread.
  const long double sum = 3.0L * (255.0L * 2147483647 + 100);
  const long double squares = 3.0L * (65025.0L * 2147483647 + 10000);
  const long double mean = sum / static_cast<long double>(n);
  const long double variance = squares / static_cast<long double>(n) - mean * mean;
  EXPECT_DOUBLE_EQ(stats.values->mean, static_cast<double>(mean));
  EXPECT_NEAR(stats.values->stddev, static_cast<double>(std::sqrt(variance)), 1e-9);
}

}  // namespace

}  // namespace rgbhist::histogram
