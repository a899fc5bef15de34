#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist {

// Bitmap files whose pixel data end early, and what a reader must make of
// them: refused as cut short, or a picture with exactly these pixels.
struct TruncatedBitmap {
  const char* name;
  Bytes file;
  // The accepted picture's 24-bit pixels (blue, green, red), rows from the
  // top; nothing when the file must fail with "Stream read error".
  std::optional<Bytes> bgr24;
  int width = 0;
  int height = 0;
};

void PrintTo(const TruncatedBitmap& c, std::ostream* os);

std::vector<TruncatedBitmap> TruncatedBitmaps();

}  // namespace rgbhist
