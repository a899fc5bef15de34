// The Explorer's counting: every pixel channel of a picture or of a region
// of it, luminance and value derived from a pixel's three bytes together.

#include "histogram/PixelCounting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "histogram/GraphicCounting.h"
#include "histogram/NoMetafiles.h"
#include "histogram/PictureRaster.h"
#include "histogram/RegionCounter.h"
#include "picture/Metafile.h"
#include "picture/MetafileRasterizer.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::histogram {

namespace {

struct LumaCase {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  int pillow;  // Image.convert("L") of Pillow 9.4 on this pixel
};

// Those last four weighted sums fall exactly on a half: 156.5, 104.5, 168.5 and 200.5. The
// expected results are the upper neighbours 157, 105, 169 and 201, so a change to the arithmetic
// or its rounding shows here first.
TEST(Luminance, EqualsPillowsConversion) {
  // The last four are where Pillow's fixed point and 0.299 R + 0.587 G +
  // 0.114 B rounded to nearest part ways.
  const LumaCase cases[] = {{0, 0, 0, 0},         {255, 255, 255, 255}, {255, 0, 0, 76},     {0, 255, 0, 150},
                            {0, 0, 255, 29},      {128, 128, 128, 128}, {1, 2, 3, 2},        {200, 100, 50, 124},
                            {101, 167, 248, 157}, {86, 108, 135, 105},  {34, 234, 184, 169}, {233, 219, 20, 201}};
  for (const LumaCase& c : cases) {
    // The bytes are widened to int for the message, since a stream would print them as characters.
    EXPECT_EQ(LuminanceOf(c.red, c.green, c.blue), c.pillow) << int{c.red} << "," << int{c.green} << "," << int{c.blue};
  }
}

// The largest byte is placed in each of the three positions in turn, so that dropping one argument
// from the comparison fails.
TEST(Value, IsTheLargestOfTheThree) {
  EXPECT_EQ(ValueOf(1, 2, 3), 3);
  EXPECT_EQ(ValueOf(9, 2, 3), 9);
  EXPECT_EQ(ValueOf(1, 200, 3), 200);
  EXPECT_EQ(ValueOf(0, 0, 0), 0);
}

// Position counts from the top left, y downwards, whatever order the file stores its rows in. The
// colour bytes come blue first.
struct Pixel {
  int x;
  int y;
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
};

// The counts of exactly the listed pixels that lie inside `rect`.
TPixelCounts Tally(const std::vector<Pixel>& pixels, TPixelRect rect) {
  TPixelCounts counts;
  for (const Pixel& p : pixels) {
    // The right and bottom edges are exclusive. A region may reach outside the picture: {-3, -3,
    // 5, 5} ends before column 2 and row 2 and so keeps the four pixels at the top left.
    if (p.x < rect.left || p.x >= rect.Right() || p.y < rect.top || p.y >= rect.Bottom()) continue;
    ++counts.Red[p.red];
    ++counts.Green[p.green];
    ++counts.Blue[p.blue];
    // Uses the same functions as the code under test, so an error in their formulas would cancel
    // out here; the Luminance and Value tests above guard those.
    ++counts.Luminance[LuminanceOf(p.red, p.green, p.blue)];
    ++counts.Value[ValueOf(p.red, p.green, p.blue)];
  }
  return counts;
}

// Lists each counter that differs, over all channels, and is empty when the two are equal. Each
// channel's table is reached through the member pointer in kPixelChannels, so a channel added
// there is compared as well.
std::string Diff(const TPixelCounts& actual, const TPixelCounts& expected) {
  std::string diff;
  for (const PixelChannelInfo& channel : kPixelChannels) {
    for (std::size_t v = 0; v < 256; ++v) {
      if ((actual.*channel.total)[v] == (expected.*channel.total)[v]) continue;
      diff += std::string(channel.name) + "[" + std::to_string(v) + "]: " + std::to_string((actual.*channel.total)[v]) +
              " != " + std::to_string((expected.*channel.total)[v]) + "; ";
    }
  }
  return diff;
}

// 5 x 3, rows from the top, every pixel different.
std::vector<Pixel> Grid5x3() {
  std::vector<Pixel> pixels;
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // The index runs from 0 to 14, so blue reaches 238, green falls to 129 and red reaches 196.
      // No byte wraps, and a shifted or swapped pixel changes the counts.
      const auto i = static_cast<std::uint8_t>(y * 5 + x);
      pixels.push_back({x, y, static_cast<std::uint8_t>(17 * i), static_cast<std::uint8_t>(255 - 9 * i),
                        static_cast<std::uint8_t>(i * i)});
    }
  }
  return pixels;
}

