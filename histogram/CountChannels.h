#pragma once

#include "histogram/ChannelCounts.h"
#include "histogram/GraphicCounting.h"

namespace rgbhist::picture {
class MetafileRasterizer;
class TPicture;
}  // namespace rgbhist::picture

namespace rgbhist::histogram {

// Counts bytes 0, 1 and 2 (blue, green, red) of every pixel the picture's
// graphic shows, as CountGraphic says; a picture without a graphic counts as
// all zeros. The picture and its graphic are only read: nothing it shows
// changes, and it notifies nobody.
TChannelCounts CountChannels(const picture::TPicture& picture, const picture::MetafileRasterizer& rasterizer);
// The same, with the size counted and whether a metafile was cut short.
RasterCounts CountPicture(const picture::TPicture& picture, const picture::MetafileRasterizer& rasterizer);

}  // namespace rgbhist::histogram
