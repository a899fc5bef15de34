/*
 * Formats a channel's summary through a table of function pointers: the member to print is a
 * template argument, so one body serves every field of its kind. The counts are written even for
 * an empty channel.
 */
#include "cli/StatsFields.h"

#include "cli/NumberText.h"

namespace {

template <std::int64_t ChannelStats::*Member>
bool Count(std::string& out, const ChannelStats& stats) {
  AppendInteger(out, stats.*Member);
  return true;
}

template <int ChannelStats::Values::*Member>
bool Value(std::string& out, const ChannelStats& stats) {
  if (!stats.values) return false;
  AppendInteger(out, (*stats.values).*Member);
  return true;
}

template <double ChannelStats::Values::*Member>
bool Decimal(std::string& out, const ChannelStats& stats) {
  // Tested before anything is appended, so `out` is unchanged on false.
  if (!stats.values) return false;
  AppendDecimal(out, (*stats.values).*Member);
  return true;
}

}  // namespace

const std::array<StatsField, 8> kStatsFields{{
    {"pixels", Count<&ChannelStats::pixels>},
    {"min", Value<&ChannelStats::Values::min>},
    {"max", Value<&ChannelStats::Values::max>},
    {"mean", Decimal<&ChannelStats::Values::mean>},
    {"median", Value<&ChannelStats::Values::median>},
    {"stddev", Decimal<&ChannelStats::Values::stddev>},
    {"at0", Count<&ChannelStats::at0>},
    {"at255", Count<&ChannelStats::at255>},
}};
