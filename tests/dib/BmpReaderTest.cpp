/*
 * Checks how bitmap files are decoded, from header kinds, depths, tables and masks to row order,
 * pixel offset and failures. The usual path fills a DibFixture with header fields, colours and
 * padded rows, has BmpFile turn it into bytes, loads these with LoadBmp and compares Bgr24's
 * pixels with a list written by hand. Where the order of delivery or the moment of failure
 * matters, ReadBmpFile runs on a FileStream with a RecordingSink instead. Refusals come in two
 * kinds: EInvalidGraphic for contents that cannot be accepted, EReadError for data that end too
 * soon.
 */
#include <gtest/gtest.h>

#include "base/FileStream.h"
#include "base/GraphicsErrors.h"
#include "dib/DibDecode.h"
#include "dib/ReadBmpFile.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/TempDir.h"
#include "support/TruncatedBitmaps.h"

namespace rgbhist::dib {

namespace {

// Arguments are red, green, blue. Every channel is 0 or 255, so a swapped or lost channel changes
// the result.
const RgbQuad kRed = Rgb(255, 0, 0);
const RgbQuad kGreen = Rgb(0, 255, 0);
const RgbQuad kBlue = Rgb(0, 0, 255);
const RgbQuad kWhite = Rgb(255, 255, 255);
const RgbQuad kBlack = Rgb(0, 0, 0);

// Expected pixels in the form Bgr24 returns: three bytes each, blue first, without row padding or
// the quad's fourth byte, so kRed gives 0, 0, 255. List them from the top row down, although a
// bottom-up fixture stores its last row first.
Bytes Bgr(std::initializer_list<RgbQuad> pixels) {
  Bytes out;
  for (const RgbQuad& p : pixels) out.insert(out.end(), {p.blue, p.green, p.red});
  return out;
}

// --- Header kinds --------------------------------------------------------

class HeaderKind : public testing::TestWithParam<std::uint32_t> {};

// A 2 x 2 4-bit picture, bottom-up, through every kind of header: the core
// header's table has 3-byte entries, all others 4-byte ones.
TEST_P(HeaderKind, ReadsColourTableAndRows) {
  DibFixture layout;
  layout.headerSize = GetParam();
  layout.width = 2;
  layout.height = 2;
  layout.bitCount = 4;
  // The stored nibbles 0, 1 and 2, 3 use each of the four colours once, so a table read with the
  // wrong entry size gives wrong pixels.
  layout.colors = {kRed, kGreen, kBlue, kWhite};
  // 2^4 entries for a core header, which has no biClrUsed.
  if (layout.headerSize == 12) layout.colors.resize(16, kBlack);
  // The core header has no such field, so its table is filled up to 16 entries above instead.
  if (layout.headerSize != 12 && layout.headerSize != 16) layout.clrUsed = 4;
  layout.pixels = PaddedRows({{0x01}, {0x23}});  // bottom row first
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  ASSERT_EQ(bitmap.Width(), 2);
  ASSERT_EQ(bitmap.Height(), 2);
  // The picture keeps the depth of its file; it is not widened to 24 bits on loading.
  EXPECT_EQ(bitmap.Layout().bitCount, 4);
  // The top row comes first here: 0x23 gives blue, white, then 0x01 gives red, green.
  EXPECT_EQ(Bgr24(bitmap), Bgr({kBlue, kWhite, kRed, kGreen}));
}

// OS/2's 16-byte header has no biClrUsed: its table is always 2^bitCount.
INSTANTIATE_TEST_SUITE_P(AllSizes, HeaderKind, testing::Values(12u, 40u, 52u, 56u, 64u, 108u, 124u));

// One bit means 2^1 = 2 table entries, exactly the two given. 0x40 is binary 01000000, so the
// pixels are index 0, blue, then index 1, white.
TEST(BmpReader, Os2ShortHeaderHasFullTableOfQuads) {
  DibFixture layout;
  layout.headerSize = 16;
  layout.width = 2;
  layout.bitCount = 1;
  layout.colors = {kBlue, kWhite};
  layout.pixels = PaddedRows({{0x40}});
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(layout))), Bgr({kBlue, kWhite}));
}

