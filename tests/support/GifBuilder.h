#pragma once

#include <optional>

#include "support/DibBuilder.h"

namespace rgbhist {

// GIF files written byte by byte, for the tests. Their LZW data never grow
// the code table (a clear code before every 250 indices keeps each code at
// nine bits), which any decoder reads.

struct GifFixture {
  int screenWidth = 4;
  int screenHeight = 4;
  int left = 0;
  int top = 0;
  int width = 4;
  int height = 4;
  Bytes globalColours;  // red, green, blue; none when empty
  Bytes localColours;   // the frame's own; none when empty
  std::optional<int> transparent;
  bool interlaced = false;  // only the flag: the indices are stored as given
  Bytes indices;            // width * height, as stored
};

Bytes GifFile(const GifFixture& gif);
// The LZW data of a frame: the code size, its sub-blocks and the empty one.
Bytes GifImageData(const Bytes& indices);

}  // namespace rgbhist
