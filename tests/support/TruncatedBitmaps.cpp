#include "support/TruncatedBitmaps.h"

#include <ostream>

namespace rgbhist {

namespace {

// Blue 10y + x, green 100 + x, red 200 + y.
void PutPixel(Bytes& out, int x, int y) {
  out.insert(out.end(), {std::uint8_t(10 * y + x), std::uint8_t(100 + x), std::uint8_t(200 + y)});
}

// The file without its last `missing` bytes.
Bytes Cut(const DibFixture& layout, std::size_t missing) {
  Bytes file = BmpFile(layout);
  file.resize(file.size() - missing);
  return file;
}

// 3 x 4 pixels at 24 bits: rows of 9 pixel bytes and 3 of padding, bottom
// row first (or top row first when `topDown`), pixels as PutPixel makes them.
DibFixture Rgb3x4(bool topDown) {
  DibFixture layout;
  layout.width = 3;
  layout.height = topDown ? -4 : 4;
  for (int row = 0; row < 4; ++row) {
    const int y = topDown ? row : 3 - row;
    for (int x = 0; x < 3; ++x) PutPixel(layout.pixels, x, y);
    layout.pixels.insert(layout.pixels.end(), 3, 0);
  }
  return layout;
}

Bytes Rgb3x4Pixels() {
  Bytes out;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) PutPixel(out, x, y);
  }
  return out;
}

const dib::RgbQuad kWhite = Rgb(255, 255, 255), kBlack = Rgb(0, 0, 0), kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0);

// 5 x 2 pixels at 1 bit: one pixel byte and 3 bytes of padding a row.
DibFixture OneBit5x2() {
  DibFixture layout;
  layout.width = 5;
  layout.height = 2;
  layout.bitCount = 1;
  layout.colors = {kBlack, kWhite};
  layout.pixels = PaddedRows({{0xF8}, {0x50}});  // bottom row all white
  return layout;
}

// 3 x 4 run-length pixels; index 1 is black, what the reader fills with.
DibFixture Rle(std::uint16_t bitCount, Bytes data) {
  DibFixture layout;
  layout.width = 3;
  layout.height = 4;
  layout.bitCount = bitCount;
  layout.compression = bitCount == 8 ? 1 : 2;
  layout.colors = {kWhite, kBlack, kRed, kGreen};
  layout.clrUsed = 4;
  layout.pixels = std::move(data);
  return layout;
}

Bytes Bgr(std::initializer_list<dib::RgbQuad> pixels) {
  Bytes out;
  for (const dib::RgbQuad& p : pixels) out.insert(out.end(), {p.blue, p.green, p.red});
  return out;
}

}  // namespace

void PrintTo(const TruncatedBitmap& c, std::ostream* os) { *os << c.name; }

std::vector<TruncatedBitmap> TruncatedBitmaps() {
  const dib::RgbQuad w = kWhite, k = kBlack, r = kRed, g = kGreen;
  // Rows bottom first: red run, green run, white run, red run.
  const Bytes rle8Rows = {3, 2, 0, 0, 3, 3, 0, 0, 3, 0, 0, 0, 3, 2};
  // The same rows in RLE4: a run of 3 nibbles of one index.
  const Bytes rle4Rows = {3, 0x22, 0, 0, 3, 0x33, 0, 0, 3, 0x00, 0, 0, 3, 0x22};
  const Bytes rleAll = Bgr({r, r, r, w, w, w, g, g, g, r, r, r});
  // Two rows, the end-of-bitmap escape, and bytes after it that are no part
  // of the picture.
  const Bytes rle8EndOfBitmap = {3, 2, 0, 0, 3, 3, 0, 1, 0xEE, 0xEE};
  return {
      {"noPixelData", Cut(Rgb3x4(false), 48), std::nullopt, 3, 4},
      {"cutInsideTheFirstRow", Cut(Rgb3x4(false), 43), std::nullopt, 3, 4},
      {"cutAtARowBoundary", Cut(Rgb3x4(false), 24), std::nullopt, 3, 4},
      {"oneRowMissing", Cut(Rgb3x4(false), 12), std::nullopt, 3, 4},
      {"lastPixelByteMissing", Cut(Rgb3x4(false), 4), std::nullopt, 3, 4},
      {"lastRowPaddingMissing", Cut(Rgb3x4(false), 3), Rgb3x4Pixels(), 3, 4},
      {"partOfLastRowPaddingMissing", Cut(Rgb3x4(false), 1), Rgb3x4Pixels(), 3, 4},
      {"complete", Cut(Rgb3x4(false), 0), Rgb3x4Pixels(), 3, 4},
      {"topDownLastPixelByteMissing", Cut(Rgb3x4(true), 4), std::nullopt, 3, 4},
      {"topDownLastRowPaddingMissing", Cut(Rgb3x4(true), 3), Rgb3x4Pixels(), 3, 4},
      {"oneBitLastRowPaddingMissing", Cut(OneBit5x2(), 3), Bgr({k, w, k, w, k, w, w, w, w, w}), 5, 2},
      {"oneBitLastRowPixelByteMissing", Cut(OneBit5x2(), 4), std::nullopt, 5, 2},
      {"rle8AllRowsWithoutEndMarker", BmpFile(Rle(8, rle8Rows)), rleAll, 3, 4},
      {"rle8EndsWithoutMarker", BmpFile(Rle(8, Bytes(rle8Rows.begin(), rle8Rows.begin() + 8))), std::nullopt, 3, 4},
      {"rle8LastRunCut", BmpFile(Rle(8, Bytes(rle8Rows.begin(), rle8Rows.end() - 1))), std::nullopt, 3, 4},
      {"rle8CutInsideLiteral", BmpFile(Rle(8, {0, 3, 2, 2})), std::nullopt, 3, 4},
      {"rle8CutInsideDelta", BmpFile(Rle(8, {3, 2, 0, 2, 1})), std::nullopt, 3, 4},
      {"rle8EarlyEndMarker", BmpFile(Rle(8, rle8EndOfBitmap)), Bgr({k, k, k, k, k, k, g, g, g, r, r, r}), 3, 4},
      {"rle4AllRowsWithoutEndMarker", BmpFile(Rle(4, rle4Rows)), rleAll, 3, 4},
      {"rle4EndsWithoutMarker", BmpFile(Rle(4, Bytes(rle4Rows.begin(), rle4Rows.begin() + 12))), std::nullopt, 3, 4},
  };
}

}  // namespace rgbhist
