#pragma once

#include <cstdint>
#include <span>

#include "dib/DibInfo.h"
#include "dib/DibRowSink.h"

// Expands BI_RLE8 or BI_RLE4 data into the sink's rows, bottom row first.
// Runs past a row's end are clipped; a delta past the last row or the end of
// the data ends the picture, and what was not drawn stays black.
void DecodeRle(const DibInfo& info, std::span<const std::uint8_t> data, DibRowSink& sink);
