#include "histogram/ChannelStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StatsCase {
  std::vector<int> values;  // the channel's byte of every pixel
  int min;
  int max;
  double mean;
  int median;
  double stddev;
  std::int64_t at0;
  std::int64_t at255;
};

void PrintTo(const StatsCase& c, std::ostream* os) {
  for (const int v : c.values) *os << v << " ";
}

class ChannelStatsValues : public testing::TestWithParam<StatsCase> {};

TEST_P(ChannelStatsValues, SummariseTheTable) {
  const StatsCase& c = GetParam();
  TCountTable table{};
  for (const int v : c.values) ++table[static_cast<std::size_t>(v)];
  const ChannelStats stats = ComputeStats(table);
  EXPECT_EQ(stats.pixels, static_cast<std::int64_t>(c.values.size()));
  ASSERT_TRUE(stats.values.has_value());
  EXPECT_EQ(stats.values->min, c.min);
  EXPECT_EQ(stats.values->max, c.max);
  EXPECT_NEAR(stats.values->mean, c.mean, 1e-4);
  EXPECT_EQ(stats.values->median, c.median);
  EXPECT_NEAR(stats.values->stddev, c.stddev, 1e-4);
  EXPECT_EQ(stats.at0, c.at0);
  EXPECT_EQ(stats.at255, c.at255);
}

INSTANTIATE_TEST_SUITE_P(Tables, ChannelStatsValues,
                         testing::Values(StatsCase{{0, 10, 20, 255}, 0, 255, 71.25, 10, 106.32350, 1, 1},
                                         StatsCase{{7, 7, 7, 7}, 7, 7, 7, 7, 0, 0, 0},
                                         // The lower of the two middle values, not their average.
                                         StatsCase{{255, 255, 0, 1}, 0, 255, 127.75, 1, 127.25054, 1, 2},
                                         StatsCase{{3, 200, 9}, 3, 200, 70.66667, 9, 91.48527, 0, 0},
                                         StatsCase{{128}, 128, 128, 128, 128, 0, 0, 0}));

TEST(ChannelStats, EmptyTableHasNoValues) {
  const ChannelStats stats = ComputeStats(TCountTable{});
  EXPECT_EQ(stats.pixels, 0);
  EXPECT_FALSE(stats.values.has_value());
  EXPECT_EQ(stats.at0, 0);
  EXPECT_EQ(stats.at255, 0);
}

TEST(ChannelStats, LargestPictureDoesNotOverflow) {
  TCountTable table{};
  table[255] = 2147483647;
  const ChannelStats stats = ComputeStats(table);
  EXPECT_EQ(stats.pixels, 2147483647);
  EXPECT_EQ(stats.values->median, 255);
  EXPECT_DOUBLE_EQ(stats.values->mean, 255);
}

}  // namespace
