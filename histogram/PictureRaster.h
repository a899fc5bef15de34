#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "histogram/PixelRaster.h"

namespace rgbhist::dib {
struct DibImage;
}

namespace rgbhist::picture {
class MetafileRasterizer;
class TGraphic;
}  // namespace rgbhist::picture

namespace rgbhist::histogram {

// The pixels a histogram run counts of a graphic, kept so that any region of
// them can be counted again: a 24-bit bitmap's own rows, shared with the
// picture (other bitmaps converted once to 24 bits), an icon's shown image,
// or a metafile rendered as CountGraphic renders it. Later changes to the
// picture do not reach it.
class TPictureRaster {
 public:
  TPictureRaster() = default;
  TPictureRaster(TPictureRaster&&) = default;
  TPictureRaster& operator=(TPictureRaster&&) = default;
  TPictureRaster(const TPictureRaster&) = delete;
  TPictureRaster& operator=(const TPictureRaster&) = delete;
  // Throws as CountGraphic does.
  static TPictureRaster FromGraphic(const picture::TGraphic& graphic, const picture::MetafileRasterizer& rasterizer);

  // Valid as long as this object lives and is not moved from.
  const TPixelRaster& Raster() const { return raster_; }
  int Width() const { return raster_.width; }
  int Height() const { return raster_.height; }

 private:
  TPixelRaster raster_;
  std::shared_ptr<const dib::DibImage> image_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace rgbhist::histogram
