#include "python/ArrayCounting.h"

#include <algorithm>
#include <limits>

#include "dib/Dib.h"
#include "histogram/ChannelCounter.h"

namespace rgbhist::python {

namespace {

// The order of the pixels does not change their counts, so a negative step
// becomes a positive one from the other end.
void MakeStepPositive(const std::uint8_t*& data, std::ptrdiff_t& step, std::size_t count) {
  if (step >= 0 || count == 0) return;
  data += step * static_cast<std::ptrdiff_t>(count - 1);
  step = -step;
}

enum class ByteOrder { Rgb, Bgr };

void Add(histogram::TChannelTotals& totals, const histogram::TChannelCounts& counts, ByteOrder order) {
  if (order == ByteOrder::Bgr) return totals.Add(counts);
  // The bitmap counter's blue is then the array's first channel, its red the
  // third.
  histogram::TChannelCounts swapped;
  swapped.Red = counts.Blue;
  swapped.Green = counts.Green;
  swapped.Blue = counts.Red;
  totals.Add(swapped);
}

// Rows of packed 3- or 4-byte pixels from `first`, in blocks of rows small
// enough for the counter's 32-bit counts.
histogram::TChannelTotals CountPackedRows(const PixelArray& pixels, const std::uint8_t* first, int bitCount,
                                          ByteOrder order) {
  histogram::TChannelTotals totals;
  const std::size_t rowsPerBlock =
      std::max<std::size_t>(1, static_cast<std::size_t>(dib::kMaxPicturePixels) / pixels.width);
  for (std::size_t top = 0; top < pixels.height; top += rowsPerBlock) {
    const std::size_t rows = std::min(rowsPerBlock, pixels.height - top);
    dib::DibLayout layout;
    layout.width = static_cast<int>(pixels.width);
    layout.height = static_cast<int>(rows);
    layout.bitCount = bitCount;
    layout.stride = pixels.width * static_cast<std::size_t>(bitCount / 8);
    histogram::ChannelCounter counter(layout);
    for (std::size_t y = top; y < top + rows; ++y)
      counter.AddRow(first + static_cast<std::ptrdiff_t>(y) * pixels.rowStep);
    Add(totals, counter.Result(), order);
  }
  return totals;
}

histogram::TChannelTotals CountStrided(const PixelArray& pixels) {
  histogram::TChannelTotals totals;
  const std::ptrdiff_t green = pixels.channelStep;
  const std::ptrdiff_t blue = 2 * pixels.channelStep;
  for (std::size_t y = 0; y < pixels.height; ++y) {
    const std::uint8_t* p = pixels.data + static_cast<std::ptrdiff_t>(y) * pixels.rowStep;
    for (std::size_t x = 0; x < pixels.width; ++x, p += pixels.pixelStep) {
      ++totals.Red[p[0]];
      ++totals.Green[p[green]];
      ++totals.Blue[p[blue]];
    }
  }
  return totals;
}

}  // namespace

histogram::TChannelTotals CountPixelArray(PixelArray pixels) {
  if (pixels.height == 0 || pixels.width == 0) return {};
  MakeStepPositive(pixels.data, pixels.rowStep, pixels.height);
  MakeStepPositive(pixels.data, pixels.pixelStep, pixels.width);
  // The counter takes rows of at most an int's pixels, and reads every byte
  // of a pixel: a 4-byte step over 3 channels may end at the buffer's end,
  // and so goes through the loop.
  const bool packed = pixels.width <= static_cast<std::size_t>(dib::kMaxPicturePixels);
  if (packed && pixels.channelStep == 1 && pixels.channels == 3 && pixels.pixelStep == 3) {
    return CountPackedRows(pixels, pixels.data, 24, ByteOrder::Rgb);
  }
  if (packed && pixels.channelStep == 1 && pixels.channels == 4 && pixels.pixelStep == 4) {
    return CountPackedRows(pixels, pixels.data, 32, ByteOrder::Rgb);
  }
  // OpenCV's BGR pictures seen as RGB, a[..., ::-1]: the bitmap counter's
  // own order.
  if (packed && pixels.channelStep == -1 && pixels.channels == 3 && pixels.pixelStep == 3) {
    return CountPackedRows(pixels, pixels.data - 2, 24, ByteOrder::Bgr);
  }
  return CountStrided(pixels);
}

}  // namespace rgbhist::python
