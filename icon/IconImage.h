#pragma once

#include <cstdint>
#include <vector>

namespace rgbhist::icon {

// One image of an icon file, decoded: 32-bit pixels in the order blue, green,
// red, alpha (not premultiplied), rows from the top, width * 4 bytes a row.
struct IconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

}  // namespace rgbhist::icon
