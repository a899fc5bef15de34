#include "dib/DibPixels.h"

#include <algorithm>
#include <cstring>

#include "dib/DibRle.h"
#include "base/GraphicsErrors.h"

namespace {

// Run-length data can expand without bound (one escape ends a row of any
// width, another the whole picture), so the picture may have at most this
// many pixels per compressed byte, beyond a free allowance for small
// pictures. Real encoders stay below 128: a full run is two bytes for 255
// pixels.
constexpr std::uint64_t kRleMaxPixelsPerByte = 256;
constexpr std::uint64_t kRleFreePixels = std::uint64_t{1} << 20;

[[noreturn]] void Invalid() { throw EInvalidGraphic(graphics_messages::kBitmapInvalid); }

bool RleDataJustifies(const DibLayout& layout, std::uint64_t compressedBytes) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(layout.height);
  if (pixels <= kRleFreePixels) return true;
  return (pixels - kRleFreePixels + kRleMaxPixelsPerByte - 1) / kRleMaxPixelsPerByte <= compressedBytes;
}

// A file cut short keeps the rows it holds, but it must hold at least half of
// what the header promises, so that a tiny file cannot claim gigabytes. The
// promise is width, height and bit count: biSizeImage is often 0 or wrong.
bool UncompressedDataJustifies(std::uint64_t promised, std::uint64_t present) {
  const std::uint64_t missing = promised - std::min(promised, present);
  return missing <= promised / 2;
}

void DecodeUncompressed(const DibInfo& info, DibPixelSource& source, DibRowSink& sink) {
  const DibLayout& layout = info.layout;
  const std::uint8_t fill = BlackFillByte(layout);
  bool exhausted = false;
  for (int i = 0; i < layout.height; ++i) {
    const int y = info.topDown ? i : layout.height - 1 - i;
    std::uint8_t* row = sink.Row(y);
    const std::size_t got = exhausted ? 0 : source.Read(row, layout.stride);
    if (got < layout.stride) {
      exhausted = true;
      std::memset(row + got, fill, layout.stride - got);
    }
    sink.RowDone(y);
  }
}

}  // namespace

std::size_t MemoryPixelSource::Read(std::uint8_t* target, std::size_t count) {
  const auto bytes = reader_.Bytes(std::min(count, reader_.Remaining()));
  if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
  return bytes.size();
}

void DecodeDibPixels(const DibInfo& info, DibPixelSource& source, DibRowSink& sink) {
  if (info.encoding == DibEncoding::kUncompressed) {
    if (!UncompressedDataJustifies(info.imageBytes, source.Remaining())) Invalid();
    sink.Begin(info.layout);
    DecodeUncompressed(info, source, sink);
  } else {
    if (!RleDataJustifies(info.layout, source.Remaining())) Invalid();
    const std::span<const std::uint8_t> data = source.ReadAll();
    sink.Begin(info.layout);
    DecodeRle(info, data, sink);
  }
  sink.End();
}
