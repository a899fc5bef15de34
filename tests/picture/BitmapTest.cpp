#include <gtest/gtest.h>

#include "base/GraphicsErrors.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"

namespace rgbhist::picture {

namespace {

TBitmap EightBitBitmap() {
  dib::DibImage image;
  image.layout.width = 3;
  image.layout.height = 2;
  image.layout.bitCount = 8;
  image.layout.stride = 4;
  image.layout.colorTable = {Rgb(0, 0, 0), Rgb(255, 0, 0)};
  image.pixels = {1, 0, 1, 0xEE, 0, 5, 0, 0xEE};
  return TBitmap(std::move(image));
}

TBitmap TwentyFourBitBitmap() {
  dib::DibImage image;
  image.layout.width = 1;
  image.layout.height = 2;
  image.layout.bitCount = 24;
  image.layout.stride = 4;
  image.pixels = {10, 20, 30, 0, 40, 50, 60, 0};
  return TBitmap(std::move(image));
}

TEST(Bitmap, NewBitmapIsEmpty) {
  TBitmap bitmap;
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(bitmap.Height(), 0);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Image(), nullptr);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, AssignSharesPixelsAndConstScanLineDoesNotCopy) {
  const TBitmap source = EightBitBitmap();
  TBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Height(), 2);
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(copy.ConstScanLine(1), source.ConstScanLine(1));
}

TEST(Bitmap, ScanLineOnACopyNeverChangesTheSource) {
  const TBitmap source = EightBitBitmap();
  const std::uint8_t* sourceRow = source.ConstScanLine(0);
  TBitmap copy;
  copy.Assign(source);
  std::uint8_t* row = copy.ScanLine(0);
  EXPECT_NE(row, sourceRow);
  row[0] = 0;
  EXPECT_EQ(source.ConstScanLine(0)[0], 1);
  EXPECT_EQ(source.ConstScanLine(0), sourceRow);
  // Once private, the copy's rows stay where they are.
  EXPECT_EQ(copy.ScanLine(0), row);
}

TEST(Bitmap, SetPixelFormatConvertsTheCopyOnly) {
  const TBitmap source = EightBitBitmap();
  TBitmap copy;
  copy.Assign(source);
  copy.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(copy.Layout().stride, 12u);
  EXPECT_TRUE(copy.Layout().colorTable.empty());
  EXPECT_EQ(source.PixelFormat(), TPixelFormat::pf8bit);
  const Bytes top(copy.ConstScanLine(0), copy.ConstScanLine(0) + 12);
  EXPECT_EQ(top, (Bytes{0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0}));
  // Index 5 lies past the two-entry table.
  const Bytes bottom(copy.ConstScanLine(1), copy.ConstScanLine(1) + 9);
  EXPECT_EQ(bottom, Bytes(9, 0));
}

TEST(Bitmap, TwentyFourBitsAreLeftAsTheyAre) {
  const TBitmap source = TwentyFourBitBitmap();
  TBitmap copy;
  copy.Assign(source);
  copy.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(copy.ConstScanLine(0), source.ConstScanLine(0));
  copy.ScanLine(1)[0] = 99;
  EXPECT_EQ(source.ConstScanLine(1)[0], 40);
}

TEST(Bitmap, OtherPixelFormatsAreRefused) {
  for (const TPixelFormat format : {TPixelFormat::pfDevice, TPixelFormat::pf1bit, TPixelFormat::pf8bit,
                                    TPixelFormat::pf16bit, TPixelFormat::pf32bit, TPixelFormat::pfCustom}) {
    TBitmap bitmap = EightBitBitmap();
    ExpectFailure<base::EInvalidGraphic>([&] { bitmap.SetPixelFormat(format); }, "Invalid pixel format");
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  }
}

TEST(Bitmap, RowsOutsideTheImageAreRefused) {
  TBitmap bitmap = TwentyFourBitBitmap();
  TBitmap empty;
  const std::vector<std::pair<TBitmap*, int>> cases = {{&bitmap, -1}, {&bitmap, 2}, {&empty, 0}};
  for (const auto& [target, y] : cases) {
    SCOPED_TRACE(y);
    // Bound by name: clang 14 cannot capture a structured binding.
    ExpectFailure<base::EInvalidGraphicOperation>([target = target, y = y] { target->ScanLine(y); },
                                                  "Scan line index out of range");
    ExpectFailure<base::EInvalidGraphicOperation>([target = target, y = y] { target->ConstScanLine(y); },
                                                  "Scan line index out of range");
  }
}

TEST(Bitmap, PixelFormatFollowsTheImage) {
  const auto formatOf = [](int bitCount, std::optional<dib::BitMasks> masks) {
    dib::DibImage image;
    image.layout.width = 1;
    image.layout.height = 1;
    image.layout.bitCount = bitCount;
    image.layout.stride = 4;
    image.layout.masks = masks;
    image.pixels.assign(4, 0);
    return TBitmap(std::move(image)).PixelFormat();
  };
  EXPECT_EQ(formatOf(1, {}), TPixelFormat::pf1bit);
  EXPECT_EQ(formatOf(4, {}), TPixelFormat::pf4bit);
  EXPECT_EQ(formatOf(16, {}), TPixelFormat::pf15bit);
  EXPECT_EQ(formatOf(16, dib::BitMasks{0xF800, 0x07E0, 0x001F, 0}), TPixelFormat::pf16bit);
  EXPECT_EQ(formatOf(32, {}), TPixelFormat::pf32bit);
  EXPECT_EQ(formatOf(32, dib::BitMasks{0xFF, 0xFF00, 0xFF0000, 0}), TPixelFormat::pfCustom);
  EXPECT_EQ(TBitmap().PixelFormat(), TPixelFormat::pfDevice);
}

// A loaded bitmap holds the file's rows, and conversion of a 32-bit image
// with varying fourth bytes keeps only the first three.
TEST(Bitmap, LoadedThirtyTwoBitImageConvertsWithoutItsFourthByte) {
  DibFixture layout;
  layout.width = 2;
  layout.height = -1;
  layout.bitCount = 32;
  layout.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  const TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(StoredRows(bitmap), layout.pixels);
  EXPECT_EQ(Bgr24(bitmap), (Bytes{1, 2, 3, 5, 6, 7}));
}

}  // namespace

}  // namespace rgbhist::picture