// --- Bit depths ----------------------------------------------------------

struct DepthCase {
  const char* name;
  std::uint16_t bitCount;
  // Without row padding, which PaddedRows adds in the test.
  Bytes row;  // 3 pixels
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

class BitDepth : public testing::TestWithParam<DepthCase> {};

// Every depth draws red, green, blue from left to right.
TEST_P(BitDepth, DecodesThreePixels) {
  const DepthCase& c = GetParam();
  DibFixture layout;
  layout.width = 3;
  layout.bitCount = c.bitCount;
  // Index 0 is white, which no expected pixel is, so an index wrongly read as 0 shows up. The rows
  // use indices 1, 2 and 3.
  if (c.bitCount <= 8) layout.colors = {kWhite, kRed, kGreen, kBlue};
  layout.pixels = PaddedRows({c.row});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_EQ(bitmap.Layout().bitCount, c.bitCount);
  EXPECT_EQ(Bgr24(bitmap), Bgr({kRed, kGreen, kBlue}));
}

// The 2-bit byte splits into 1, 2, 3 and an unused 0; the 4-bit row holds the nibbles 1, 2, 3 and
// a spare one. The 16-bit pixels are little-endian 0x7C00, 0x03E0 and 0x001F, that is 5-5-5 red,
// green and blue. In the 32-bit row the fourth byte of each pixel is 9 and must leave no trace in
// the result.
INSTANTIATE_TEST_SUITE_P(All, BitDepth,
                         testing::Values(
                             // 1 bit has two colours only: the test's table is white, red.
                             DepthCase{"bpp2", 2, {0b01'10'11'00}}, DepthCase{"bpp4", 4, {0x12, 0x30}},
                             DepthCase{"bpp8", 8, {1, 2, 3}},
                             DepthCase{"bpp16", 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}},
                             DepthCase{"bpp24", 24, {0, 0, 255, 0, 255, 0, 255, 0, 0}},
                             DepthCase{"bpp32", 32, {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9}}),
                         CaseName());

// Nine pixels need a second byte, so the test also covers the step from one byte to the next: the
// first byte gives 1, 0, 1 and five zeros, and the ninth pixel is the top bit of the second.
TEST(BmpReader, OneBitPixelsComeFromTheHighBitFirst) {
  DibFixture layout;
  layout.width = 9;
  layout.bitCount = 1;
  layout.colors = {kBlack, kWhite};
  layout.pixels = PaddedRows({{0b10100000, 0b10000000}});
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(layout))),
            Bgr({kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}));
}

// --- Colour tables -------------------------------------------------------

TEST(BmpReader, ShortTableKeepsItsEntriesAndIndicesPastItReadBlack) {
  DibFixture layout;
  layout.width = 3;
  layout.bitCount = 8;
  layout.clrUsed = 2;
  layout.colors = {kRed, kGreen};
  layout.pixels = PaddedRows({{0, 1, 7}});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  // The table stays at its two entries and is not padded to 256; index 7 is turned to black when
  // the pixel is looked up.
  EXPECT_EQ(bitmap.Layout().colorTable.size(), 2u);
  EXPECT_EQ(Bgr24(bitmap), Bgr({kRed, kGreen, kBlack}));
}

TEST(BmpReader, AbsentClrUsedMeansFullTable) {
  DibFixture layout;
  layout.width = 1;
  layout.bitCount = 8;
  layout.colors.assign(256, kBlack);
  // Only the last entry has a colour. A table read short by even one entry would leave index 255
  // without it, and the pixel would be black.
  layout.colors[255] = kBlue;
  layout.pixels = PaddedRows({{255}});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_EQ(bitmap.Layout().colorTable.size(), 256u);
  EXPECT_EQ(Bgr24(bitmap), Bgr({kBlue}));
}

