/*
 * Turns a graphic into rows of pixels that can be read repeatedly, together with the memory that
 * holds them. VisitGraphic picks one branch by the graphic's kind; a bitmap's rows are held
 * through image_, an icon's or metafile's through pixels_. In both cases raster_ only points into
 * that memory. An empty graphic leaves the default raster, 0 by 0 with no rows.
 */
#include "histogram/PictureRaster.h"

#include "dib/PixelBuffer.h"
#include "histogram/GraphicCounting.h"
#include "picture/MetafileRasterizer.h"
#include "picture/VisitGraphic.h"

namespace rgbhist::histogram {

TPictureRaster TPictureRaster::FromGraphic(const picture::TGraphic& graphic,
                                           const picture::MetafileRasterizer& rasterizer) {
  TPictureRaster result;
  // Call this only once pixels_ has its final size, since it stores the buffer's address. Moving
  // the object keeps that address, because a moved vector hands over its buffer; a copy's raster
  // would still point into the source.
  const auto usePixels = [&result](int width, int height) {
    result.raster_ = {TPixelRaster::Layout::PaintedBgra32, width, height, result.pixels_.data(),
                      static_cast<std::size_t>(width) * 4};
  };
  picture::VisitGraphic(graphic, picture::GraphicVisitor{
                                     [&result](const picture::TBitmap& bitmap) {
                                       if (bitmap.Empty()) return;
                                       picture::TBitmap working;
                                       working.Assign(bitmap);
                                       // Only the working copy is converted; the graphic itself is
                                       // const and keeps its format.
                                       working.SetPixelFormat(picture::TPixelFormat::pf24bit);
                                       // This share keeps the rows alive after the working bitmap
                                       // goes out of scope, so it must be held as long as raster_
                                       // points into them.
                                       result.image_ = working.Image();
                                       const dib::DibImage& image = *result.image_;
                                       result.raster_ = {TPixelRaster::Layout::Bgr24, image.layout.width,
                                                         image.layout.height, image.pixels.data(), image.layout.stride};
                                     },
                                     [&](const picture::TIcon& icon) {
                                       const icon::IconImage& image = icon.Image();
                                       if (image.width == 0 || image.height == 0) return;
                                       result.pixels_ = image.bgra;
                                       usePixels(image.width, image.height);
                                     },
                                     [&](const picture::TMetafile& metafile) {
                                       if (metafile.Empty()) return;
                                       const RasterSize size = MetafileRasterSize(metafile.Width(), metafile.Height());
                                       if (size.width == 0 || size.height == 0) return;
                                       // The size is already capped: an 8192 x 8192 metafile is
                                       // scaled by 0.5 to 4096 x 4096 and takes 67108864 bytes
                                       // here.
                                       dib::AllocatePixels(result.pixels_, static_cast<std::size_t>(size.width) *
                                                                               static_cast<std::size_t>(size.height) *
                                                                               4);
                                       rasterizer.Render(metafile, size.width, size.height, result.pixels_);
                                       usePixels(size.width, size.height);
                                     },
                                 });
  return result;
}

}  // namespace rgbhist::histogram