// Fits the 5 x 3 grid only. Pixels are appended to their row as they come, so the list must run
// from left to right within each row.
Bytes Bitmap24(const std::vector<Pixel>& pixels) {
  DibFixture layout;
  layout.width = 5;
  layout.height = 3;
  std::vector<Bytes> rows(3);
  for (const Pixel& p : pixels) {
    // The picture's top row, y = 0, goes into rows[2], the last one in the file.
    Bytes& row = rows[static_cast<std::size_t>(2 - p.y)];  // stored bottom-up
    row.insert(row.end(), {p.blue, p.green, p.red});
  }
  layout.pixels = PaddedRows({rows[0], rows[1], rows[2]});
  return BmpFile(layout);
}

// 16 bits, 5-5-5: each 5-bit level becomes a byte as the conversion to
// 24 bits makes it, (level << 3) | (level >> 2).
std::vector<Pixel> Grid16(Bytes& file) {
  std::vector<Pixel> pixels;
  std::vector<Bytes> rows(2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // The three levels stay within 5 bits for this 3 x 2 grid: red up to 17, green from 20 to
      // 31, blue up to 16. A larger grid would spill into the neighbouring field or go below zero.
      const unsigned r = static_cast<unsigned>(3 * x + y * 11);
      const unsigned g = static_cast<unsigned>(31 - 5 * x - y);
      const unsigned b = static_cast<unsigned>(7 * x + 2 * y);
      const unsigned word = (r << 10) | (g << 5) | b;
      Bytes& row = rows[static_cast<std::size_t>(1 - y)];
      // The low byte is stored first. Pixel (1, 0) has levels 3, 26 and 7, making the word 0x0F47,
      // stored as 0x47, 0x0F.
      row.push_back(static_cast<std::uint8_t>(word));
      row.push_back(static_cast<std::uint8_t>(word >> 8));
      // Repeating the top bits at the bottom maps 0 to 0 and 31 to 255. Level 26 becomes 208 | 6 =
      // 214.
      const auto widen = [](unsigned level) { return static_cast<std::uint8_t>((level << 3) | (level >> 2)); };
      pixels.push_back({x, y, widen(b), widen(g), widen(r)});
    }
  }
  DibFixture layout;
  layout.width = 3;
  layout.height = 2;
  layout.bitCount = 16;
  layout.pixels = PaddedRows({rows[0], rows[1]});
  file = BmpFile(layout);
  return pixels;
}

// Paints a known 4 x 3 pattern into whatever size it is asked for, leaving
// the rest transparent.
class PatternRasterizer : public picture::MetafileRasterizer {
 public:
  // Offsets use the width asked for, so each pixel keeps its x and y at any size of at least 4 x
  // 3. A smaller buffer would be written out of place or past its end.
  void Render(const picture::TMetafile&, int width, int /*height*/, std::span<std::uint8_t> bgra) const override {
    for (const Pixel& p : Painted()) {
      std::uint8_t* at = &bgra[4 * static_cast<std::size_t>(p.y * width + p.x)];
      at[0] = p.blue;
      at[1] = p.green;
      at[2] = p.red;
      // The pixel in column 0 gets the faintest alpha that still counts, and its colour 1, 2, 3 is
      // expected unscaled.
      at[3] = p.x == 0 ? 1 : 255;  // any alpha above 0 is painted
    }
  }
  static std::vector<Pixel> Painted() { return {{0, 0, 1, 2, 3}, {3, 1, 250, 40, 90}, {2, 2, 9, 9, 200}}; }
};

// Owns its graphic and so cannot be copied. The cases are passed as shared pointers because test
// parameters have to be copyable, and both parameterised tests read the same graphic.
struct KindCase {
  std::string name;
  std::unique_ptr<picture::TGraphic> graphic;
  std::vector<Pixel> pixels;  // what the counting should see
  // A width of 0 means that the test does not compare the picture's size.
  int width;
  int height;
};