// A table longer than 2^bitCount keeps the addressable entries; the reader
// steps over the others to find the pixels even without bfOffBits.
TEST(BmpReader, LongTableKeepsAddressableEntriesAndSkipsTheRest) {
  DibFixture layout;
  layout.width = 2;
  layout.bitCount = 1;
  layout.clrUsed = 5;
  layout.colors = {kRed, kGreen, kBlue, kBlue, kBlue};
  layout.pixels = PaddedRows({{0x40}});
  // With bfOffBits 0 the pixels must be found by counting: 14 + 40 + 5 * 4 = 74. Stepping over two
  // entries only would take the first blue entry for the row; its leading byte 255 would give
  // green, green.
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout, 0));
  EXPECT_EQ(bitmap.Layout().colorTable.size(), 2u);
  EXPECT_EQ(Bgr24(bitmap), Bgr({kRed, kGreen}));
}

// A 24-bit image may carry a suggested palette; it is stepped over.
TEST(BmpReader, TableOfDirectColourImageIsSkipped) {
  DibFixture layout;
  layout.bitCount = 24;
  layout.clrUsed = 2;
  layout.colors = {kRed, kGreen};
  layout.pixels = PaddedRows({{1, 2, 3}});
  // The row starts after both entries, at 14 + 40 + 2 * 4 = 62. Without that step the pixel would
  // be read from the red entry.
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout, 0));
  EXPECT_TRUE(bitmap.Layout().colorTable.empty());
  EXPECT_EQ(Bgr24(bitmap), (Bytes{1, 2, 3}));
}

// Old writers store fewer entries than 2^bitCount and say so only through
// bfOffBits.
TEST(BmpReader, OffBitsInsideTableCutsTheTable) {
  DibFixture layout;
  layout.headerSize = 12;
  layout.width = 2;
  layout.bitCount = 8;
  // Eight bits would mean 256 entries of 3 bytes, but the pixels start at 14 + 12 + 2 * 3 = 32,
  // which leaves room for two. Reading the full table would swallow the row.
  layout.colors = {kRed, kGreen};
  layout.pixels = PaddedRows({{1, 0}});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_EQ(bitmap.Layout().colorTable.size(), 2u);
  EXPECT_EQ(Bgr24(bitmap), Bgr({kGreen, kRed}));
}

// --- Bit fields ----------------------------------------------------------

struct MaskCase {
  const char* name;
  std::uint32_t headerSize;
  std::uint16_t bitCount;
  std::uint32_t compression;
  // In the order red, green, blue, alpha.
  std::array<std::uint32_t, 4> masks;
  // True when the alpha mask follows the header along with the three colour masks, as for
  // compression 6.
  bool fourAfterHeader;
  // One pixel as stored, lowest byte first.
  Bytes pixel;
  // Blue, green, red, each scaled to 8 bits.
  Bytes expected;
};
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class BitFields : public testing::TestWithParam<MaskCase> {};

// The masks must survive in the layout, since the stored pixels are read through them. Only the
// red mask is compared directly; the expected pixel checks the others by their effect.
TEST_P(BitFields, TakesTheMaskedFields) {
  const MaskCase& c = GetParam();
  DibFixture layout;
  layout.headerSize = c.headerSize;
  layout.bitCount = c.bitCount;
  layout.compression = c.compression;
  layout.masks = c.masks;
  layout.fourMasksAfterHeader = c.fourAfterHeader;
  layout.pixels = PaddedRows({c.pixel});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  ASSERT_TRUE(bitmap.Layout().masks.has_value());
  EXPECT_EQ(bitmap.Layout().masks->red, c.masks[0]);
  EXPECT_EQ(Bgr24(bitmap), c.expected);
}

