#pragma once

#include <optional>

#include "histogram/PixelCounting.h"

namespace rgbhist::histogram {

// The counts of a region of a raster that the user moves and resizes: each
// change counts only the pixels that entered or left the region, unless
// counting the new region afresh is cheaper. Without a region it gives the
// whole raster's counts, counted once.
class TRegionCounter {
 public:
  // The raster must outlive the counter.
  explicit TRegionCounter(const TPixelRaster& raster);

  // Clipped to the raster; an empty rectangle leaves an empty region.
  void SetRegion(TPixelRect region);
  void ClearRegion();

  const std::optional<TPixelRect>& Region() const { return region_; }
  const TPixelCounts& Counts() const { return region_ ? regionCounts_ : whole_; }
  const TPixelCounts& WholeCounts() const { return whole_; }

 private:
  const TPixelRaster& raster_;
  TPixelCounts whole_;
  std::optional<TPixelRect> region_;
  TPixelCounts regionCounts_;
};

}  // namespace rgbhist::histogram
