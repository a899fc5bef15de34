#pragma once

// The fuzz targets' own cap on picture size. A 64 KiB input can still make a
// picture of millions of pixels (run-length data expand up to 128 times),
// and decoding, converting and counting those takes the fuzzer's time away
// from many small inputs; so the targets skip what a DIB header says is
// larger than this. The readers' own size rules are tested by unit tests.

#include <cstdint>
#include <span>

#include "base/ByteReader.h"
#include "base/Exception.h"
#include "dib/BmpFormat.h"
#include "dib/DibInfo.h"
#include "photo/PhotoLimits.h"

inline constexpr std::int64_t kFuzzMaxPixels = 1048576;

// The photo readers' limits with the cap as the pixels any file may have,
// and 16 pixels a byte past it: a 64 KiB input stays at the cap.
inline rgbhist::photo::PhotoLimits FuzzPhotoLimits() {
  rgbhist::photo::PhotoLimits limits;
  limits.pixelsOfAnyFile = kFuzzMaxPixels;
  limits.pixelsPerByte = 16;
  return limits;
}

// True when the DIB header at the start of `dib` reads and describes more
// pixels than the cap; a header that does not read is left to the reader.
inline bool DibOverFuzzCap(std::span<const std::uint8_t> dib) {
  try {
    rgbhist::base::ByteReader reader(dib);
    const rgbhist::dib::DibInfo info = rgbhist::dib::ReadDibInfo(reader);
    return std::int64_t{info.layout.width} * info.layout.height > kFuzzMaxPixels;
  } catch (const rgbhist::base::Exception&) {
    return false;
  }
}

// The same for a .bmp file, whose DIB header follows the file header.
inline bool BmpOverFuzzCap(std::span<const std::uint8_t> file) {
  return file.size() > rgbhist::dib::bmp::BITMAPFILEHEADER::kSize &&
         DibOverFuzzCap(file.subspan(rgbhist::dib::bmp::BITMAPFILEHEADER::kSize));
}