// Pixels are little-endian, so {0x10, 0xF8} is 0xF810. In the V4 case the pixel is 0x33221155: the
// masks pick 0x33 for blue, 0x22 for green and 0x11 for red, and 0x55 lies under no mask. In the
// 10-bit case blue is 0x3FF, whose top 8 bits are 0xFF.
INSTANTIATE_TEST_SUITE_P(
    All, BitFields,
    testing::Values(
        // r=0x1F g=0 b=0x10 in 5-6-5: red full, blue 0x84 by bit replication.
        MaskCase{"rgb565AfterInfoHeader", 40, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, false, {0x10, 0xF8}, {0x84, 0, 0xFF}},
        // g=0x3F in 5-6-5 reads full scale.
        MaskCase{"green565", 40, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, false, {0xE0, 0x07}, {0, 0xFF, 0}},
        MaskCase{"rgb555InV2Header", 52, 16, 3, {0x7C00, 0x03E0, 0x001F, 0}, false, {0x1F, 0x7C}, {0xFF, 0, 0xFF}},
        // Channels in another order: blue in the high byte.
        MaskCase{"bgr32InV4Header",
                 108,
                 32,
                 3,
                 {0x0000FF00, 0x00FF0000, 0xFF000000, 0},
                 false,
                 {0x55, 0x11, 0x22, 0x33},
                 {0x33, 0x22, 0x11}},
        MaskCase{"alphaBitFields",
                 40,
                 32,
                 6,
                 {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                 true,
                 {1, 2, 3, 4},
                 {1, 2, 3}},
        // 10-bit fields keep their top 8 bits.
        MaskCase{"tenBitFieldsInV5",
                 124,
                 32,
                 3,
                 {0x3FF00000, 0x000FFC00, 0x000003FF, 0},
                 false,
                 {0xFF, 0x03, 0x00, 0x00},
                 {0xFF, 0x00, 0x00}}),
    CaseName());

// 0x7C00 tells the two common layouts apart: as 5-5-5 it is full red alone, as 5-6-5 it would be
// half red with some green.
TEST(BmpReader, SixteenBitsWithoutMasksAre555) {
  DibFixture layout;
  layout.bitCount = 16;
  layout.pixels = PaddedRows({{0x00, 0x7C}});
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_FALSE(bitmap.Layout().masks.has_value());
  EXPECT_EQ(Bgr24(bitmap), (Bytes{0, 0, 0xFF}));
}

// A V4 header's masks mean nothing without BI_BITFIELDS.
TEST(BmpReader, HeaderMasksIgnoredForBiRgb) {
  DibFixture layout;
  layout.headerSize = 108;
  layout.bitCount = 32;
  // These masks swap red and blue against the default order, so a reader that used them would give
  // 3, 2, 1.
  layout.masks = {0xFF, 0xFF00, 0xFF0000, 0};
  layout.pixels = {1, 2, 3, 4};
  const picture::TBitmap bitmap = LoadBmp(BmpFile(layout));
  EXPECT_FALSE(bitmap.Layout().masks.has_value());
  EXPECT_EQ(Bgr24(bitmap), (Bytes{1, 2, 3}));
}

// --- Row order and the sink ---------------------------------------------

TEST(BmpReader, TopDownAndBottomUpGiveTheSameRows) {
  DibFixture bottomUp;
  bottomUp.width = 2;
  bottomUp.height = 3;
  // Two 24-bit pixels take 6 bytes, padded to 8. Each pixel has its own value, so a swapped row or
  // column is seen.
  bottomUp.pixels = PaddedRows({{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}, {5, 5, 5, 6, 6, 6}});
  DibFixture topDown = bottomUp;
  topDown.height = -3;
  topDown.pixels = PaddedRows({{5, 5, 5, 6, 6, 6}, {3, 3, 3, 4, 4, 4}, {1, 1, 1, 2, 2, 2}});
  const Bytes expected = {5, 5, 5, 6, 6, 6, 3, 3, 3, 4, 4, 4, 1, 1, 1, 2, 2, 2};
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(bottomUp))), expected);
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(topDown))), expected);
}

