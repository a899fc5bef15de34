#include "dib/DibRle.h"

#include <algorithm>
#include <cstring>

#include "dib/BmpFormat.h"
#include "base/ByteReader.h"

namespace {

// The row being drawn and the pen's column in it. Rows come from the sink
// bottom row first, each cleared to black before anything is drawn on it.
class RleCanvas {
 public:
  RleCanvas(const DibLayout& layout, DibRowSink& sink) : layout_(layout), sink_(sink), fill_(BlackFillByte(layout)) {
    StartRow();
  }

  bool Done() const { return row_ >= layout_.height; }

  // Draws `count` pixels, dropping those past the row's end.
  template <typename PixelAt>
  void Draw(int count, PixelAt pixelAt) {
    const int drawn = std::min(count, layout_.width - x_);
    for (int i = 0; i < drawn; ++i) Put(x_ + i, pixelAt(i));
    x_ += drawn;
  }

  void EndLine() {
    FinishRow();
    x_ = 0;
  }

  // Moves right and up; a move past the last row ends the picture.
  void Delta(int dx, int dy) {
    for (int i = 0; i < dy && !Done(); ++i) FinishRow();
    x_ += std::min(dx, layout_.width - x_);
  }

  void FinishPicture() {
    while (!Done()) FinishRow();
  }

 private:
  void StartRow() {
    y_ = layout_.height - 1 - row_;
    pixels_ = sink_.Row(y_);
    std::memset(pixels_, fill_, layout_.stride);
  }

  void FinishRow() {
    sink_.RowDone(y_);
    ++row_;
    if (!Done()) StartRow();
  }

  void Put(int x, std::uint8_t index) {
    if (layout_.bitCount == 8) {
      pixels_[x] = index;
      return;
    }
    std::uint8_t& byte = pixels_[x / 2];
    byte = (x % 2 == 0) ? static_cast<std::uint8_t>((byte & 0x0F) | (index << 4))
                        : static_cast<std::uint8_t>((byte & 0xF0) | (index & 0x0F));
  }

  const DibLayout& layout_;
  DibRowSink& sink_;
  std::uint8_t fill_;
  int row_ = 0;  // counted in the data's order, from the bottom
  int y_ = 0;    // the same row counted from the top
  int x_ = 0;
  std::uint8_t* pixels_ = nullptr;
};

}  // namespace

void DecodeRle(const DibInfo& info, std::span<const std::uint8_t> data, DibRowSink& sink) {
  const bool rle4 = info.encoding == DibEncoding::kRle4;
  // In RLE4 a byte holds two pixels, the high nibble first.
  const auto nibble = [](std::uint8_t byte, int i) {
    return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
  };
  RleCanvas canvas(info.layout, sink);
  ByteReader reader(data);
  while (!canvas.Done() && reader.Has(2)) {
    const std::uint8_t count = reader.U8();
    const std::uint8_t value = reader.U8();
    if (count > 0) {
      canvas.Draw(count, [&](int i) { return rle4 ? nibble(value, i) : value; });
    } else if (value == bmp::kRleEndOfLine) {
      canvas.EndLine();
    } else if (value == bmp::kRleEndOfBitmap) {
      break;
    } else if (value == bmp::kRleDelta) {
      if (!reader.Has(2)) break;
      const int dx = reader.U8();
      const int dy = reader.U8();
      canvas.Delta(dx, dy);
    } else {
      // Absolute mode: `value` pixels stored as they are, padded to a WORD.
      const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
      const auto literal = reader.Bytes(std::min(bytes, reader.Remaining()));
      const int pixels = static_cast<int>(rle4 ? std::min<std::size_t>(value, literal.size() * 2) : literal.size());
      canvas.Draw(pixels, [&](int i) { return rle4 ? nibble(literal[i / 2], i) : literal[i]; });
      if (bytes % 2 != 0 && reader.Has(1)) reader.Skip(1);
    }
  }
  canvas.FinishPicture();
}
