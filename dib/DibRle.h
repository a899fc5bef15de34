#pragma once

#include "dib/DibInfo.h"
#include "dib/DibRowSink.h"

namespace rgbhist::dib {

class DibPixelSource;

// Expands BI_RLE8 or BI_RLE4 data into the sink's rows, bottom row first,
// reading only as far as the end-of-bitmap escape. Runs past a row's end are
// clipped; a delta past the last row ends the picture, and what was not drawn
// stays black. Data that end before every row is drawn, without that escape,
// are cut short: EReadError.
void DecodeRle(const DibInfo& info, DibPixelSource& source, DibRowSink& sink);

}  // namespace rgbhist::dib