// The sink sees each row once, in the file's order, with the layout of the
// decoded rows; the file is read from its current position.
TEST(BmpReader, SinkGetsEveryRowOnceInFileOrder) {
  for (const int height : {3, -3}) {
    DibFixture layout;
    layout.width = 5;
    layout.height = height;
    layout.bitCount = 8;
    layout.colors = {kRed, kGreen};
    layout.pixels = PaddedRows({{0, 1, 0, 1, 0}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}});
    // Three bytes stand before the bitmap, so bfOffBits must be counted from where reading began;
    // counted from the start of the file it would point 3 bytes too early.
    Bytes file = {'x', 'y', 'z'};
    Append(file, BmpFile(layout));
    TempDir dir;
    base::FileStream stream(dir.Write("a.bmp", file));
    stream.Seek(3);
    RecordingSink sink;
    ReadBmpFile(stream, sink);
    EXPECT_TRUE(sink.ended);
    // Row numbers count from the top, so a bottom-up file delivers row 2 first. The layout's
    // height below is 3 for both signs.
    EXPECT_EQ(sink.order, (height > 0 ? std::vector<int>{2, 1, 0} : std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sink.layout.width, 5);
    EXPECT_EQ(sink.layout.height, 3);
    EXPECT_EQ(sink.layout.stride, 8u);
    EXPECT_EQ(sink.layout.colorTable.size(), 2u);
    const Bytes& rows = sink.pixels;
    // The sink's pixels are placed by row number, not by arrival. The file's first row is
    // therefore at 2 * 8 = 16 when bottom-up and at 0 when top-down; five indices fill 5 of its 8
    // bytes.
    EXPECT_EQ(Bytes(rows.begin() + (height > 0 ? 16 : 0), rows.begin() + (height > 0 ? 24 : 8)),
              (Bytes{0, 1, 0, 1, 0, 0, 0, 0}));
  }
}

// --- bfOffBits -------------------------------------------------------------

TEST(BmpReader, OffBitsPastTheTableIsWhereThePixelsAre) {
  DibFixture layout;
  layout.pixels = {0xEE, 0xEE, 0xEE, 0xEE, 7, 8, 9, 0};  // a gap, then the row
  const std::uint32_t offBits = kFileHeaderSize + 40 + 4;
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(layout, offBits))), (Bytes{7, 8, 9}));
}

// Headers end at 14 + 40 = 54, so neither 0 nor 20 can be a pixel position. The reader then goes
// by the end of the headers and table instead of refusing the file.
TEST(BmpReader, OffBitsInsideTheHeadersIsTakenAsUnset) {
  DibFixture layout;
  layout.pixels = {7, 8, 9, 0};
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(layout, 0))), (Bytes{7, 8, 9}));
  EXPECT_EQ(Bgr24(LoadBmp(BmpFile(layout, 20))), (Bytes{7, 8, 9}));
}

// --- Truncated pixel data ----------------------------------------------------

class Truncation : public testing::TestWithParam<TruncatedBitmap> {};

