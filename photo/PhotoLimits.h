#pragma once

#include <algorithm>
#include <cstdint>

namespace rgbhist::photo {

// What a picture file may make a reader spend, whatever its header says.
//
// Work and memory are held to the file's size, so that a small file cannot
// cost much, and N files decoded at once cost at most in proportion to the
// N files together. The rule has one shape everywhere: an amount of work is
// allowed whatever the file's size up to a floor, and past it in proportion
// to the file's bytes (AllowedForFile).
struct PhotoLimits {
  // Memory for the whole-picture buffer that a progressive or multi-scan
  // JPEG needs (its DCT coefficients, 128 bytes per 8 x 8 block), at most:
  // 1 GiB holds a 4:4:4 picture of 179 million pixels.
  std::uint64_t jpegMemory = std::uint64_t{1} << 30;
  // Scans of a progressive JPEG, at most; real files have about ten.
  int jpegScans = 500;
  // A progressive or multi-scan JPEG keeps the coefficients of every block
  // until its last scan, and every scan passes over the blocks of its
  // components. Blocks kept: 131,072 (16 MiB) whatever the file's size, past
  // that four per byte of the file (32 times its size in memory); a photo
  // at JPEG quality 90 holds more than ten bytes per block. Blocks passed
  // over by all scans together: 16 times the blocks allowed, where a real
  // file's ten or so scans pass over about six times its blocks.
  std::uint64_t jpegBlocksOfAnyFile = 131072;
  std::uint64_t jpegBlocksPerByte = 4;
  std::uint64_t jpegScanPasses = 16;
  // Pixels of a WebP, TIFF or GIF picture: 16,777,216 (4096 x 4096)
  // whatever the file's size, past that 1,024 per byte of the file. Each of
  // these formats can code a flat picture in next to nothing, so a file of
  // a few bytes could otherwise make the decoder produce billions of pixels;
  // photos need far more than a byte for 1,024 pixels, and deflate at its
  // best packs 1,032 bytes into one.
  std::uint64_t pixelsOfAnyFile = std::uint64_t{1} << 24;
  std::uint64_t pixelsPerByte = 1024;
  // A lossless WebP, which libwebp decodes whole (4 bytes a pixel), past
  // the same floor only 64 pixels per byte: its decoder's memory stays
  // within 256 times the file's size.
  std::uint64_t webpLosslessPixelsPerByte = 64;
};

// a x b, or the largest value where that does not fit.
inline std::uint64_t SaturatingProduct(std::uint64_t a, std::uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// What a file of `fileSize` bytes may cost: `ofAnyFile`, or `perByte` for
// every byte of it, whichever is more.
inline std::uint64_t AllowanceForFile(std::uint64_t ofAnyFile, std::uint64_t perByte, std::uint64_t fileSize) {
  return std::max(ofAnyFile, SaturatingProduct(perByte, fileSize));
}

inline bool AllowedForFile(std::uint64_t amount, std::uint64_t ofAnyFile, std::uint64_t perByte,
                           std::uint64_t fileSize) {
  return amount <= AllowanceForFile(ofAnyFile, perByte, fileSize);
}

}  // namespace rgbhist::photo
