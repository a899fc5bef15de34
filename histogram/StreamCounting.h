#pragma once

#include <string>

#include "histogram/ChannelCounts.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::picture {
class MetafileRasterizer;
}

namespace rgbhist::histogram {

// Loads the file by its extension, as the window does, and counts it as the
// window counts what it shows (CountGraphic). A bitmap is streamed row by row
// from the file into the counters, so memory does not grow with the picture;
// `rasterizer` is asked only for a metafile. Failures are the loader's, with
// its messages.
RasterCounts CountFile(const std::string& fileName, const picture::MetafileRasterizer& rasterizer);

// The same for a file already open, from its current position; `fileName`
// gives the extension.
RasterCounts CountFile(base::FileStream& file, const std::string& fileName,
                       const picture::MetafileRasterizer& rasterizer);

// Counts a .bmp file from its current position. Uncompressed rows are read
// in bands, each on a thread of its own when the picture is large enough
// (RowBands.h), and counted where they are read.
RasterCounts CountBitmapStream(base::FileStream& file);

}  // namespace rgbhist::histogram
