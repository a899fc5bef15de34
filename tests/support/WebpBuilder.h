#pragma once

#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist {

// WebP files written with libwebp, and animations put together chunk by
// chunk from them, for the tests.

struct WebpFixture {
  int width = 16;
  int height = 16;
  bool lossless = false;
  bool alpha = false;  // samples hold a fourth byte, alpha
  int quality = 80;
  Bytes samples;  // blue, green, red (and alpha), rows from the top
};

Bytes WebpFile(const WebpFixture& webp);

// libwebp's own decode of a still file into 24-bit blue, green, red.
Bytes DecodeWebp(const Bytes& file);

struct WebpFrame {
  int x = 0;  // even, as the format stores half of it
  int y = 0;
  Bytes still;  // a still WebP file whose picture the frame shows
};

// An animated WebP of `width` x `height`, its frames in order.
Bytes WebpAnimation(int width, int height, const std::vector<WebpFrame>& frames);

}  // namespace rgbhist
