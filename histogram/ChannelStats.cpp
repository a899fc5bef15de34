/*
 * Derives a channel's summary from its table of counts, without going back to the pixels.
 * ComputeStats sums the table for the mean and deviation, then walks it in rising value order for
 * extremes, mode and median. Clipping turns the end counts of such a summary into percentages.
 */
#include "histogram/ChannelStats.h"

#include <cmath>

namespace rgbhist::histogram {

namespace {

// Holds n times the sum of squares for up to 2^56 pixels, far beyond any
// data set's total.
__extension__ using Exact = unsigned __int128;

}  // namespace

ChannelStats ComputeStats(const TCountTotal& table) {
  ChannelStats stats;
  stats.at0 = table[0];
  stats.at255 = table[255];
  Exact sum = 0;
  Exact squares = 0;
  for (std::size_t v = 0; v < table.size(); ++v) {
    stats.pixels += table[v];
    sum += static_cast<Exact>(v) * table[v];
    squares += static_cast<Exact>(v * v) * table[v];
  }
  // Without pixels, values stays unset and the divisions by the pixel count below are not reached.
  if (stats.pixels == 0) return stats;

  ChannelStats::Values values;
  const Exact n = stats.pixels;
  values.mean = static_cast<double>(sum) / static_cast<double>(stats.pixels);
  // n * sum of squares - sum^2 is n^2 times the variance, and never negative.
  const Exact spread = n * squares - sum * sum;
  const auto pixels = static_cast<double>(stats.pixels);
  // Values 0, 0, 4, 4 give a spread of 4 * 32 - 8 * 8 = 64, then 64 / 4 / 4 = 4 and a deviation of
  // 2.
  values.stddev = std::sqrt(static_cast<double>(spread) / pixels / pixels);

  // Rounded up: four pixels give rank 2, five give rank 3.
  const std::uint64_t medianRank = (stats.pixels + 1) / 2;
  std::uint64_t seen = 0;
  bool minFound = false;
  bool medianFound = false;
  for (int v = 0; v < static_cast<int>(table.size()); ++v) {
    const std::uint64_t count = table[static_cast<std::size_t>(v)];
    if (count == 0) continue;
    if (!minFound) {
      values.min = v;
      minFound = true;
    }
    values.max = v;
    // Strictly greater, so that a tie keeps the lower value found first.
    if (count > values.modeCount) {
      values.mode = v;
      values.modeCount = count;
    }
    seen += count;
    if (!medianFound && seen >= medianRank) {
      values.median = v;
      medianFound = true;
    }
  }
  stats.values = values;
  return stats;
}

ChannelStats ComputeStats(const TCountTable& table) { return ComputeStats(Widen(table)); }

double Percent(std::uint64_t part, std::uint64_t whole) {
  if (whole == 0) return 0;
  return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

ClippingFigures Clipping(const ChannelStats& stats) {
  return {stats.at0, Percent(stats.at0, stats.pixels), stats.at255, Percent(stats.at255, stats.pixels)};
}

}  // namespace rgbhist::histogram
