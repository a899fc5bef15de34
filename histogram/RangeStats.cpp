/*
 * Measures a range of values in one channel's table by copying the range into an otherwise zero
 * table and passing that to ComputeStats.
 */
#include "histogram/RangeStats.h"

#include <algorithm>
#include <utility>

#include "histogram/ChannelStats.h"

namespace rgbhist::histogram {

RangeStats ComputeRangeStats(const TCountTotal& table, ValueRange range) {
  // Clamping comes before the swap: 300 to -5 becomes 255 to 0, then 0 to 255.
  range.low = std::clamp(range.low, 0, 255);
  range.high = std::clamp(range.high, 0, 255);
  if (range.low > range.high) std::swap(range.low, range.high);

  std::uint64_t pixels = 0;
  std::uint64_t upTo = 0;
  // Counts keep their index, so mean and median stay real byte values, not offsets from range.low.
  TCountTotal inside{};
  for (int v = 0; v < 256; ++v) {
    const auto at = static_cast<std::size_t>(v);
    pixels += table[at];
    if (v <= range.high) upTo += table[at];
    if (v >= range.low && v <= range.high) inside[at] = table[at];
  }

  const ChannelStats within = ComputeStats(inside);
  RangeStats stats;
  stats.count = within.pixels;
  stats.percent = Percent(within.pixels, pixels);
  stats.upperPercentile = Percent(upTo, pixels);
  if (within.values)
    stats.values = RangeStats::Values{within.values->mean, within.values->median, within.values->stddev};
  return stats;
}

}  // namespace rgbhist::histogram
