#include "dib/DibRle.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/GraphicsErrors.h"
#include "dib/BmpFormat.h"
#include "dib/DibPixelSource.h"

namespace rgbhist::dib {

namespace {

// The row being drawn and the pen's column in it. Rows come from the sink
// bottom row first, each cleared to black before anything is drawn on it.
class RleCanvas {
 public:
  RleCanvas(const DibLayout& layout, DibRowSink& sink) : layout_(layout), sink_(sink), fill_(BlackFillByte(layout)) {
    StartRow();
  }

  bool Done() const { return row_ >= layout_.height; }
  // Every pixel given: all rows ended, or the last one drawn to its end.
  bool Complete() const { return Done() || (row_ == layout_.height - 1 && x_ == layout_.width); }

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

// The run-length data read a chunk at a time, so that decoding takes the
// same small memory whatever follows the picture.
class RleInput {
 public:
  explicit RleInput(DibPixelSource& source) : source_(source) {}

  // False at the end of the data.
  bool Next(std::uint8_t& byte) {
    if (begin_ == end_ && !Refill()) return false;
    byte = chunk_[begin_++];
    return true;
  }

  // Up to `count` bytes (at most 255); fewer only at the end of the data.
  std::size_t Take(std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count && (begin_ < end_ || Refill())) {
      const std::size_t n = std::min(count - done, end_ - begin_);
      std::memcpy(out + done, chunk_.data() + begin_, n);
      begin_ += n;
      done += n;
    }
    return done;
  }

 private:
  bool Refill() {
    begin_ = 0;
    end_ = source_.Read(chunk_.data(), chunk_.size());
    return end_ > 0;
  }

  DibPixelSource& source_;
  std::array<std::uint8_t, 4096> chunk_{};
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

void DecodeRle(const DibInfo& info, DibPixelSource& source, DibRowSink& sink) {
  const bool rle4 = info.encoding == DibEncoding::kRle4;
  // In RLE4 a byte holds two pixels, the high nibble first.
  const auto nibble = [](std::uint8_t byte, int i) {
    return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
  };
  RleCanvas canvas(info.layout, sink);
  RleInput input(source);
  std::array<std::uint8_t, 256> literal{};
  std::uint8_t count = 0, value = 0;
  bool endOfBitmap = false;
  while (!canvas.Done() && input.Next(count) && input.Next(value)) {
    if (count > 0) {
      canvas.Draw(count, [&](int i) { return rle4 ? nibble(value, i) : value; });
    } else if (value == bmp::kRleEndOfLine) {
      canvas.EndLine();
    } else if (value == bmp::kRleEndOfBitmap) {
      endOfBitmap = true;
      break;
    } else if (value == bmp::kRleDelta) {
      std::uint8_t dx = 0, dy = 0;
      if (!input.Next(dx) || !input.Next(dy)) break;
      canvas.Delta(dx, dy);
    } else {
      // Absolute mode: `value` pixels stored as they are, padded to a WORD.
      const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
      const std::size_t got = input.Take(literal.data(), bytes);
      const int pixels = static_cast<int>(rle4 ? std::min<std::size_t>(value, got * 2) : got);
      canvas.Draw(pixels, [&](int i) { return rle4 ? nibble(literal[i / 2], i) : literal[i]; });
      std::uint8_t pad = 0;
      if (got < bytes || (bytes % 2 != 0 && !input.Next(pad))) break;
    }
  }
  // Without the escape, the data must have given every row.
  if (!endOfBitmap && !canvas.Complete()) throw base::EReadError();
  canvas.FinishPicture();
}

}  // namespace rgbhist::dib
