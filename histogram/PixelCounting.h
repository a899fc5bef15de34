#pragma once

#include <vector>

#include "histogram/PixelChannels.h"
#include "histogram/PixelRaster.h"

namespace rgbhist::histogram {

// Counts every pixel channel of the part of `rect` inside the raster, seeing
// each pixel's three bytes together. Large areas are split into bands of
// rows counted side by side on the processors the process may use.
TPixelCounts CountPixels(const TPixelRaster& raster, TPixelRect rect);

// The parts of `from` outside `cut`: up to four rectangles that do not
// overlap (the rows above and below `cut`, then the pieces left and right of
// it).
std::vector<TPixelRect> RectDifference(const TPixelRect& from, const TPixelRect& cut);

}  // namespace rgbhist::histogram
