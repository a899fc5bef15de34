#pragma once

#include <array>
#include <span>

#include "histogram/PixelChannels.h"

namespace rgbhist::ui {

// What the Explorer's chart can show, in the order of its keys 1 to 6: a
// single channel, or red, green and blue overlaid.
struct ExplorerView {
  const char* title;
  std::array<histogram::PixelChannel, 3> channels;
  std::size_t count;
  bool fromRunsToo;  // a run holds red, green and blue only

  std::span<const histogram::PixelChannel> Channels() const { return {channels.data(), count}; }
};

inline constexpr std::array<ExplorerView, 6> kExplorerViews{{
    {"Red", {histogram::PixelChannel::Red}, 1, true},
    {"Green", {histogram::PixelChannel::Green}, 1, true},
    {"Blue", {histogram::PixelChannel::Blue}, 1, true},
    {"RGB", {histogram::PixelChannel::Red, histogram::PixelChannel::Green, histogram::PixelChannel::Blue}, 3, true},
    {"Luminance", {histogram::PixelChannel::Luminance}, 1, false},
    {"Value", {histogram::PixelChannel::Value}, 1, false},
}};

}  // namespace rgbhist::ui
