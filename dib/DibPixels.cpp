#include "dib/DibPixels.h"

#include <cstring>

#include "base/GraphicsErrors.h"
#include "dib/DibRle.h"

namespace rgbhist::dib {

namespace {

// Run-length data can expand without bound: one escape ends a row of any
// width, another the whole picture, and the pixels so skipped are undefined.
// The densest encoding that gives every pixel, runs of 255 pixels in two
// bytes, makes at most 127.5 bytes of picture (8 bits per pixel; RLE4 half
// that) per byte. So a run-length picture, kept as palette indices, may take
// at most this many bytes per byte the bitmap holds: loading a file never
// takes more than this multiple of its size.
constexpr std::uint64_t kRleMaxPictureBytesPerHeldByte = 128;

void DecodeUncompressed(const DibInfo& info, DibPixelSource& source, DibRowSink& sink) {
  const DibLayout& layout = info.layout;
  const std::size_t lastRowBytes = RowPixelBytes(layout);
  for (int i = 0; i < layout.height; ++i) {
    const int y = info.topDown ? i : layout.height - 1 - i;
    std::uint8_t* row = sink.Row(y);
    const std::size_t got = source.Read(row, layout.stride);
    if (got < layout.stride) {
      // The size was checked before; a file cut while it is read ends here.
      if (i != layout.height - 1 || got < lastRowBytes) throw base::EReadError();
      std::memset(row + got, 0, layout.stride - got);
    }
    sink.RowDone(y);
  }
}

}  // namespace

std::size_t RowPixelBytes(const DibLayout& layout) {
  const std::uint64_t bits = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.bitCount);
  return static_cast<std::size_t>((bits + 7) / 8);
}

std::uint64_t UncompressedBytesNeeded(const DibInfo& info) {
  return info.imageBytes - (info.layout.stride - RowPixelBytes(info.layout));
}

void DecodeDibPixels(const DibInfo& info, std::uint64_t heldBytes, DibPixelSource& source, DibRowSink& sink) {
  if (info.encoding == DibEncoding::kUncompressed) {
    if (source.Remaining() < UncompressedBytesNeeded(info)) throw base::EReadError();
    sink.Begin(info.layout);
    DecodeUncompressed(info, source, sink);
  } else {
    const std::uint64_t perByte = kRleMaxPictureBytesPerHeldByte;
    if ((info.imageBytes + perByte - 1) / perByte > heldBytes) base::Invalid(base::messages::kBitmapInvalid);
    sink.Begin(info.layout);
    DecodeRle(info, source, sink);
  }
  sink.End();
}

}  // namespace rgbhist::dib
