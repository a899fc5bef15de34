#include "histogram/CountChannels.h"

#include "histogram/GraphicCounting.h"
#include "picture/Picture.h"

TChannelCounts CountChannels(const TPicture& picture, const MetafileRasterizer& rasterizer) {
  return CountPicture(picture, rasterizer).counts;
}

RasterCounts CountPicture(const TPicture& picture, const MetafileRasterizer& rasterizer) {
  const TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr) return {};
  return CountGraphic(*graphic, rasterizer);
}
