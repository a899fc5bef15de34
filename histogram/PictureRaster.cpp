#include "histogram/PictureRaster.h"

#include "dib/PixelBuffer.h"
#include "histogram/GraphicCounting.h"
#include "picture/MetafileRasterizer.h"
#include "picture/VisitGraphic.h"

TPictureRaster TPictureRaster::FromGraphic(const TGraphic& graphic, const MetafileRasterizer& rasterizer) {
  TPictureRaster result;
  const auto usePixels = [&result](int width, int height) {
    result.raster_ = {TPixelRaster::Layout::PaintedBgra32, width, height, result.pixels_.data(),
                      static_cast<std::size_t>(width) * 4};
  };
  VisitGraphic(graphic, GraphicVisitor{
                            [&result](const TBitmap& bitmap) {
                              if (bitmap.Empty()) return;
                              TBitmap working;
                              working.Assign(bitmap);
                              working.SetPixelFormat(TPixelFormat::pf24bit);
                              result.image_ = working.Image();
                              const DibImage& image = *result.image_;
                              result.raster_ = {TPixelRaster::Layout::Bgr24, image.layout.width,
                                                image.layout.height, image.pixels.data(), image.layout.stride};
                            },
                            [&](const TIcon& icon) {
                              const IconImage& image = icon.Image();
                              if (image.width == 0 || image.height == 0) return;
                              result.pixels_ = image.bgra;
                              usePixels(image.width, image.height);
                            },
                            [&](const TMetafile& metafile) {
                              if (metafile.Empty()) return;
                              const RasterSize size = MetafileRasterSize(metafile.Width(), metafile.Height());
                              if (size.width == 0 || size.height == 0) return;
                              AllocatePixels(result.pixels_, static_cast<std::size_t>(size.width) *
                                                                 static_cast<std::size_t>(size.height) * 4);
                              rasterizer.Render(metafile, size.width, size.height, result.pixels_);
                              usePixels(size.width, size.height);
                            },
                        });
  return result;
}
