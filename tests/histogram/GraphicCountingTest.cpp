// What a histogram run counts of each kind of graphic: the pixels the image
// box shows, at the graphic's own size, and nothing the graphic leaves
// transparent.

#include "histogram/GraphicCounting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "histogram/CountChannels.h"
#include "histogram/CountsDiff.h"
#include "histogram/NoMetafiles.h"
#include "picture/Icon.h"
#include "picture/Metafile.h"
#include "picture/MetafileRasterizer.h"
#include "picture/Picture.h"
#include "support/DibBuilder.h"
#include "support/GraphicsTestSupport.h"
#include "support/MetafileTestBuilder.h"

namespace rgbhist::histogram {

namespace {

// Fields are in stored byte order, so an initialiser such as {200, 100, 50} names blue first.
struct Bgr {
  std::uint8_t blue;
  std::uint8_t green;
  std::uint8_t red;
};

// The counts of exactly these pixels.
TChannelCounts Tally(const std::vector<Bgr>& pixels) {
  // Counting starts from the default-constructed tables, which must therefore be all zeros.
  TChannelCounts counts;
  for (const Bgr& p : pixels) {
    ++counts.Blue[p.blue];
    ++counts.Green[p.green];
    ++counts.Red[p.red];
  }
  return counts;
}

// Four bytes per pixel already make each row a multiple of four, so the pixel bytes need no row
// padding.
DibFixture Bgrx32(int width, int height, Bytes pixels) {
  DibFixture layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = 32;
  layout.pixels = std::move(pixels);
  return layout;
}

struct IconCase {
  const char* name;
  Bytes file;
  std::vector<Bgr> painted;  // what the shown image paints
  int width;
  int height;
};

// Names the case in a failure message in place of a dump of its bytes.
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

std::vector<IconCase> IconCases() {
  std::vector<IconCase> cases;
  {
    // 24 bits with an AND mask, rows stored bottom-up: the bottom row's
    // right pixel and the top row's left pixel are masked out.
    DibFixture color;
    color.width = 2;
    color.height = 2;
    color.pixels = PaddedRows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    // One bit per pixel, the leftmost in the high bit, each row padded to four bytes. 0x40 masks
    // the second pixel of the bottom row, {4, 5, 6}, and 0x80 the first of the top row, {7, 8, 9}.
    const Bytes mask = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    cases.push_back({"AndMask", IconFile({{2, 2, IconDib(color, mask)}}), {{1, 2, 3}, {10, 11, 12}}, 2, 2});
  }
  {
    // Alpha 0 is not painted; any other alpha is, its colour as stored
    // rather than premultiplied. The AND mask is ignored.
    const DibFixture color = Bgrx32(3, 1, {9, 8, 7, 0, 200, 100, 50, 1, 3, 2, 1, 255});
    cases.push_back(
        {"Alpha32", IconFile({{3, 1, IconDib(color, {0xE0, 0, 0, 0})}}), {{200, 100, 50}, {3, 2, 1}}, 3, 1});
  }
  {
    // PNG stores red first while the expected pixels are blue first, so 40, 50, 60 is awaited as
    // {60, 50, 40}. Alpha 128 must leave that colour unscaled.
    const Bytes rgba = {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 1, 1, 1, 0};
    cases.push_back({"Png", IconFile({{2, 2, MakePng(2, 2, rgba)}}), {{60, 50, 40}, {90, 80, 70}}, 2, 2});
  }
  {
    // The 32 x 32 image is the one shown; the 16 x 16 one counts for nothing.
    Bytes small(16 * 16 * 4);
    // Opaque red throughout. The large image has no red, so counting this one by mistake would
    // show up in Red[255].
    for (std::size_t i = 0; i < small.size(); i += 4) std::memcpy(&small[i], "\x00\x00\xFF\xFF", 4);
    Bytes large(32 * 32 * 4, 0);
    std::vector<Bgr> painted;
    for (int i = 0; i < 32 * 32; ++i) {
      if (i % 3 == 0) continue;  // left transparent
      // The index wraps at 256, so pixels 1 and 257 both add to Blue[1]. Row order does not matter
      // here, because the tally ignores positions.
      const auto v = static_cast<std::uint8_t>(i);
      large[4 * static_cast<std::size_t>(i)] = v;
      large[4 * static_cast<std::size_t>(i) + 3] = 255;
      painted.push_back({v, 0, 0});
    }
    cases.push_back(
        {"ShownImageOfADirectory",
         IconFile({{16, 16, IconDib(Bgrx32(16, 16, small), {})}, {32, 32, IconDib(Bgrx32(32, 32, large), {})}}),
         painted, 32, 32});
  }
  return cases;
}

class IconCounting : public testing::TestWithParam<IconCase> {};

TEST_P(IconCounting, CountsThePixelsTheShownImagePaints) {
  const picture::TIcon icon = LoadIcon(GetParam().file);
  // An icon must be counted without the rasterizer; the one passed here fails the test if it is
  // called.
  const RasterCounts counted = CountGraphic(icon, NoMetafiles());
  EXPECT_EQ(CountsDiff(counted.counts, Tally(GetParam().painted)), "");
  EXPECT_EQ(counted.width, GetParam().width);
  EXPECT_EQ(counted.height, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Icons, IconCounting, testing::ValuesIn(IconCases()),
                         [](const testing::TestParamInfo<IconCase>& param) { return std::string(param.param.name); });

// Paints a 2 x 3 block and one half-transparent pixel, and remembers what it
// was asked for.
class BlockRasterizer : public picture::MetafileRasterizer {
 public:
  // The block is columns 2 and 3 of rows 1 to 3, six pixels of blue 10, green 20, red 30. The size
  // asked for must be at least 4 x 4 for it to fit. Nothing else is written, so the expected
  // counts hold only if the buffer arrives with alpha 0 everywhere.
  void Render(const picture::TMetafile&, int width, int height, std::span<std::uint8_t> bgra) const override {
    ++calls;
    askedWidth = width;
    askedHeight = height;
    EXPECT_EQ(bgra.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 1; y < 4; ++y) {
      for (int x = 2; x < 4; ++x)
        std::memcpy(&bgra[4 * static_cast<std::size_t>(y * width + x)], "\x0A\x14\x1E\xFF", 4);
    }
    // The last pixel of the buffer has alpha 0x40, and the test expects its colour counted as
    // stored, neither scaled by alpha nor left out. It also shows that counting reaches the end of
    // the buffer.
    std::memcpy(&bgra[bgra.size() - 4], "\x01\x02\x03\x40", 4);
  }
  // Mutable because Render is const yet has to record what it was asked for.
  mutable int calls = 0;
  mutable int askedWidth = 0;
  mutable int askedHeight = 0;
};

// Sizes are in hundredths of a millimetre: 2540 is one inch, which comes to 96 pixels at 96 dpi.
picture::TMetafile MetafileOfSize(std::int32_t hundredthsOfMmWide, std::int32_t hundredthsOfMmHigh) {
  picture::TMetafile metafile;
  metafile.LoadFromMemory(mftest::EmfBuilder(hundredthsOfMmWide, hundredthsOfMmHigh).Build());
  return metafile;
}

TEST(MetafileCounting, CountsWhatTheRasterPaintsAtTheMetafilesOwnSize) {
  const picture::TMetafile metafile = MetafileOfSize(2540, 1270);  // 96 x 48 pixels
  ASSERT_EQ(metafile.Width(), 96);
  ASSERT_EQ(metafile.Height(), 48);
  const BlockRasterizer rasterizer;
  const RasterCounts counted = CountGraphic(metafile, rasterizer);
  EXPECT_EQ(rasterizer.calls, 1);
  EXPECT_EQ(rasterizer.askedWidth, 96);
  EXPECT_EQ(rasterizer.askedHeight, 48);
  EXPECT_EQ(counted.width, 96);
  EXPECT_EQ(counted.height, 48);
  // Only seven of the 96 x 48 pixels may be counted: the block of six and the single one in the
  // last corner.
  std::vector<Bgr> painted(6, Bgr{10, 20, 30});
  painted.push_back({1, 2, 3});
  EXPECT_EQ(CountsDiff(counted.counts, Tally(painted)), "");
}

TEST(MetafileCounting, AnEmptyMetafileIsNotRendered) {
  const BlockRasterizer rasterizer;
  EXPECT_EQ(CountsDiff(CountGraphic(picture::TMetafile(), rasterizer).counts, TChannelCounts{}), "");
  // The zero counts alone would not prove this, since a render could also have painted nothing.
  EXPECT_EQ(rasterizer.calls, 0);
}

struct RasterSizeCase {
  int width;
  int height;
  RasterSize expected;
};

// The cap is on the area, 4096 * 4096 = 16777216 pixels. For 100000 x 50000 the factor is the root
// of 16777216 / 5e9, about 0.05793, giving 5792.6 x 2896.3, and both sides are rounded down. For
// 2147483647 x 1 the same factor would take the height to 0, so it stays at 1 and the width takes
// the whole cap.
TEST(MetafileRasterSize, KeepsSmallSizesAndScalesLargeOnesToTheCap) {
  const RasterSizeCase cases[] = {
      {329, 241, {329, 241}},
      {4096, 4096, {4096, 4096}},      // exactly the cap
      {0, 50, {0, 0}},                 // nothing to paint
      {8192, 8192, {4096, 4096}},      // halved on both sides
      {100000, 50000, {5792, 2896}},   // proportions kept
      {2147483647, 1, {16777216, 1}},  // one row: the cap's width
      {1, 2147483647, {1, 16777216}},
      {2147483647, 2147483647, {4096, 4096}},
  };
  for (const RasterSizeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const RasterSize size = MetafileRasterSize(c.width, c.height);
    EXPECT_EQ(size.width, c.expected.width);
    EXPECT_EQ(size.height, c.expected.height);
    // Multiplied in 64 bits, so that a size left unscaled by mistake fails the comparison and does
    // not overflow.
    EXPECT_LE(std::int64_t{size.width} * size.height, kMaxMetafileRasterPixels);
  }
}

struct KindCase {
  const char* name;
  // A function pointer keeps the case copyable, as test parameters must be, while each test still
  // gets a graphic of its own to hand to the picture.
  std::unique_ptr<picture::TGraphic> (*make)();
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class CountingLeavesThePicture : public testing::TestWithParam<KindCase> {};

// Counting reads the picture: the same graphic stays, unchanged, nobody is
// told of a change, and a second run gives the same tables.
TEST_P(CountingLeavesThePicture, AsItWas) {
  picture::TPicture picture;
  picture.SetGraphic(GetParam().make());
  const picture::TGraphic* graphic = picture.Graphic();
  int notifications = 0;
  // Registered after SetGraphic, so that putting the graphic in cannot be taken for a change made
  // by counting.
  picture.SetOnChange([&notifications] { ++notifications; });
  const BlockRasterizer rasterizer;

  const TChannelCounts first = CountChannels(picture, rasterizer);
  const TChannelCounts second = CountChannels(picture, rasterizer);

  EXPECT_EQ(CountsDiff(second, first), "");
  // Compares addresses: an equal graphic put in place of the first would fail too.
  EXPECT_EQ(picture.Graphic(), graphic);
  EXPECT_EQ(notifications, 0);
  // The case without a graphic yields a null pointer, which must not be dereferenced.
  if (graphic != nullptr) {
    EXPECT_FALSE(graphic->Empty());
  }
}

// The lambdas that make the graphics capture nothing, which is what lets them convert to the
// function pointer in KindCase.
INSTANTIATE_TEST_SUITE_P(Kinds, CountingLeavesThePicture,
                         testing::Values(KindCase{"NoGraphic", [] { return std::unique_ptr<picture::TGraphic>(); }},
                                         KindCase{"Icon",
                                                  [] {
                                                    const Bytes rgba = {1, 2, 3, 255};
                                                    return std::unique_ptr<picture::TGraphic>(
                                                        std::make_unique<picture::TIcon>(
                                                            LoadIcon(IconFile({{1, 1, MakePng(1, 1, rgba)}}))));
                                                  }},
                                         KindCase{"Metafile",
                                                  [] {
                                                    return std::unique_ptr<picture::TGraphic>(
                                                        std::make_unique<picture::TMetafile>(MetafileOfSize(254, 254)));
                                                  }}),
                         [](const testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

// A picture that was never given a graphic gives empty tables, and the rasterizer stays unused.
TEST(CountChannels, NoGraphicCountsZeros) {
  EXPECT_EQ(CountsDiff(CountChannels(picture::TPicture(), NoMetafiles()), TChannelCounts{}), "");
}

}  // namespace

}  // namespace rgbhist::histogram
