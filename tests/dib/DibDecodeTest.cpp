/*
 * Checks the decoding of bitmaps held in memory, either as one packed block or as header and table
 * apart from the pixel data. Fixtures become bytes through PackedDib or DibInfoBlock, and the
 * resulting DibImage is compared by its layout and its stored rows, top row first with padding.
 * The file reader serves as the reference: the same fixture must give the same rows, and bad input
 * the same failures.
 */
#include <gtest/gtest.h>

#include "base/GraphicsErrors.h"
#include "dib/DibDecode.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"

namespace rgbhist::dib {

namespace {

// Three 4-bit pixels take 2 bytes, padded to 4. The bottom row holds indices 0, 1, 0 and the top
// row 1, 1, 1, so a wrong row order shows.
DibFixture PalettedFixture() {
  DibFixture layout;
  layout.width = 3;
  layout.height = 2;
  layout.bitCount = 4;
  layout.clrUsed = 2;
  layout.colors = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  layout.pixels = PaddedRows({{0x01, 0x00}, {0x11, 0x10}});
  return layout;
}

// Memory and file give the same image.
TEST(DibDecode, PackedDibMatchesTheFileReader) {
  const DibFixture layout = PalettedFixture();
  const DibImage image = DecodePackedDib(PackedDib(layout));
  const picture::TBitmap fromFile = LoadBmp(BmpFile(layout));
  EXPECT_EQ(image.layout.width, 3);
  EXPECT_EQ(image.layout.height, 2);
  EXPECT_EQ(image.layout.bitCount, 4);
  EXPECT_EQ(image.layout.colorTable.size(), 2u);
  EXPECT_EQ(image.pixels, StoredRows(fromFile));
  EXPECT_EQ(image.pixels, (Bytes{0x11, 0x10, 0, 0, 0x01, 0x00, 0, 0}));
}

TEST(DibDecode, SeparateInfoAndBitsForRle) {
  DibFixture layout;
  layout.width = 4;
  layout.height = 1;
  layout.bitCount = 8;
  layout.compression = 1;
  layout.colors = {Rgb(0, 0, 0), Rgb(9, 9, 9)};
  layout.clrUsed = 2;
  // The data say three pixels of index 1, then end of bitmap. The fourth pixel is filled with the
  // black entry, index 0.
  const DibImage image = DecodeDib(DibInfoBlock(layout), Bytes{3, 1, 0, 1});
  EXPECT_EQ(image.layout.bitCount, 8);
  EXPECT_EQ(image.pixels, (Bytes{1, 1, 1, 0}));
}

// The unreachable entries of a long table sit between table and pixels in a
// packed DIB.
TEST(DibDecode, PackedDibStepsOverALongTable) {
  DibFixture layout = PalettedFixture();
  layout.bitCount = 1;
  layout.width = 2;
  layout.height = 1;
  layout.clrUsed = 3;
  layout.colors.push_back(Rgb(7, 7, 7));
  layout.pixels = {0x80, 0, 0, 0};
  const DibImage image = DecodePackedDib(PackedDib(layout));
  EXPECT_EQ(image.layout.colorTable.size(), 2u);
  // If the third entry were not stepped over, its bytes, 7 first, would be taken for the row
  // instead of 0x80.
  EXPECT_EQ(image.pixels, layout.pixels);
}

TEST(DibDecode, FailuresAreTheBitmapReadersOnes) {
  DibFixture bad = PalettedFixture();
  bad.planes = 0;
  ExpectFailure<base::EInvalidGraphic>([&] { DecodePackedDib(PackedDib(bad)); }, "Bitmap image is not valid");
  const Bytes info = DibInfoBlock(PalettedFixture());
  // One byte is missing from the last table entry, while the pixel data have their full 2 * 4 = 8
  // bytes, so only the table can cause the failure.
  ExpectFailure<base::EReadError>([&] { DecodeDib(Bytes(info.begin(), info.end() - 1), Bytes(8, 0)); },
                                  "Stream read error");
  // Here the header and table are whole and the data are 5 bytes short.
  ExpectFailure<base::EReadError>([&] { DecodeDib(info, Bytes(3, 0)); }, "Stream read error");
  // The cap of a run-length picture counts the header and table with the
  // data: 40 + 8 + 2 bytes give at most 6,400 bytes of picture.
  DibFixture rle = PalettedFixture();
  rle.bitCount = 8;
  rle.compression = 1;
  // A row is 64 bytes with no padding, so 100 rows take exactly the 6,400 allowed and 101 rows,
  // 6,464 bytes, are refused.
  rle.width = 64;
  rle.height = 100;
  const Bytes rleInfo = DibInfoBlock(rle);
  EXPECT_EQ(DecodeDib(rleInfo, Bytes{0, 1}).layout.height, 100);
  rle.height = 101;
  ExpectFailure<base::EInvalidGraphic>([&] { DecodeDib(DibInfoBlock(rle), Bytes{0, 1}); }, "Bitmap image is not valid");
}

}  // namespace

}  // namespace rgbhist::dib
