#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "histogram/ChannelStats.h"

namespace rgbhist::histogram {

// Mean and standard deviation are given with this many decimals wherever
// they are shown or written.
inline constexpr int kStatsDecimals = 4;

// A count or a byte value, or a decimal (given with kStatsDecimals).
using StatsValue = std::variant<std::uint64_t, double>;

// The fields of a channel's summary, in the order every report and the
// window's statistics give them.
struct StatsField {
  const char* name;   // as reports name it: "stddev"
  const char* title;  // as the window names it: "Standard deviation"
  // None when the channel has no pixels and so no such value.
  std::optional<StatsValue> (*value)(const ChannelStats& stats);
};

extern const std::array<StatsField, 8> kStatsFields;

}  // namespace rgbhist::histogram
