#pragma once

#include <array>
#include <cstdint>

#include "histogram/Channels.h"
#include "histogram/CountTotals.h"

namespace rgbhist::histogram {

// Every channel a picture can be looked at by: the three colour channels,
// and two derived from all three bytes of a pixel.
enum class PixelChannel { Red, Green, Blue, Luminance, Value };

// ITU-R 601 luma as Pillow's convert("L") gives it: the weights in 16-bit
// fixed point, rounded to nearest.
constexpr std::uint8_t LuminanceOf(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return static_cast<std::uint8_t>((red * 19595 + green * 38470 + blue * 7471 + 0x8000) >> 16);
}

// The largest of the three, as GIMP's Value.
constexpr std::uint8_t ValueOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const std::uint8_t redGreen = red > green ? red : green;
  return redGreen > blue ? redGreen : blue;
}

// A picture's or a region's counts in every pixel channel, in 64-bit
// counters, so that regions add and subtract without a care for overflow.
struct TPixelCounts {
  TCountTotal Red{};
  TCountTotal Green{};
  TCountTotal Blue{};
  TCountTotal Luminance{};
  TCountTotal Value{};

  TPixelCounts& operator+=(const TPixelCounts& other);
  // Only for a part of what these counts were added from.
  TPixelCounts& operator-=(const TPixelCounts& other);
  friend bool operator==(const TPixelCounts&, const TPixelCounts&) = default;
};

struct PixelChannelInfo {
  PixelChannel channel;
  const char* name;   // as files name it: "luminance"
  const char* title;  // as the window names it: "Luminance"
  std::uint32_t rgb;  // the colour it is drawn in, 0xRRGGBB
  // The colour of value 255 in this channel alone: a ramp from black to it
  // shows what the values mean.
  std::uint32_t full;
  TCountTotal TPixelCounts::*total;
};

// The colour channels as kChannels names them, then the derived ones.
inline constexpr std::array<PixelChannelInfo, 5> kPixelChannels{{
    {PixelChannel::Red, kChannels[0].name, kChannels[0].title, kChannels[0].rgb, 0xFF0000, &TPixelCounts::Red},
    {PixelChannel::Green, kChannels[1].name, kChannels[1].title, kChannels[1].rgb, 0x00FF00, &TPixelCounts::Green},
    {PixelChannel::Blue, kChannels[2].name, kChannels[2].title, kChannels[2].rgb, 0x0000FF, &TPixelCounts::Blue},
    {PixelChannel::Luminance, "luminance", "Luminance", 0x505050, 0xFFFFFF, &TPixelCounts::Luminance},
    {PixelChannel::Value, "value", "Value", 0x202020, 0xFFFFFF, &TPixelCounts::Value},
}};
static_assert(kChannels[0].channel == Channel::Red && kChannels[1].channel == Channel::Green &&
              kChannels[2].channel == Channel::Blue);

constexpr const PixelChannelInfo& PixelChannelOf(PixelChannel channel) {
  return kPixelChannels[static_cast<std::size_t>(channel)];
}

}  // namespace rgbhist::histogram
