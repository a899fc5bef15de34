/*
 * Adds and subtracts whole sets of pixel counts, walking kPixelChannels so that a channel listed
 * there is included without a change here.
 */
#include "histogram/PixelChannels.h"

namespace rgbhist::histogram {

TPixelCounts& TPixelCounts::operator+=(const TPixelCounts& other) {
  for (const PixelChannelInfo& channel : kPixelChannels) {
    for (std::size_t v = 0; v < 256; ++v) (this->*channel.total)[v] += (other.*channel.total)[v];
  }
  return *this;
}

TPixelCounts& TPixelCounts::operator-=(const TPixelCounts& other) {
  for (const PixelChannelInfo& channel : kPixelChannels) {
    // The counters are unsigned: subtracting more than was added wraps to a huge count instead of
    // going negative.
    for (std::size_t v = 0; v < 256; ++v) (this->*channel.total)[v] -= (other.*channel.total)[v];
  }
  return *this;
}

}  // namespace rgbhist::histogram
