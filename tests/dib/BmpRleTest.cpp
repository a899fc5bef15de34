#include <gtest/gtest.h>

#include <utility>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "dib/ReadBmpFile.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/TempDir.h"

namespace rgbhist::dib {

namespace {

// Index 0 is white and index 1 black, so the rows show where the reader
// filled black (index 1, padding included) rather than leaving index 0.
DibFixture RleFixture(int width, int height, std::uint16_t bitCount, Bytes data) {
  DibFixture layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = bitCount;
  layout.compression = bitCount == 8 ? 1 : 2;
  layout.colors = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(255, 0, 0), Rgb(0, 255, 0)};
  layout.clrUsed = 4;
  layout.pixels = std::move(data);
  return layout;
}

struct RleCase {
  const char* name;
  int width;
  int height;
  std::uint16_t bitCount;
  Bytes data;
  Bytes rows;  // stored rows from the top, stride bytes each
};
void PrintTo(const RleCase& c, std::ostream* os) { *os << c.name; }

class RleDecoding : public testing::TestWithParam<RleCase> {};

TEST_P(RleDecoding, GivesTheseRows) {
  const RleCase& c = GetParam();
  const picture::TBitmap bitmap = LoadBmp(BmpFile(RleFixture(c.width, c.height, c.bitCount, c.data)));
  EXPECT_EQ(bitmap.Layout().bitCount, c.bitCount);
  EXPECT_EQ(StoredRows(bitmap), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    All, RleDecoding,
    testing::Values(
        // Encoded runs, end of line, end of bitmap; rows from the bottom.
        RleCase{"rle8RunsAndEndOfLine", 4, 2, 8, {2, 2, 2, 3, 0, 0, 4, 0, 0, 1}, {0, 0, 0, 0, 2, 2, 3, 3}},
        // End of line halfway leaves the rest of the row black.
        RleCase{"rle8EndOfLineFillsBlack", 4, 2, 8, {1, 2, 0, 0, 1, 3, 0, 1}, {3, 1, 1, 1, 2, 1, 1, 1}},
        // End of bitmap: every later row black.
        RleCase{"rle8EndOfBitmap", 2, 3, 8, {2, 2, 0, 1, 2, 3}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1}},
        // Data may end without an escape once the last row is drawn to its end.
        RleCase{"rle8DataEndAfterTheLastRow", 2, 2, 8, {1, 2, 0, 0, 2, 3}, {3, 3, 1, 1, 2, 1, 1, 1}},
        // Delta: right 1 and up 1, then one pixel there.
        RleCase{"rle8Delta", 3, 2, 8, {1, 2, 0, 2, 1, 1, 1, 3, 0, 1}, {1, 1, 3, 1, 2, 1, 1, 1}},
        // Absolute run of 3 (odd: one pad byte), then a run.
        RleCase{"rle8AbsoluteWithPadding", 5, 1, 8, {0, 3, 2, 3, 2, 0xEE, 2, 0, 0, 1}, {2, 3, 2, 0, 0, 1, 1, 1}},
        // Absolute run of 4: no padding.
        RleCase{"rle8AbsoluteEven", 4, 1, 8, {0, 4, 3, 2, 3, 2, 0, 1}, {3, 2, 3, 2}},
        // A run past the row's end is clipped, not carried over.
        RleCase{"rle8RunClipped", 2, 2, 8, {5, 2, 0, 0, 1, 3, 0, 1}, {3, 1, 1, 1, 2, 2, 1, 1}},
        RleCase{"rle8AbsoluteClipped", 2, 1, 8, {0, 3, 2, 3, 2, 0, 0, 1}, {2, 3, 1, 1}},
        // A delta past the last row ends the picture.
        RleCase{"rle8DeltaPastImage", 2, 2, 8, {1, 2, 0, 2, 0, 9, 2, 3}, {1, 1, 1, 1, 2, 1, 1, 1}},
        // A delta far right clips what follows on that row.
        RleCase{"rle8DeltaPastRowEnd", 2, 1, 8, {0, 2, 200, 0, 2, 3, 0, 1}, {1, 1, 1, 1}},
        // RLE4 runs alternate the two nibbles, high first.
        RleCase{"rle4RunAlternates", 5, 1, 4, {5, 0x23, 0, 1}, {0x23, 0x23, 0x21, 0x11}},
        // RLE4 absolute: 3 nibbles in 2 bytes, already WORD aligned.
        RleCase{"rle4Absolute", 4, 1, 4, {0, 3, 0x32, 0x30, 1, 0x22, 0, 1}, {0x32, 0x32, 0x11, 0x11}},
        // 5 nibbles take 3 bytes plus one pad byte.
        RleCase{"rle4AbsolutePadded", 6, 1, 4, {0, 5, 0x23, 0x23, 0x20, 0xEE, 1, 0x33, 0, 1}, {0x23, 0x23, 0x23, 0x11}},
        // A run ending on an odd column keeps the neighbouring nibble.
        RleCase{"rle4OddStart", 3, 1, 4, {1, 0x20, 2, 0x33, 0, 1}, {0x23, 0x31, 0x11, 0x11}}),
    CaseName());

TEST(BmpRle, IndexPastTableReadsBlack) {
  DibFixture layout = RleFixture(2, 1, 8, {1, 2, 1, 200, 0, 1});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_EQ(Bgr24(bitmap), (Bytes{0, 0, 255, 0, 0, 0}));
}

// The sink gets rows bottom first, each completely written, also the rows a
// delta or an end of line skips.
TEST(BmpRle, SinkSeesEveryRowFromTheBottom) {
  TempDir dir;
  base::FileStream stream(dir.Write("a.bmp", BmpFile(RleFixture(3, 4, 4, {0, 2, 1, 1, 0, 0, 3, 0x22, 0, 1}))));
  RecordingSink sink;
  ReadBmpFile(stream, sink);
  EXPECT_EQ(sink.order, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(sink.layout.bitCount, 4);
  EXPECT_EQ(sink.layout.stride, 4u);
  EXPECT_EQ(sink.pixels,
            (Bytes{0x11, 0x11, 0x11, 0x11, 0x22, 0x21, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

// Rows an early end leaves out are filled with the first black entry of the
// table, or with index 0 when it has none.
TEST(BmpRle, EarlyEndWithoutABlackEntryFillsWithIndexZero) {
  DibFixture layout = RleFixture(2, 2, 8, {1, 3, 0, 1});
  layout.colors = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(9, 9, 9)};
  EXPECT_EQ(StoredRows(LoadBmp(BmpFile(layout))), (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
}

// A picture may take at most 128 bytes per byte of its file: with 72 bytes
// of file (headers, four colours and one escape), 9,216 bytes of picture
// load and one row more is refused, however the rows are packed.
TEST(BmpRle, PictureIsAtMost128TimesTheFile) {
  const Bytes endOfBitmap = {0, 1};
  ASSERT_EQ(BmpFile(RleFixture(96, 96, 8, endOfBitmap)).size(), 72u);
  EXPECT_EQ(LoadBmp(BmpFile(RleFixture(96, 96, 8, endOfBitmap))).Height(), 96);
  EXPECT_EQ(LoadBmp(BmpFile(RleFixture(192, 96, 4, endOfBitmap))).Height(), 96);
  for (const auto& [width, bitCount] : {std::pair<int, std::uint16_t>{96, 8}, std::pair<int, std::uint16_t>{192, 4}}) {
    // Bound by name: clang 14 cannot capture a structured binding.
    ExpectFailure<base::EInvalidGraphic>(
        [&, width = width, bitCount = bitCount] { LoadBmp(BmpFile(RleFixture(width, 97, bitCount, endOfBitmap))); },
        "Bitmap image is not valid");
  }
  ExpectFailure<base::EInvalidGraphic>([&] { LoadBmp(BmpFile(RleFixture(40000, 40000, 8, endOfBitmap))); },
                                       "Bitmap image is not valid");
}

}  // namespace

}  // namespace rgbhist::dib
