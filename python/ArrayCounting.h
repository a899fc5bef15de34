#pragma once

#include <cstddef>
#include <cstdint>

#include "histogram/CountTotals.h"

namespace rgbhist::python {

// Where the pixels of an H x W x C array of bytes lie in memory, as numpy
// describes them: the first byte, and the step in bytes between rows, between
// pixels and between the channels of a pixel. Steps may be negative or zero
// (a flipped or broadcast view).
struct PixelArray {
  const std::uint8_t* data = nullptr;
  std::size_t height = 0;
  std::size_t width = 0;
  std::size_t channels = 0;  // 3 (red, green, blue) or 4 (the fourth, alpha, not counted)
  std::ptrdiff_t rowStep = 0;
  std::ptrdiff_t pixelStep = 0;
  std::ptrdiff_t channelStep = 0;
};

// Counts the first three channels of every pixel, red, green and blue in
// that order, in place: rows of packed pixels go through the bitmap counter,
// anything else through a loop that follows the steps.
histogram::TChannelTotals CountPixelArray(PixelArray pixels);

}  // namespace rgbhist::python
