#include "histogram/ChannelStats.h"

#include <cmath>

ChannelStats ComputeStats(const TCountTable& table) {
  ChannelStats stats;
  stats.at0 = table[0];
  stats.at255 = table[255];
  double sum = 0;
  for (std::size_t v = 0; v < table.size(); ++v) {
    stats.pixels += table[v];
    sum += static_cast<double>(v) * table[v];
  }
  if (stats.pixels == 0) return stats;

  ChannelStats::Values values;
  values.mean = sum / static_cast<double>(stats.pixels);
  const std::int64_t medianRank = (stats.pixels + 1) / 2;
  std::int64_t seen = 0;
  double squares = 0;
  bool minFound = false;
  bool medianFound = false;
  for (int v = 0; v < static_cast<int>(table.size()); ++v) {
    const std::int32_t count = table[static_cast<std::size_t>(v)];
    if (count == 0) continue;
    if (!minFound) {
      values.min = v;
      minFound = true;
    }
    values.max = v;
    seen += count;
    if (!medianFound && seen >= medianRank) {
      values.median = v;
      medianFound = true;
    }
    // Two passes (mean first) keep the variance exact enough without the
    // cancellation of a sum of squares.
    const double deviation = v - values.mean;
    squares += deviation * deviation * count;
  }
  values.stddev = std::sqrt(squares / static_cast<double>(stats.pixels));
  stats.values = values;
  return stats;
}
