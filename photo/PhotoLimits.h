#pragma once

#include <cstdint>

// What a PNG or JPEG file may make a reader spend, whatever its header says.
struct PhotoLimits {
  // Memory for the whole-picture buffer that a progressive or multi-scan
  // JPEG needs (its DCT coefficients, 128 bytes per 8 x 8 block): 1 GiB
  // holds a 4:4:4 picture of 179 million pixels.
  std::uint64_t jpegMemory = std::uint64_t{1} << 30;
  // Scans of a progressive JPEG; each one passes over the whole picture, so
  // a small file of many scans would take long. Real files have about ten.
  int jpegScans = 500;
};
