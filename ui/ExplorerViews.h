#pragma once

#include <array>
#include <span>

#include "histogram/PixelChannels.h"

// What the Explorer's chart can show, in the order of its keys 1 to 6: a
// single channel, or red, green and blue overlaid.
struct ExplorerView {
  const char* title;
  std::array<PixelChannel, 3> channels;
  std::size_t count;
  bool fromRunsToo;  // a run holds red, green and blue only

  std::span<const PixelChannel> Channels() const { return {channels.data(), count}; }
};

inline constexpr std::array<ExplorerView, 6> kExplorerViews{{
    {"Red", {PixelChannel::Red}, 1, true},
    {"Green", {PixelChannel::Green}, 1, true},
    {"Blue", {PixelChannel::Blue}, 1, true},
    {"RGB", {PixelChannel::Red, PixelChannel::Green, PixelChannel::Blue}, 3, true},
    {"Luminance", {PixelChannel::Luminance}, 1, false},
    {"Value", {PixelChannel::Value}, 1, false},
}};
