#pragma once

#include <array>
#include <string>

#include "histogram/ChannelStats.h"

// The fields of a channel's summary, in the order both report formats give
// them, each with the text of its value.
struct StatsField {
  const char* name;
  // Appends the value; false, with nothing appended, when the channel has no
  // pixels and so no such value.
  bool (*append)(std::string& out, const ChannelStats& stats);
};

extern const std::array<StatsField, 8> kStatsFields;
