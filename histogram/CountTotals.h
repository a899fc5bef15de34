#pragma once

#include <array>
#include <cstdint>

#include "histogram/ChannelCounts.h"

namespace rgbhist::histogram {

// Counts that outgrow a picture's 32-bit counters: the sum of many pictures'
// counts, as a data set's total is.
using TCountTotal = std::array<std::uint64_t, 256>;

struct TChannelTotals {
  TCountTotal Blue{};
  TCountTotal Green{};
  TCountTotal Red{};

  void Add(const TChannelCounts& counts);
  void Add(const TChannelTotals& totals);
};

// A picture's table widened, to be summarised or summed as a total is.
TCountTotal Widen(const TCountTable& table);

}  // namespace rgbhist::histogram