// The file and the same DIB held in memory give one outcome. Uncompressed
// data cut short are refused before the sink is given its rows, so nothing
// is allocated for a picture the file does not hold.
TEST_P(Truncation, FileAndMemoryFollowOneRule) {
  const TruncatedBitmap& c = GetParam();
  // A packed DIB is the file without its file header, so both readers get the same header, table
  // and data.
  const Bytes packed(c.file.begin() + kFileHeaderSize, c.file.end());
  if (c.bgr24) {
    EXPECT_EQ(Bgr24(LoadBmp(c.file)), *c.bgr24);
    EXPECT_EQ(Bgr24(picture::TBitmap(DecodePackedDib(packed))), *c.bgr24);
    return;
  }
  TempDir dir;
  base::FileStream stream(dir.Write("a.bmp", c.file));
  RecordingSink sink;
  ExpectFailure<base::EReadError>([&] { ReadBmpFile(stream, sink); }, "Stream read error");
  // Run-length data are found to be short only while they are decoded, when the sink may already
  // have been begun, so those cases are let off the check below. Any compression other than 0
  // counts as run-length here.
  const bool runLength = c.file[kFileHeaderSize + 16] != 0;  // biCompression
  if (!runLength) {
    // A recording sink that was never begun still has its layout's width at 0.
    EXPECT_EQ(sink.layout.width, 0) << "the sink was begun";
  }
  ExpectFailure<base::EReadError>([&] { DecodePackedDib(packed); }, "Stream read error");
}

INSTANTIATE_TEST_SUITE_P(Cases, Truncation, testing::ValuesIn(TruncatedBitmaps()), CaseName());

// --- Failures ---------------------------------------------------------------

struct BadCase {
  const char* name;
  // Changes the fixture before the file is built from it.
  std::function<void(DibFixture&)> spoil;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class InvalidBitmap : public testing::TestWithParam<BadCase> {};

TEST_P(InvalidBitmap, IsRefused) {
  DibFixture layout;
  layout.width = 2;
  layout.height = 2;
  // Two rows of two 24-bit pixels, 8 bytes each with padding. The picture is complete before
  // spoiling, so the refusal comes from the case's own change.
  layout.pixels = Bytes(16, 0);
  GetParam().spoil(layout);
  const Bytes file = BmpFile(layout);
  // The kind of failure also fixes an order of checks: moreThanMaxPixels asks for 2^31 pixels but
  // holds 16 bytes, so the size must be refused before the data are found to be short.
  ExpectFailure<base::EInvalidGraphic>([&] { LoadBmp(file); }, "Bitmap image is not valid");
}

// One case a line reads best here.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    All, InvalidBitmap,
    testing::Values(
        BadCase{"zeroWidth", [](DibFixture& s) { s.width = 0; }},
        BadCase{"negativeWidth", [](DibFixture& s) { s.width = -2; }},
        BadCase{"zeroHeight", [](DibFixture& s) { s.height = 0; }},
        BadCase{"mostNegativeHeight", [](DibFixture& s) { s.height = INT32_MIN; }},
        BadCase{"twoPlanes", [](DibFixture& s) { s.planes = 2; }},
        BadCase{"bitCount3", [](DibFixture& s) { s.bitCount = 3; }},
        BadCase{"bitCount0", [](DibFixture& s) { s.bitCount = 0; }},
        BadCase{"unknownHeaderSize", [](DibFixture& s) { s.headerSize = 44; }},
        BadCase{"coreHeader32Bits", [](DibFixture& s) { s.headerSize = 12; s.bitCount = 32; }},
        BadCase{"rle8At4Bits", [](DibFixture& s) { s.bitCount = 4; s.compression = 1; }},
        BadCase{"rle4At8Bits", [](DibFixture& s) { s.bitCount = 8; s.compression = 2; }},
        BadCase{"topDownRle", [](DibFixture& s) { s.bitCount = 8; s.compression = 1; s.height = -2; }},
        BadCase{"bitFieldsAt24Bits", [](DibFixture& s) { s.compression = 3; s.masks = {{0xFF0000, 0xFF00, 0xFF, 0}}; }},
        BadCase{"jpeg", [](DibFixture& s) { s.compression = 4; }},
        BadCase{"png", [](DibFixture& s) { s.compression = 5; }},
        BadCase{"unknownCompression", [](DibFixture& s) { s.compression = 9; }},
        // For OS/2 compression 3 is Huffman 1D, which is not read.
        BadCase{"os2Huffman", [](DibFixture& s) { s.headerSize = 64; s.bitCount = 1; s.compression = 3; }},
        BadCase{"zeroMasks", [](DibFixture& s) { s.bitCount = 16; s.compression = 3; s.masks = {{0, 0, 0, 0}}; }},
        BadCase{"splitMask", [](DibFixture& s) { s.bitCount = 16; s.compression = 3; s.masks = {{0xF00F, 0x0F0, 0, 0}}; }},
        BadCase{"maskPastPixel", [](DibFixture& s) { s.bitCount = 16; s.compression = 3; s.masks = {{0x1F0000, 0x7E0, 0x1F, 0}}; }},
        BadCase{"moreThanMaxPixels", [](DibFixture& s) { s.width = 65536; s.height = 32768; s.bitCount = 1; }}),
    CaseName());
