#pragma once

#include <cstdint>
#include <optional>

#include "histogram/ChannelCounts.h"
#include "histogram/CountTotals.h"

namespace rgbhist::histogram {

// Summary of one channel's byte values, taken from its count table.
struct ChannelStats {
  struct Values {
    int min = 0;  // smallest value present
    int max = 0;  // largest value present
    // Of all the pixels, as float64 arithmetic over every pixel's value
    // would give them: the sums behind them are exact integers.
    double mean = 0;
    // The lower median: with the n values sorted, the one at position
    // (n + 1) / 2 counted from 1, so that it is always a value present.
    int median = 0;
    double stddev = 0;  // of the population (divided by n)
    // The most frequent value, the lowest of those tied, and its count.
    int mode = 0;
    std::uint64_t modeCount = 0;
  };
  std::uint64_t pixels = 0;
  std::optional<Values> values;  // none for a channel without pixels
  std::uint64_t at0 = 0;
  std::uint64_t at255 = 0;
};

ChannelStats ComputeStats(const TCountTotal& table);
ChannelStats ComputeStats(const TCountTable& table);

// `part` of `whole` in per cent; 0 of nothing.
double Percent(std::uint64_t part, std::uint64_t whole);

// How many pixels sit at the ends of the scale, where values clip.
struct ClippingFigures {
  std::uint64_t at0 = 0;
  double at0Percent = 0;
  std::uint64_t at255 = 0;
  double at255Percent = 0;
};

ClippingFigures Clipping(const ChannelStats& stats);

}  // namespace rgbhist::histogram
