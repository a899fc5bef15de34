// Counting bitmap files of every layout: exact counts for each fixture, the
// table invariants, agreement with a 24-bit conversion, and agreement of the
// streamed count with the window's load-then-count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GraphicsErrors.h"
#include "histogram/BmpFixtures.h"
#include "histogram/CountChannels.h"
#include "histogram/CountsDiff.h"
#include "histogram/NoMetafiles.h"
#include "histogram/StreamCounting.h"
#include "picture/Bitmap.h"
#include "picture/Picture.h"
#include "support/TempDir.h"

namespace rgbhist::histogram {

namespace {

using bmp_fixtures::BmpFixture;
using bmp_fixtures::Masks;
using Colour = dib::RgbQuad;

constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;

// A non-zero counter: channel 'B', 'G' or 'R', byte value, count.
struct Count {
  // Expand takes anything but 'B' and 'G' as red, so a mistyped letter lands in the red table
  // unnoticed.
  char channel;
  int value;
  std::int32_t count;
};

struct BitmapCase {
  std::string name;
  BmpFixture layout;
  std::vector<Count> expected;  // every counter not listed is 0
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.name; }

// Turns the short lists of the cases into full tables that CountsDiff can compare. Entries for the
// same counter add up, which Wide relies on: its 19 columns list red 200 at x = 0, 5, 10 and 15
// with count 2 each, giving 8.
TChannelCounts Expand(const std::vector<Count>& counts) {
  TChannelCounts result;
  for (const Count& c : counts) {
    TCountTable& table = c.channel == 'B' ? result.Blue : c.channel == 'G' ? result.Green : result.Red;
    table[static_cast<std::size_t>(c.value)] += c.count;
  }
  return result;
}

// Entry i is blue i, green 16 + i, red 32 + i, so the channels share no value and a swapped
// channel or a wrong index shows in the counts. Index 15 must give 15, 31 and 47.
std::vector<Colour> Palette16() {
  std::vector<Colour> palette;
  for (int i = 0; i < 16; ++i) {
    palette.push_back(
        {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(16 + i), static_cast<std::uint8_t>(32 + i)});
  }
  return palette;
}

const std::vector<Colour> kPalette4 = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};

// Rows are given top row first and must match the width and height, or BuildBmp throws for
// uncompressed data. Header size, padding byte and compression keep the defaults of BmpFixture
// until one of the helpers below changes them.
BmpFixture Layout(int width, int height, int bitCount, std::vector<std::vector<std::uint32_t>> rows) {
  BmpFixture layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = bitCount;
  layout.rows = std::move(rows);
  return layout;
}

BmpFixture WithPalette(BmpFixture layout, std::vector<Colour> palette) {
  layout.palette = std::move(palette);
  return layout;
}

// Setting masks is enough to make BuildBmp write the bit-fields compression. The pixel values in
// the rows stay raw words that already follow these masks.
BmpFixture WithMasks(BmpFixture layout, Masks masks, std::uint32_t headerSize = 40) {
  layout.masks = masks;
  layout.headerSize = headerSize;
  return layout;
}

// Picks the encoding from the bit count, so Layout must have set it: 8 gives RLE8, anything else
// RLE4. In the Rle8 case the bottom row 3 3 2 2 2 2 becomes the runs (2, 3) and (4, 2), while the
// top row 0 0 0 1 2 3 becomes the run (3, 0) and an absolute run of 1 2 3 with a filler byte, so
// both modes are read.
BmpFixture Rle(BmpFixture layout) {
  layout.compression = layout.bitCount == 8 ? bmp_fixtures::kBiRle8 : bmp_fixtures::kBiRle4;
  return layout;
}

// PackRow fills the row with this byte before it writes the pixels, so 0xFF also sets the unused
// low bits after the last pixel. Eleven 1-bit pixels leave five such bits in the second byte, and
// counting them would raise the numbers of colour 1.
BmpFixture Padded(BmpFixture layout, std::uint8_t padByte) {
  layout.padByte = padByte;
  return layout;
}

// Entry 5 is pure red, stored blue first, among greys of 10 * i + 1. Reading a neighbour by
// mistake, such as entry 4, would give 41 in all three channels.
std::vector<Colour> Palette8Entry5Red() {
  std::vector<Colour> palette;
  for (int i = 0; i < 16; ++i) {
    const auto v = static_cast<std::uint8_t>(10 * i + 1);
    palette.push_back({v, v, v});
  }
  palette[5] = {0, 0, 255};
  return palette;
}

// Wide enough for the unrolled loops and a tail: pixel x of each row has
// blue x, green 100 + x and red 200 + x % 5.
BitmapCase Wide(int bitCount) {
  constexpr int kWidth = 19;
  constexpr int kHeight = 2;
  std::vector<std::uint32_t> row;
  std::vector<Count> expected;
  for (int x = 0; x < kWidth; ++x) {
    // The fourth byte changes along the row to show that it has no effect on the counts. The shift
    // drops what passes 8 bits: at x = 18, 37 * 18 = 666 leaves 154.
    const auto fourth = static_cast<std::uint32_t>(bitCount == 32 ? 37 * x : 0);
    row.push_back(fourth << 24 | static_cast<std::uint32_t>(200 + x % 5) << 16 |
                  static_cast<std::uint32_t>(100 + x) << 8 | static_cast<std::uint32_t>(x));
    // Both rows are the same, so each column adds its value once per row.
    expected.push_back({'B', x, kHeight});
    expected.push_back({'G', 100 + x, kHeight});
    expected.push_back({'R', 200 + x % 5, kHeight});
  }
  return {"Wide" + std::to_string(bitCount), Layout(kWidth, kHeight, bitCount, {row, row}), expected};
}

std::vector<BitmapCase> Cases() {
  const Masks k565{0xF800, 0x07E0, 0x001F};
  // In each case the expected counts of one channel add up to width times height, which the first
  // test also checks for the real counts. The names become part of the test names, so they must be
  // unique and hold only letters, digits and underscores.
  return {
      Wide(24),
      Wide(32),
      {"OneByOne24", Layout(1, 1, 24, {{0x1E140A}}), {{'B', 10, 1}, {'G', 20, 1}, {'R', 30, 1}}},
      // Stride 12 for 9 bytes of pixels: the 0xEE padding must not count.
      {"ThreeWide24",
       Layout(3, 2, 24, {{0x030201, 0x030201, 0x060504}, {0x060504, 0x060504, 0x060504}}),
       {{'B', 1, 2}, {'G', 2, 2}, {'R', 3, 2}, {'B', 4, 4}, {'G', 5, 4}, {'R', 6, 4}}},
      {"Palette8Entry5PureRed",
       WithPalette(Layout(5, 3, 8, std::vector(3, std::vector<std::uint32_t>(5, 5))), Palette8Entry5Red()),
       {{'R', 255, 15}, {'G', 0, 15}, {'B', 0, 15}}},
      // Unused bits of each row's last byte are set: only 11 pixels a row count.
      {"Palette1Width11",
       Padded(WithPalette(Layout(11, 2, 1, {{1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1}}),
                          {{0, 0, 0}, {200, 100, 50}}),
              0xFF),
       {{'B', 200, 9}, {'G', 100, 9}, {'R', 50, 9}, {'B', 0, 13}, {'G', 0, 13}, {'R', 0, 13}}},
      {"Palette2Width5",
       Padded(WithPalette(Layout(5, 1, 2, {{3, 2, 1, 0, 3}}), kPalette4), 0xFF),
       {{'B', 10, 2},
        {'G', 11, 2},
        {'R', 12, 2},
        {'B', 7, 1},
        {'G', 8, 1},
        {'R', 9, 1},
        {'B', 4, 1},
        {'G', 5, 1},
        {'R', 6, 1},
        {'B', 1, 1},
        {'G', 2, 1},
        {'R', 3, 1}}},
      {"Palette4Width3",
       Padded(WithPalette(Layout(3, 2, 4, {{15, 0, 7}, {7, 7, 15}}), Palette16()), 0xFF),
       {{'B', 15, 2},
        {'G', 31, 2},
        {'R', 47, 2},
        {'B', 7, 3},
        {'G', 23, 3},
        {'R', 39, 3},
        {'B', 0, 1},
        {'G', 16, 1},
        {'R', 32, 1}}},
      // An index past the colour table reads as black.
      {"Palette8IndexPastTable",
       WithPalette(Layout(2, 1, 8, {{1, 200}}), kPalette4),
       {{'B', 4, 1}, {'G', 5, 1}, {'R', 6, 1}, {'B', 0, 1}, {'G', 0, 1}, {'R', 0, 1}}},
      {"Bgrx32FourthByteVaries",
       Layout(3, 1, 32, {{0x00030201, 0x7F030201, 0xFF060504}}),
       {{'B', 1, 2}, {'G', 2, 2}, {'R', 3, 2}, {'B', 4, 1}, {'G', 5, 1}, {'R', 6, 1}}},
      {"Rgb565",
       WithMasks(Layout(5, 1, 16, {{0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000}}), k565),
       {{'R', 255, 2}, {'R', 0, 3}, {'G', 255, 2}, {'G', 0, 3}, {'B', 255, 2}, {'B', 0, 3}}},
      // Without masks 16 bits are 5-5-5 and the top bit is ignored.
      {"Rgb555",
       Layout(6, 1, 16, {{0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0000, 0x8000}}),
       {{'R', 255, 2}, {'R', 0, 4}, {'G', 255, 2}, {'G', 0, 4}, {'B', 255, 2}, {'B', 0, 4}}},
      {"Rgb565InV5Header",
       WithMasks(Layout(2, 1, 16, {{0xF800, 0x001F}}), k565, kV5Header),
       {{'R', 255, 1}, {'R', 0, 1}, {'G', 0, 2}, {'B', 0, 1}, {'B', 255, 1}}},
      {"Masks32RgbxOrder",
       WithMasks(Layout(2, 1, 32, {{0x00302010, 0}}), {0x0000FF, 0x00FF00, 0xFF0000}),
       {{'R', 0x10, 1}, {'G', 0x20, 1}, {'B', 0x30, 1}, {'R', 0, 1}, {'G', 0, 1}, {'B', 0, 1}}},
      {"Masks32TenBitFields",
       WithMasks(Layout(2, 1, 32, {{0x3FF00000, 0x000FFFFF}}), {0x3FF00000, 0x000FFC00, 0x000003FF}, kV4Header),
       {{'R', 255, 1}, {'G', 0, 1}, {'B', 0, 1}, {'R', 0, 1}, {'G', 255, 1}, {'B', 255, 1}}},
      {"CoreHeader8",
       [] {
         BmpFixture layout = WithPalette(Layout(2, 2, 8, {{0, 1}, {0, 2}}), {{9, 8, 7}, {0, 0, 0}, {1, 1, 1}});
         // The other helpers leave 40 here. TopDownCases recognises this case by the value and
         // leaves it out.
         layout.headerSize = kCoreHeader;
         return layout;
       }(),
       {{'B', 9, 2},
        {'G', 8, 2},
        {'R', 7, 2},
        {'B', 0, 1},
        {'G', 0, 1},
        {'R', 0, 1},
        {'B', 1, 1},
        {'G', 1, 1},
        {'R', 1, 1}}},
      {"Rle8",
       Rle(WithPalette(Layout(6, 2, 8, {{0, 0, 0, 1, 2, 3}, {3, 3, 2, 2, 2, 2}}), kPalette4)),
       {{'B', 1, 3},
        {'G', 2, 3},
        {'R', 3, 3},
        {'B', 4, 1},
        {'G', 5, 1},
        {'R', 6, 1},
        {'B', 7, 5},
        {'G', 8, 5},
        {'R', 9, 5},
        {'B', 10, 3},
        {'G', 11, 3},
        {'R', 12, 3}}},
      {"Rle4",
       Rle(WithPalette(Layout(5, 2, 4, {{1, 1, 1, 2, 2}, {0, 0, 0, 0, 0}}), Palette16())),
       {{'B', 1, 3},
        {'G', 17, 3},
        {'R', 33, 3},
        {'B', 2, 2},
        {'G', 18, 2},
        {'R', 34, 2},
        {'B', 0, 5},
        {'G', 16, 5},
        {'R', 32, 5}}},
  };
}

// The load-then-count way, which the streamed count and the short files are compared with.
TChannelCounts CountLoaded(const std::string& file) {
  picture::TPicture picture;
  picture.LoadFromFile(file);
  return CountChannels(picture, NoMetafiles());
}

// Counts the picture's bitmap after TBitmap's own conversion to 24 bits.
TChannelCounts CountConvertedCopy(picture::TPicture& picture) {
  picture::TBitmap copy;
  // The conversion runs on a second bitmap because the caller still has to count the picture in
  // its own format; converting in place would make that test compare two 24-bit counts.
  copy.Assign(picture.Bitmap());
  copy.SetPixelFormat(picture::TPixelFormat::pf24bit);
  TChannelCounts counts;
  for (int y = 0; y < copy.Height(); ++y) {
    // Each pixel is three bytes, blue, green, red. Stopping at the width keeps the row's padding
    // out of the counts.
    const std::uint8_t* row = copy.ConstScanLine(y);
    for (int x = 0; x < copy.Width(); ++x) {
      ++counts.Blue[row[3 * x]];
      ++counts.Green[row[3 * x + 1]];
      ++counts.Red[row[3 * x + 2]];
    }
  }
  return counts;
}

std::int64_t Sum(const TCountTable& table) {
  std::int64_t sum = 0;
  for (const std::int32_t c : table) sum += c;
  return sum;
}

// Holds the directory for the one file that a test writes. Each test has its own fixture object,
// so the fixed file name does not clash between cases.
class BitmapCounting : public testing::TestWithParam<BitmapCase> {
 protected:
  std::string WriteFixture(const BmpFixture& layout) {
    return dir_.Write("fixture.bmp", bmp_fixtures::BuildBmp(layout));
  }
  TempDir dir_;
};

TEST_P(BitmapCounting, GivesExactCountsSummingToThePixels) {
  const BitmapCase& c = GetParam();
  const TChannelCounts counts = CountLoaded(WriteFixture(c.layout));
  // CountsDiff gives an empty text for equal tables, and otherwise the failure message shows its
  // text.
  EXPECT_EQ(CountsDiff(counts, Expand(c.expected)), "");
  // Every pixel adds one to each channel, so a skipped pixel or a counted padding byte changes
  // these sums.
  const std::int64_t pixels = static_cast<std::int64_t>(c.layout.width) * c.layout.height;
  EXPECT_EQ(Sum(counts.Blue), pixels);
  EXPECT_EQ(Sum(counts.Green), pixels);
  EXPECT_EQ(Sum(counts.Red), pixels);
}

TEST_P(BitmapCounting, AgreesWithTheConversionTo24Bits) {
  picture::TPicture picture;
  picture.LoadFromFile(WriteFixture(GetParam().layout));
  const TChannelCounts converted = CountConvertedCopy(picture);
  EXPECT_EQ(CountsDiff(CountChannels(picture, NoMetafiles()), converted), "");
}

TEST_P(BitmapCounting, StreamedCountAgreesWithLoadThenCount) {
  const BmpFixture& layout = GetParam().layout;
  const std::string file = WriteFixture(layout);
  // The streamed count opens the file by itself and also reports the size, which is checked
  // against the fixture, not against the loaded picture.
  const RasterCounts streamed = CountFile(file, NoMetafiles());
  EXPECT_EQ(streamed.width, layout.width);
  EXPECT_EQ(streamed.height, layout.height);
  EXPECT_EQ(CountsDiff(streamed.counts, CountLoaded(file)), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BitmapCounting, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BitmapCase>& param) { return param.param.name; });

// The same fixtures stored top row first; core headers have no sign for the
// height and RLE data only go bottom-up.
std::vector<BitmapCase> TopDownCases() {
  std::vector<BitmapCase> cases;
  for (BitmapCase c : Cases()) {
    // Cases with masks stay in: their fixture still says kBiRgb, as only BuildBmp turns masks into
    // another compression value.
    if (c.layout.headerSize == kCoreHeader || c.layout.compression != bmp_fixtures::kBiRgb) continue;
    // BuildBmp then negates the height and writes the rows in the order given, so the picture, and
    // with it the expected list, stays the same.
    c.layout.topDown = true;
    cases.push_back(std::move(c));
  }
  return cases;
}

// A suite of its own under another name, so that it takes over WriteFixture without running the
// three BitmapCounting tests on the top-down cases.
class TopDownCounting : public BitmapCounting {};

TEST_P(TopDownCounting, CountsAsBottomUp) {
  EXPECT_EQ(CountsDiff(CountLoaded(WriteFixture(GetParam().layout)), Expand(GetParam().expected)), "");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TopDownCounting, testing::ValuesIn(TopDownCases()),
                         [](const testing::TestParamInfo<BitmapCase>& param) { return param.param.name; });

// A file cut short is refused by the streaming count as by the load, and a
// file that lacks only the padding of its last row counts the same both ways.
class ShortFile : public testing::TestWithParam<BmpFixture> {};

TEST_P(ShortFile, StreamedCountAgreesWithLoadThenCount) {
  const std::vector<std::uint8_t> whole = bmp_fixtures::BuildBmp(GetParam());
  TempDir dir;
  std::vector<std::uint8_t> bytes = whole;
  // An eighth of the file is more than its padding: the 24-bit case has 128 bytes of pixels, so at
  // least 16 bytes go, a whole stored row. From the RLE data the cut takes the end marks and
  // pixels of the last coded row.
  bytes.erase(bytes.end() - static_cast<std::ptrdiff_t>(bytes.size() / 8), bytes.end());
  const std::string cut = dir.Write("short.bmp", bytes);
  EXPECT_THROW(CountLoaded(cut), base::EReadError);
  EXPECT_THROW(CountFile(cut, NoMetafiles()), base::EReadError);

  bytes = whole;
  // Five 24-bit pixels fill 15 bytes of a 16-byte row, so the last byte of the file is padding and
  // no pixel is lost. A width that is a multiple of 4 would have no padding and lose part of a
  // pixel here. RLE data have no such byte, so that file stays whole.
  if (GetParam().compression == bmp_fixtures::kBiRgb) bytes.erase(bytes.end() - 1);
  const std::string unpadded = dir.Write("unpadded.bmp", bytes);
  EXPECT_EQ(CountsDiff(CountFile(unpadded, NoMetafiles()).counts, CountLoaded(unpadded)), "");
  // Agreement between the two ways is not enough, as both could lose the same pixels; the count
  // must also be that of the whole file.
  EXPECT_EQ(CountsDiff(CountFile(unpadded, NoMetafiles()).counts, CountLoaded(dir.Write("whole.bmp", whole))), "");
}

// A pattern of four values that moves with each row: for width 5, row 0 is 0 1 2 3 0 and row 1 is
// 3 0 1 2 3, times the scale. Neighbours always differ, so EncodeRle8 finds no runs and writes
// each row of nine in absolute mode.
std::vector<std::vector<std::uint32_t>> Rows(int width, int height, std::uint32_t scale) {
  std::vector<std::vector<std::uint32_t>> rows;
  for (int y = 0; y < height; ++y) {
    auto& row = rows.emplace_back();
    for (int x = 0; x < width; ++x) row.push_back(static_cast<std::uint32_t>((x + 3 * y) % 4) * scale);
  }
  return rows;
}

// The scale 0x404040 gives greys from 0 to 0xC0C0C0 as 24-bit pixels, while 1 leaves the values as
// indices into the four entries of kPalette4.
INSTANTIATE_TEST_SUITE_P(Cuts, ShortFile,
                         testing::Values(Layout(5, 8, 24, Rows(5, 8, 0x404040)),
                                         Rle(WithPalette(Layout(9, 8, 8, Rows(9, 8, 1)), kPalette4))));

}  // namespace

}  // namespace rgbhist::histogram
