/*
 * Writes a GIF89a file with a single frame: screen descriptor, optional global table, optional
 * transparency block, frame descriptor, optional local table, image data and trailer. GifImageData
 * stores the indices as plain nine-bit codes, without using the string table for compression.
 */
#include "support/GifBuilder.h"

namespace rgbhist {

namespace {

// The table's size bits, and the table padded to a power of two entries.
int PutColourTable(Bytes& out, const Bytes& colours, bool write) {
  // A table has 2^(bits + 1) entries of three bytes. Five colours take 15 bytes; 6 and 12 are too
  // small, so bits ends at 2 and the table is padded to 24 bytes.
  int bits = 0;
  while ((std::size_t{3} << (bits + 1)) < colours.size()) ++bits;
  if (write) {
    out.insert(out.end(), colours.begin(), colours.end());
    out.resize(out.size() + (std::size_t{3} << (bits + 1)) - colours.size(), 0);
  }
  return bits;
}

}  // namespace

Bytes GifImageData(const Bytes& indices) {
  constexpr unsigned kClear = 256;
  constexpr unsigned kEnd = 257;
  Bytes packed;
  unsigned bits = 0;
  int filled = 0;
  const auto put = [&](unsigned code) {
    // Codes are packed from the lowest bit up. Code 256 emits 0x00 and leaves one set bit; index 5
    // then joins above it and emits 0x0B.
    bits |= code << filled;
    filled += 9;
    while (filled >= 8) {
      packed.push_back(static_cast<std::uint8_t>(bits));
      bits >>= 8;
      filled -= 8;
    }
  };
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // A decoder adds an entry for each index after the first, from 258 up, so 250 indices reach
    // 506, short of the 512 where codes widen to ten bits.
    if (i % 250 == 0) put(kClear);
    put(indices[i]);
  }
  put(kEnd);
  if (filled > 0) packed.push_back(static_cast<std::uint8_t>(bits));
  Bytes data{8};
  // A sub-block's length must fit in one byte: 300 bytes become blocks of 255 and 45.
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t size = std::min<std::size_t>(255, packed.size() - at);
    data.push_back(static_cast<std::uint8_t>(size));
    data.insert(data.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                packed.begin() + static_cast<std::ptrdiff_t>(at + size));
  }
  data.push_back(0);
  return data;
}

Bytes GifFile(const GifFixture& gif) {
  Bytes file{'G', 'I', 'F', '8', '9', 'a'};
  PutU16(file, static_cast<std::uint32_t>(gif.screenWidth));
  PutU16(file, static_cast<std::uint32_t>(gif.screenHeight));
  if (gif.globalColours.empty()) {
    file.insert(file.end(), {0, 0, 0});
  } else {
    Bytes table;
    const int bits = PutColourTable(table, gif.globalColours, true);
    file.insert(file.end(), {static_cast<std::uint8_t>(0x80 | bits), 0, 0});
    file.insert(file.end(), table.begin(), table.end());
  }
  if (gif.transparent) {
    // Applies to the frame that follows, so it must precede the descriptor.
    file.insert(file.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(*gif.transparent), 0});
  }
  file.push_back(',');
  PutU16(file, static_cast<std::uint32_t>(gif.left));
  PutU16(file, static_cast<std::uint32_t>(gif.top));
  PutU16(file, static_cast<std::uint32_t>(gif.width));
  PutU16(file, static_cast<std::uint32_t>(gif.height));
  std::uint8_t flags = gif.interlaced ? 0x40 : 0;
  // Built aside because its size bits belong in the flags, which are written before it.
  Bytes local;
  if (!gif.localColours.empty())
    flags |= static_cast<std::uint8_t>(0x80 | PutColourTable(local, gif.localColours, true));
  file.push_back(flags);
  file.insert(file.end(), local.begin(), local.end());
  const Bytes data = GifImageData(gif.indices);
  file.insert(file.end(), data.begin(), data.end());
  file.push_back(';');
  return file;
}

}  // namespace rgbhist
