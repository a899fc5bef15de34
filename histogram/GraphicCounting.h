#pragma once

#include <cstdint>
#include <vector>

#include "histogram/ChannelCounts.h"
#include "picture/Metafile.h"

namespace rgbhist::picture {
class MetafileRasterizer;
class TGraphic;
}  // namespace rgbhist::picture

namespace rgbhist::histogram {

// A metafile is counted on a raster of its own size, unless that holds more
// than this many pixels (4096 x 4096, 64 MiB at 4 bytes a pixel): then it is
// rendered scaled down to fit, its proportions kept. The memory a count takes
// so follows this cap, not the size a file claims.
inline constexpr std::int64_t kMaxMetafileRasterPixels = 16777216;

struct RasterSize {
  int width = 0;
  int height = 0;
};

// The raster a metafile of the given own size is counted on.
RasterSize MetafileRasterSize(int width, int height);

// A metafile's count in two steps: the canvas is taken when the count is
// made, on the caller's thread, and Run plays and counts, on any thread. It
// holds a copy of the metafile, which shares the decoded records, so the
// picture may change meanwhile.
class MetafileCount {
 public:
  explicit MetafileCount(picture::TMetafile metafile);
  RasterCounts Run(const picture::MetafileRasterizer& rasterizer);

 private:
  picture::TMetafile metafile_;
  RasterSize size_;
  std::vector<std::uint8_t> bgra_;
};

// Counts what the image box shows of a graphic, at the graphic's own size,
// without changing the graphic:
//   a bitmap: every pixel, with the bytes a conversion to 24 bits gives;
//   an icon: the pixels of its shown image that it paints (those its AND mask
//     leaves clear, or with alpha above 0), their colour bytes as stored;
//   a metafile: the pixels it paints when `rasterizer` renders it onto a
//     transparent canvas (see kMaxMetafileRasterPixels), with their colour.
RasterCounts CountGraphic(const picture::TGraphic& graphic, const picture::MetafileRasterizer& rasterizer);

}  // namespace rgbhist::histogram
