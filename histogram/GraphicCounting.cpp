#include "histogram/GraphicCounting.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "dib/PixelBuffer.h"
#include "histogram/ChannelCounter.h"
#include "histogram/RowBands.h"
#include "picture/MetafileRasterizer.h"
#include "picture/VisitGraphic.h"

namespace rgbhist::histogram {

namespace {

// Rows of 32-bit blue, green, red and alpha, as icons and rendered metafiles
// hold them.
dib::DibLayout BgraLayout(int width, int height) {
  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = 32;
  layout.stride = static_cast<std::size_t>(width) * 4;
  return layout;
}

// Rows held in memory, counted in bands on as many threads as the picture
// is worth (RowBands.h); the count is complete when this returns.
TChannelCounts CountRowsInMemory(const dib::DibLayout& layout, ChannelCounter::Pixels pixels,
                                 const std::function<const std::uint8_t*(int y)>& rowAt) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(layout.stride) * static_cast<std::uint64_t>(layout.height);
  return CountRowsInBands(layout, pixels, PlanBands(bytes),
                          [&rowAt](ChannelCounter& counter, int firstRow, int rowCount) {
                            for (int y = firstRow; y < firstRow + rowCount; ++y) counter.AddRow(rowAt(y));
                          });
}

RasterCounts CountPaintedBgra(int width, int height, const std::uint8_t* pixels) {
  RasterCounts result{{}, width, height};
  if (width == 0 || height == 0) return result;
  const dib::DibLayout layout = BgraLayout(width, height);
  result.counts = CountRowsInMemory(layout, ChannelCounter::Pixels::kPainted,
                                    [&](int y) { return pixels + static_cast<std::size_t>(y) * layout.stride; });
  return result;
}

RasterCounts CountBitmap(const picture::TBitmap& bitmap) {
  // The working copy shares the picture's rows and is only read, so the
  // picture is counted straight from its own memory and nothing it shows can
  // change.
  picture::TBitmap working;
  working.Assign(bitmap);
  RasterCounts result{{}, working.Width(), working.Height()};
  if (working.Empty()) return result;
  result.counts = CountRowsInMemory(working.Layout(), ChannelCounter::Pixels::kAll,
                                    [&working](int y) { return working.ConstScanLine(y); });
  return result;
}

RasterCounts CountIcon(const picture::TIcon& icon) {
  const icon::IconImage& image = icon.Image();
  return CountPaintedBgra(image.width, image.height, image.bgra.data());
}

}  // namespace

MetafileCount::MetafileCount(picture::TMetafile metafile) : metafile_(std::move(metafile)) {
  if (metafile_.Empty()) return;
  size_ = MetafileRasterSize(metafile_.Width(), metafile_.Height());
  if (size_.width == 0 || size_.height == 0) return;
  dib::AllocatePixels(bgra_, static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height) * 4);
}

RasterCounts MetafileCount::Run(const picture::MetafileRasterizer& rasterizer) {
  if (bgra_.empty()) return {{}, size_.width, size_.height};
  const picture::MetafileRendering rendering = rasterizer.Rasterize(metafile_, size_.width, size_.height, bgra_);
  RasterCounts result = CountPaintedBgra(size_.width, size_.height, bgra_.data());
  result.cutShort = rendering == picture::MetafileRendering::kCutShort;
  return result;
}

RasterSize MetafileRasterSize(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels <= kMaxMetafileRasterPixels) return {width, height};
  // The same scale on both sides, rounded down. A side scaled below one
  // pixel stays one pixel; the longer side is then cut to fit the cap.
  const double scale = std::sqrt(static_cast<double>(kMaxMetafileRasterPixels) / static_cast<double>(pixels));
  std::int64_t w = std::max<std::int64_t>(1, static_cast<std::int64_t>(width * scale));
  std::int64_t h = std::max<std::int64_t>(1, static_cast<std::int64_t>(height * scale));
  if (w * h > kMaxMetafileRasterPixels) {
    if (w >= h) {
      w = kMaxMetafileRasterPixels / h;
    } else {
      h = kMaxMetafileRasterPixels / w;
    }
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

RasterCounts CountGraphic(const picture::TGraphic& graphic, const picture::MetafileRasterizer& rasterizer) {
  return picture::VisitGraphic(graphic, picture::GraphicVisitor{
                                            [](const picture::TBitmap& bitmap) { return CountBitmap(bitmap); },
                                            [](const picture::TIcon& icon) { return CountIcon(icon); },
                                            [&rasterizer](const picture::TMetafile& metafile) {
                                              return MetafileCount(metafile).Run(rasterizer);
                                            },
                                        });
}

}  // namespace rgbhist::histogram
