#pragma once

#include <cstdint>
#include <optional>

#include "histogram/CountTotals.h"

namespace rgbhist::histogram {

// Byte values low to high, both included.
struct ValueRange {
  int low = 0;
  int high = 255;

  friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// What a range of values holds of a channel's pixels.
struct RangeStats {
  std::uint64_t count = 0;  // pixels whose value lies in the range
  double percent = 0;       // of all the channel's pixels
  // The per cent of all pixels at or below the range's upper bound.
  double upperPercentile = 0;
  // Of the pixels in the range alone, as ChannelStats gives them; none for
  // a range that holds no pixel.
  struct Values {
    double mean = 0;
    int median = 0;
    double stddev = 0;
  };
  std::optional<Values> values;
};

// The range is clamped to 0..255 and put in order first.
RangeStats ComputeRangeStats(const TCountTotal& table, ValueRange range);

}  // namespace rgbhist::histogram
