/*
 * Keeps a region's counts current by subtracting what left it and adding what entered, or by
 * recounting it when that touches fewer pixels.
 */
#include "histogram/RegionCounter.h"

namespace rgbhist::histogram {

namespace {

std::int64_t TotalArea(const std::vector<TPixelRect>& parts) {
  std::int64_t area = 0;
  for (const TPixelRect& part : parts) area += part.Area();
  return area;
}

}  // namespace

TRegionCounter::TRegionCounter(const TPixelRaster& raster)
    : raster_(raster), whole_(CountPixels(raster, WholeRaster(raster))) {}

void TRegionCounter::SetRegion(TPixelRect region) {
  region = region.Intersected(WholeRaster(raster_));
  if (region_ == region) return;
  if (region_) {
    const std::vector<TPixelRect> left = RectDifference(*region_, region);
    const std::vector<TPixelRect> entered = RectDifference(region, *region_);
    // Moving a 100 x 100 region 10 pixels sideways counts 2000 pixels instead of 10000; moving it
    // 60 would take 12000, so it is recounted.
    if (TotalArea(left) + TotalArea(entered) < region.Area()) {
      for (const TPixelRect& part : left) regionCounts_ -= CountPixels(raster_, part);
      for (const TPixelRect& part : entered) regionCounts_ += CountPixels(raster_, part);
      region_ = region;
      return;
    }
  }
  regionCounts_ = CountPixels(raster_, region);
  region_ = region;
}

// regionCounts_ goes stale here, harmlessly: without a region, the next SetRegion counts afresh.
void TRegionCounter::ClearRegion() { region_.reset(); }

}  // namespace rgbhist::histogram
