/*
 * Builds the table that turns a channel's summary into named values: each row pairs its labels
 * with a getter stamped out from a member pointer, so callers can loop over the fields without
 * knowing the struct.
 */
#include "histogram/StatsFields.h"

namespace rgbhist::histogram {

namespace {

// Never none: a count exists even when stats.values is empty.
template <std::uint64_t ChannelStats::*Member>
std::optional<StatsValue> Count(const ChannelStats& stats) {
  return StatsValue(stats.*Member);
}

template <int ChannelStats::Values::*Member>
std::optional<StatsValue> Value(const ChannelStats& stats) {
  if (!stats.values) return std::nullopt;
  // An int fits neither variant alternative without narrowing; the cast picks the integer one.
  return StatsValue(static_cast<std::uint64_t>((*stats.values).*Member));
}

template <double ChannelStats::Values::*Member>
std::optional<StatsValue> Decimal(const ChannelStats& stats) {
  if (!stats.values) return std::nullopt;
  return StatsValue((*stats.values).*Member);
}

}  // namespace

// The size is repeated in the header's extern declaration, so a new row changes both.
const std::array<StatsField, 8> kStatsFields{{
    {"pixels", "Pixels", Count<&ChannelStats::pixels>},
    {"min", "Min", Value<&ChannelStats::Values::min>},
    {"max", "Max", Value<&ChannelStats::Values::max>},
    {"mean", "Mean", Decimal<&ChannelStats::Values::mean>},
    {"median", "Median", Value<&ChannelStats::Values::median>},
    {"stddev", "Standard deviation", Decimal<&ChannelStats::Values::stddev>},
    {"at0", "Count at 0", Count<&ChannelStats::at0>},
    {"at255", "Count at 255", Count<&ChannelStats::at255>},
}};

}  // namespace rgbhist::histogram
