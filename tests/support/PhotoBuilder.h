#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/DibBuilder.h"

namespace rgbhist {

// Builds PNG files chunk by chunk, and JPEG files with libjpeg, for the tests.

// One PNG chunk: length, type, data, CRC.
Bytes PngChunk(const std::string& type, const Bytes& data);
Bytes PngSignature();
// IHDR's data.
Bytes PngHeader(std::uint32_t width, std::uint32_t height, int depth, int colorType, bool interlaced = false);

struct PngFixture {
  int width = 1;
  int height = 1;
  int depth = 8;
  int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
  bool interlaced = false;
  // Sample values, row by row from the top, channel by channel.
  std::vector<std::uint16_t> samples;
  Bytes palette;       // PLTE's data, red, green, blue
  Bytes transparency;  // tRNS's data; none when empty
  // Row filter types, taken in turn row by row (0 to 4, or any byte for a
  // broken file); filter 0 on every row when empty.
  Bytes filters;
  // The last bytes of the filtered rows left out of the compressed data, for
  // a stream that ends before its picture.
  std::size_t rawBytesDropped = 0;
  // The compressed data cut into IDAT chunks of at most this many bytes;
  // one chunk when 0.
  std::size_t idatChunkBytes = 0;
  // Whole chunks put between the last IDAT chunk and IEND.
  Bytes afterData;
};

int PngChannels(int colorType);
// The zlib stream of the picture's rows: each row's filter type and its
// filtered samples, Adam7 passes when interlaced.
Bytes PngImageStream(const PngFixture& png);
// Signature, IHDR, PLTE and tRNS when given, the IDAT chunks, afterData,
// IEND.
Bytes PngFile(const PngFixture& png);
// A row of `row.size()` bytes filtered as PNG's filter type `filter` does,
// with `prior` the row above and `bpp` bytes a pixel (one at least).
Bytes FilterPngRow(std::uint8_t filter, const Bytes& row, const Bytes& prior, std::size_t bpp);

struct JpegFixture {
  int width = 16;
  int height = 16;
  int components = 3;  // 1 grey, 3 RGB (stored as YCbCr), 4 CMYK (as Adobe writes it)
  int quality = 90;
  int chromaFactor = 2;  // horizontal and vertical sampling of luma against chroma: 1 or 2
  bool progressive = false;
  bool arithmetic = false;  // arithmetic coding instead of Huffman's
  // A progressive scan script of its own for a grey picture: each scan's
  // first and last coefficient and its successive approximation bits (Ss,
  // Se, Ah, Al). libjpeg's own script when empty.
  std::vector<std::array<int, 4>> scans;
  Bytes samples;  // width * height * components, rows from the top
};

Bytes JpegFile(const JpegFixture& jpeg);

// The file decoded by libjpeg into one buffer, as stored: `components`
// bytes per pixel (RGB for colour), rows from the top.
Bytes DecodeJpeg(const Bytes& file, int components);

// Samples that vary from pixel to pixel, the same for the same seed.
std::vector<std::uint16_t> Samples(std::size_t count, std::uint32_t top, std::uint32_t seed);

}  // namespace rgbhist