std::vector<std::shared_ptr<KindCase>> KindCases() {
  std::vector<std::shared_ptr<KindCase>> cases;
  {
    const std::vector<Pixel> pixels = Grid5x3();
    cases.push_back(std::make_shared<KindCase>(
        KindCase{"Bitmap24", std::make_unique<picture::TBitmap>(LoadBmp(Bitmap24(pixels))), pixels, 5, 3}));
  }
  {
    Bytes file;
    const std::vector<Pixel> pixels = Grid16(file);
    cases.push_back(std::make_shared<KindCase>(
        KindCase{"Bitmap16", std::make_unique<picture::TBitmap>(LoadBmp(file)), pixels, 3, 2}));
  }
  {
    // 2 x 2, 32 bits with alpha: the pixel at alpha 0 is not painted.
    DibFixture color;
    color.width = 2;
    color.height = 2;
    color.bitCount = 32;
    color.pixels = {30, 20, 10, 255, 0, 0, 0, 0, 1, 2, 3, 9, 200, 150, 100, 255};  // bottom row first
    // The first stored row is y = 1, the bottom one. Its second pixel has alpha 0 and is left out,
    // while the pixel at alpha 9 counts with its full stored colour.
    const std::vector<Pixel> painted = {{0, 1, 30, 20, 10}, {0, 0, 1, 2, 3}, {1, 0, 200, 150, 100}};
    cases.push_back(std::make_shared<KindCase>(KindCase{
        "Icon", std::make_unique<picture::TIcon>(LoadIcon(IconFile({{2, 2, IconDib(color, {})}}))), painted, 2, 2}));
  }
  {
    auto metafile = std::make_unique<picture::TMetafile>();
    // The raster is far larger than the 4 x 3 pattern, so the counts match only if the untouched
    // transparent pixels are skipped.
    metafile->LoadFromMemory(mftest::EmfBuilder(254 * 4, 254 * 3).Build());  // 38 x 29 pixels at 96 dpi
    cases.push_back(std::make_shared<KindCase>(
        KindCase{"MetafileRaster", std::move(metafile), PatternRasterizer::Painted(), 0, 0}));
  }
  return cases;
}

class PixelCountingKinds : public testing::TestWithParam<std::shared_ptr<KindCase>> {};

TEST_P(PixelCountingKinds, CountTheWholePictureAndRegionsOfIt) {
  const KindCase& c = *GetParam();
  const PatternRasterizer rasterizer;
  const TPictureRaster picture = TPictureRaster::FromGraphic(*c.graphic, rasterizer);
  const TPixelRaster& raster = picture.Raster();
  if (c.width > 0) {
    EXPECT_EQ(picture.Width(), c.width);
    EXPECT_EQ(picture.Height(), c.height);
  }
  const TPixelRect whole = WholeRaster(raster);
  EXPECT_EQ(Diff(CountPixels(raster, whole), Tally(c.pixels, whole)), "");
  // In turn: a block near the corner, a single row, a region running past the bottom right, one
  // starting above and left of the picture, and one of zero width, which must count nothing.
  for (const TPixelRect rect : {TPixelRect{1, 0, 2, 2}, TPixelRect{0, 1, 4, 1}, TPixelRect{2, 1, 100, 100},
                                TPixelRect{-3, -3, 5, 5}, TPixelRect{3, 3, 0, 2}}) {
    // Both sides receive the rectangle unclipped, so CountPixels has to cut it to the raster
    // itself.
    EXPECT_EQ(Diff(CountPixels(raster, rect), Tally(c.pixels, rect)), "")
        << rect.left << "," << rect.top << " " << rect.width << "x" << rect.height;
  }
}

// The red, green and blue counts are those of a histogram run.
TEST_P(PixelCountingKinds, AgreeWithTheHistogramRun) {
  const KindCase& c = *GetParam();
  const PatternRasterizer rasterizer;
  const TPictureRaster picture = TPictureRaster::FromGraphic(*c.graphic, rasterizer);
  const TPixelCounts counts = CountPixels(picture.Raster(), WholeRaster(picture.Raster()));
  const TChannelCounts run = CountGraphic(*c.graphic, rasterizer).counts;
  for (const ChannelInfo& channel : kChannels) {
    // The histogram's channel number serves as an index here, so the first entries of
    // kPixelChannels must keep the order of that enumeration.
    const TCountTotal& explored = counts.*kPixelChannels[static_cast<std::size_t>(channel.channel)].total;
    // Widen turns the run's counters into the wider type of the Explorer's tables, so the two can
    // be compared directly.
    EXPECT_EQ(explored, Widen(run.*channel.table)) << channel.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PixelCountingKinds, testing::ValuesIn(KindCases()),
                         [](const testing::TestParamInfo<std::shared_ptr<KindCase>>& test) {
                           return test.param->name;
                         });

// A raster of random 24-bit rows, held in the test.
struct RandomRaster {
  // The extra byte makes the stride differ from three times the width: 4501 for 1500 pixels. It is
  // filled with random data too, so code that steps by width alone drifts and miscounts.
  RandomRaster(int width, int height, unsigned seed) : stride(static_cast<std::size_t>(width) * 3 + 1) {
    std::mt19937 random(seed);
    bytes.resize(stride * static_cast<std::size_t>(height));
    // The fixed seed gives the same bytes on each run. About one byte in seven is forced to 255,
    // so the top counter is far fuller than the others.
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % 7 == 0 ? 255 : random() & 0xFF);
    // The raster points into bytes, so this must follow the resize, and a copy of the struct would
    // still point at the original's memory.
    raster = {TPixelRaster::Layout::Bgr24, width, height, bytes.data(), stride};
  }
  std::size_t stride;
  std::vector<std::uint8_t> bytes;
  TPixelRaster raster;
};

