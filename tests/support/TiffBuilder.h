#pragma once

#include <cstdint>
#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist {

// TIFF files written with libtiff, for the tests.

struct TiffFixture {
  int width = 4;
  int height = 4;
  int samples = 3;                      // per pixel, extra ones included
  int depth = 8;                        // bits per sample
  int photometric = 2;                  // 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette, 5 CMYK, 6 YCbCr
  int compression = 1;                  // 1 none, 5 LZW, 8 deflate, 32773 PackBits, 7 JPEG
  int extraSample = -1;                 // the kind of the one extra sample: 1 premultiplied alpha, 2 alpha
  int tile = 0;                         // tiles of tile x tile pixels; strips of one row when 0
  int sampleFormat = 1;                 // 1 unsigned, 3 floating point
  int pages = 1;                        // each page the same picture
  std::vector<std::uint16_t> colorMap;  // red, green, blue: 3 << depth entries
  // Sample values, row by row from the top, channel by channel.
  std::vector<std::uint16_t> values;
};

Bytes TiffFile(const TiffFixture& tiff);

}  // namespace rgbhist
