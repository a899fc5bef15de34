#pragma once

#include <string>

#include "histogram/ChannelCounts.h"

class MetafileRasterizer;

// Loads the file by its extension, as the window does, and counts it as the
// window counts what it shows (CountGraphic). A bitmap is streamed row by row
// from the file into the counters, so memory does not grow with the picture;
// `rasterizer` is asked only for a metafile. Failures are the loader's, with
// its messages.
RasterCounts CountFile(const std::string& fileName, const MetafileRasterizer& rasterizer);