// clang-format on

TEST(BmpReader, TextFileIsNotABitmap) {
  const std::string text = "hello, this is text\n";
  ExpectFailure<base::EInvalidGraphic>([&] { LoadBmp(Bytes(text.begin(), text.end())); }, "Bitmap image is not valid");
  // One byte is too short for a header, yet this is not a read error: the wrong first letter
  // decides. The one-byte cut of a real bitmap in CutInsideHeadersIsAReadError does give
  // EReadError.
  ExpectFailure<base::EInvalidGraphic>([&] { LoadBmp(Bytes{'x'}); }, "Bitmap image is not valid");
}

// The file is 14 + 40 + 4 = 58 bytes long. A pixel position beyond it counts as a bad header
// value, not as data cut short.
TEST(BmpReader, OffBitsPastTheEndIsInvalid) {
  DibFixture layout;
  layout.pixels = {1, 2, 3, 0};
  const Bytes file = BmpFile(layout, 1000);
  ExpectFailure<base::EInvalidGraphic>([&] { LoadBmp(file); }, "Bitmap image is not valid");
}

// A file that ends inside a header, the masks or the table.
TEST(BmpReader, CutInsideHeadersIsAReadError) {
  DibFixture masked;
  masked.bitCount = 16;
  masked.compression = 3;
  masked.masks = {{0xF800, 0x07E0, 0x001F, 0}};
  DibFixture paletted;
  paletted.bitCount = 8;
  paletted.clrUsed = 3;
  paletted.colors = {kRed, kGreen, kBlue};
  // Each size is the number of bytes kept. 0, 1 and 13 end within the file header, 16 within the
  // info header's size field and 40 within the rest of that header. The masked file ends halfway
  // through its second mask, the paletted one after the first byte of its third entry.
  const std::vector<std::pair<Bytes, std::size_t>> cuts = {
      {BmpFile(DibFixture{}), 0},       {BmpFile(DibFixture{}), 1},  {BmpFile(DibFixture{}), 13},
      {BmpFile(DibFixture{}), 16},      {BmpFile(DibFixture{}), 40}, {BmpFile(masked), 14 + 40 + 6},
      {BmpFile(paletted), 14 + 40 + 9},
  };
  for (const auto& [file, size] : cuts) {
    SCOPED_TRACE(size);
    // Bound by name: clang 14 cannot capture a structured binding.
    ExpectFailure<base::EReadError>(
        [&file = file, size = size] { LoadBmp(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))); },
        "Stream read error");
  }
}

// The unreachable part of a long table must still be in the file.
TEST(BmpReader, LongTablePastTheEndIsAReadError) {
  DibFixture layout;
  layout.bitCount = 1;
  // The table claims 4 * 0xFFFFFFFF bytes, almost 16 GiB and more than 32 bits can count. Both
  // addressable entries are present, so the failure must come from stepping over the rest.
  layout.clrUsed = 0xFFFFFFFF;
  layout.colors = {kRed, kGreen};
  layout.pixels = {0, 0, 0, 0};
  const Bytes file = BmpFile(layout, 0);
  ExpectFailure<base::EReadError>([&] { LoadBmp(file); }, "Stream read error");
}

}  // namespace

}  // namespace rgbhist::dib