TEST(PixelCounting, BandsCountedSideBySideAddUpToTheRows) {
  const RandomRaster random(1500, 800, 7);  // large enough to be split into bands
  TPixelCounts rowByRow;
  // Regions one row high, added together, serve as the reference for the count of the whole
  // raster.
  for (int y = 0; y < 800; ++y) rowByRow += CountPixels(random.raster, {0, y, 1500, 1});
  EXPECT_EQ(Diff(CountPixels(random.raster, WholeRaster(random.raster)), rowByRow), "");
  std::uint64_t pixels = 0;
  // Each pixel adds one to the luminance table, so its sum must be the number of pixels. This
  // catches pixels lost by both ways of counting, which the comparison above would miss.
  for (const std::uint64_t count : rowByRow.Luminance) pixels += count;
  EXPECT_EQ(pixels, 1500u * 800u);
}

TEST(RectDifference, LeavesWhatTheCutDoesNotCover) {
  const TPixelRect from{0, 0, 10, 10};
  // Summing the areas leaves open how the remainder is cut up. Overlapping parts would make the
  // sum too large and gaps too small.
  const auto area = [](const std::vector<TPixelRect>& parts) {
    std::int64_t total = 0;
    for (const TPixelRect& p : parts) total += p.Area();
    return total;
  };
  EXPECT_EQ(area(RectDifference(from, {2, 3, 4, 5})), 100 - 20);
  // The cut reaches past the corner, so only its 5 x 5 overlap may be taken off.
  EXPECT_EQ(area(RectDifference(from, {5, 5, 10, 10})), 100 - 25);
  // A cut that misses the rectangle gives it back as a single piece.
  EXPECT_EQ(RectDifference(from, {20, 20, 2, 2}), std::vector<TPixelRect>{from});
  EXPECT_TRUE(RectDifference(from, {-1, -1, 12, 12}).empty());
  EXPECT_TRUE(RectDifference({}, from).empty());
}

// However the region moves, its counts are those of counting it afresh.
TEST(RegionCounter, FollowsARegionAsItMovesAndResizes) {
  const RandomRaster random(300, 200, 11);
  TRegionCounter counter(random.raster);
  // Until a region is set, the counts are those of the whole raster.
  EXPECT_EQ(Diff(counter.Counts(), CountPixels(random.raster, WholeRaster(random.raster))), "");
  // The order matters, as each step starts from the region before it: growing, shifting by two,
  // shrinking, jumping clear of the old region, taking in everything, and crossing the edges. An
  // empty region comes near the end, followed by one that has to grow from nothing.
  const TPixelRect steps[] = {{10, 10, 1, 1},     {10, 10, 40, 30},   {10, 10, 44, 31},  {12, 8, 44, 31},
                              {12, 8, 20, 20},    {250, 150, 80, 80}, {0, 0, 300, 200},  {5, 5, 290, 190},
                              {-20, -20, 30, 30}, {100, 100, 0, 0},   {100, 100, 50, 3}, {101, 99, 52, 4}};
  for (const TPixelRect& step : steps) {
    counter.SetRegion(step);
    // A region of zero size still counts as set and gives zero counts, unlike a cleared one, which
    // goes back to the whole picture.
    ASSERT_TRUE(counter.Region().has_value());
    // The counter keeps the clipped region: {250, 150, 80, 80} is held as 50 x 50 within the 300 x
    // 200 raster.
    EXPECT_EQ(*counter.Region(), step.Intersected(WholeRaster(random.raster)));
    EXPECT_EQ(Diff(counter.Counts(), CountPixels(random.raster, step)), "")
        << step.left << "," << step.top << " " << step.width << "x" << step.height;
  }
  counter.ClearRegion();
  EXPECT_FALSE(counter.Region().has_value());
  EXPECT_EQ(Diff(counter.Counts(), counter.WholeCounts()), "");
}

// A graphic without content still gives a usable raster of size 0 that can be counted. The
// rasterizer passed in fails the test if the empty metafile is rendered.
TEST(PictureRaster, AnEmptyGraphicHasNoPixels) {
  const TPictureRaster bitmap = TPictureRaster::FromGraphic(picture::TBitmap(), NoMetafiles());
  EXPECT_EQ(bitmap.Width(), 0);
  EXPECT_EQ(Diff(CountPixels(bitmap.Raster(), WholeRaster(bitmap.Raster())), TPixelCounts{}), "");
  const TPictureRaster metafile = TPictureRaster::FromGraphic(picture::TMetafile(), NoMetafiles());
  EXPECT_EQ(metafile.Height(), 0);
}

}  // namespace

}  // namespace rgbhist::histogram
