/*
 * Builds small bitmaps with the support builders and decodes them from memory, as one packed block
 * or as separate header and pixel bytes. The results are checked against literal bytes and, in one
 * test, against the same bitmap read as a file. PalettedSpec is the valid starting point that
 * tests use as it stands or spoil in one place.
 */
#include <gtest/gtest.h>

#include "support/DibBuilder.h"
#include "GraphicsTestSupport.h"
#include "graphics/DibReader.h"
#include "graphics/GraphicsErrors.h"

namespace {

DibSpec PalettedSpec() {
  DibSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.bitCount = 4;
  spec.clrUsed = 2;
  spec.colors = {Rgb(1, 2, 3), Rgb(4, 5, 6)};
  spec.pixels = PaddedRows({{0x01, 0x00}, {0x11, 0x10}});
  return spec;
}

// Memory and file give the same image.
TEST(DibDecode, PackedDibMatchesTheFileReader) {
  const DibSpec spec = PalettedSpec();
  const DibImage image = DecodePackedDib(PackedDib(spec));
  const TBitmap fromFile = LoadBmp(BmpFile(spec));
  EXPECT_EQ(image.layout.width, 3);
  EXPECT_EQ(image.layout.height, 2);
  EXPECT_EQ(image.layout.bitCount, 4);
  EXPECT_EQ(image.layout.colorTable.size(), 2u);
  EXPECT_EQ(image.pixels, StoredRows(fromFile));
  EXPECT_EQ(image.pixels, (Bytes{0x11, 0x10, 0, 0, 0x01, 0x00, 0, 0}));
}

TEST(DibDecode, SeparateInfoAndBitsForRle) {
  DibSpec spec;
  spec.width = 4;
  spec.height = 1;
  spec.bitCount = 8;
  spec.compression = 1;
  spec.colors = {Rgb(0, 0, 0), Rgb(9, 9, 9)};
  spec.clrUsed = 2;
  // The data codes a run of three pixels of index 1, then end of bitmap; the fourth pixel is never
  // coded and is expected as 0.
  const DibImage image = DecodeDib(DibInfoBlock(spec), Bytes{3, 1, 0, 1});
  EXPECT_EQ(image.layout.bitCount, 8);
  EXPECT_EQ(image.pixels, (Bytes{1, 1, 1, 0}));
}

// The unreachable entries of a long table sit between table and pixels in a
// packed DIB.
TEST(DibDecode, PackedDibStepsOverALongTable) {
  DibSpec spec = PalettedSpec();
  // One bit reaches only entries 0 and 1, so the third colour must be stepped over, not taken for
  // pixels.
  spec.bitCount = 1;
  spec.width = 2;
  spec.height = 1;
  spec.clrUsed = 3;
  spec.colors.push_back(Rgb(7, 7, 7));
  spec.pixels = {0x80, 0, 0, 0};
  const DibImage image = DecodePackedDib(PackedDib(spec));
  EXPECT_EQ(image.layout.colorTable.size(), 2u);
  EXPECT_EQ(image.pixels, spec.pixels);
}

TEST(DibDecode, FailuresAreTheBitmapReadersOnes) {
  DibSpec bad = PalettedSpec();
  bad.planes = 0;
  ExpectFailure<EInvalidGraphic>([&] { DecodePackedDib(PackedDib(bad)); }, "Bitmap image is not valid");
  const Bytes info = DibInfoBlock(PalettedSpec());
  ExpectFailure<EReadError>([&] { DecodeDib(Bytes(info.begin(), info.end() - 1), Bytes(8, 0)); }, "Stream read error");
  // Two rows of 4 bytes need 8; too few pixel bytes are an invalid graphic, unlike the cut header
  // above.
  ExpectFailure<EInvalidGraphic>([&] { DecodeDib(info, Bytes(3, 0)); }, "Bitmap image is not valid");
}

}  // namespace
