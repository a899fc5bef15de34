#pragma once

#include <array>
#include <cstdint>

#include "histogram/ChannelCounts.h"
#include "histogram/CountTotals.h"

namespace rgbhist::histogram {

// The colour channels every report, chart and summary lists, in the order
// they list them: red, green, blue. The counting fills them blue first, as
// the bytes of a pixel lie; everything shown to people goes by this list.
enum class Channel { Red, Green, Blue };

struct ChannelInfo {
  Channel channel;
  const char* name;   // as reports and files name it: "red"
  const char* title;  // as the window names it: "Red"
  std::uint32_t rgb;  // the colour it is drawn in, 0xRRGGBB
  TCountTable TChannelCounts::*table;
  TCountTotal TChannelTotals::*total;  // the same channel in a sum of counts
};

inline constexpr std::array<ChannelInfo, 3> kChannels{{
    {Channel::Red, "red", "Red", 0xFF0000, &TChannelCounts::Red, &TChannelTotals::Red},
    {Channel::Green, "green", "Green", 0x008000, &TChannelCounts::Green, &TChannelTotals::Green},
    {Channel::Blue, "blue", "Blue", 0x0000FF, &TChannelCounts::Blue, &TChannelTotals::Blue},
}};

}  // namespace rgbhist::histogram
