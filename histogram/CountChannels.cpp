/*
 * Takes the graphic out of a picture and passes it to CountGraphic; CountChannels goes through
 * CountPicture and keeps the counts alone, dropping the size and the cut-short flag.
 */
#include "histogram/CountChannels.h"

#include "histogram/GraphicCounting.h"
#include "picture/Picture.h"

namespace rgbhist::histogram {

TChannelCounts CountChannels(const picture::TPicture& picture, const picture::MetafileRasterizer& rasterizer) {
  return CountPicture(picture, rasterizer).counts;
}

RasterCounts CountPicture(const picture::TPicture& picture, const picture::MetafileRasterizer& rasterizer) {
  const picture::TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr) return {};
  return CountGraphic(*graphic, rasterizer);
}

}  // namespace rgbhist::histogram
