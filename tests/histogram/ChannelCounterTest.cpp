// The counting kernel's guard: counters are signed 32-bit, so no layout may
// hold more pixels than 2,147,483,647, and no more rows than it declares.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "base/GraphicsErrors.h"
#include "dib/PixelConversion.h"
#include "histogram/ChannelCounter.h"
#include "histogram/CountsDiff.h"

namespace rgbhist::histogram {

namespace {

dib::DibLayout Layout(int width, int height, int bitCount) {
  dib::DibLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitCount = bitCount;
  layout.stride = *dib::DibStride(width, bitCount);
  return layout;
}

struct SizeCase {
  int width;
  int height;
  int bitCount;
  bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.width << " x " << c.height << " at " << c.bitCount << " bits";
}

class CounterSizeGuard : public testing::TestWithParam<SizeCase> {};

TEST_P(CounterSizeGuard, RefusesLayoutsPastTheCounterRange) {
  const SizeCase& c = GetParam();
  const dib::DibLayout layout = Layout(c.width, c.height, c.bitCount);
  if (c.refused) {
    EXPECT_THROW(ChannelCounter{layout}, base::EInvalidGraphicOperation);
  } else {
    EXPECT_NO_THROW(ChannelCounter{layout});
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CounterSizeGuard,
                         testing::Values(SizeCase{2147483647, 1, 24, false}, SizeCase{1, 2147483647, 8, false},
                                         SizeCase{65536, 32767, 32, false}, SizeCase{65536, 32768, 24, true},
                                         SizeCase{46341, 46341, 8, true}, SizeCase{65535, 32769, 16, true}));

TEST(ChannelCounter, RefusesMoreRowsThanTheLayoutHas) {
  ChannelCounter counter(Layout(2, 1, 24));
  const std::vector<std::uint8_t> row = {1, 2, 3, 1, 2, 3, 0, 0};
  counter.AddRow(row.data());
  EXPECT_THROW(counter.AddRow(row.data()), base::EInvalidGraphicOperation);
  const TChannelCounts counts = counter.Result();
  EXPECT_EQ(counts.Blue[1], 2);
  EXPECT_EQ(counts.Green[2], 2);
  EXPECT_EQ(counts.Red[3], 2);
}

struct RoadCase {
  const char* name;
  int bitCount;
  std::optional<dib::BitMasks> masks;
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class CounterRoads : public testing::TestWithParam<RoadCase> {};

// Rows of random bytes, wide enough for the unrolled loops and a tail, on
// every road: the counts must be those of the rows converted to 24 bits.
TEST_P(CounterRoads, AgreeWithTheRowConversion) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 5;
  dib::DibLayout layout = Layout(kWidth, kHeight, GetParam().bitCount);
  layout.masks = GetParam().masks;
  std::mt19937 random(GetParam().bitCount);
  if (layout.bitCount <= 8) {
    // Fewer entries than indices, so that some read as black.
    for (int i = 0; i < (1 << layout.bitCount) - 1; ++i) {
      layout.colorTable.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                   static_cast<std::uint8_t>(random()), 0});
    }
  }
  std::vector<std::uint8_t> pixels(layout.stride * kHeight);
  for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());

  ChannelCounter counter(layout);
  TChannelCounts expected;
  std::vector<std::uint8_t> bgr(3 * kWidth);
  for (int y = 0; y < kHeight; ++y) {
    const std::uint8_t* row = pixels.data() + layout.stride * static_cast<std::size_t>(y);
    counter.AddRow(row);
    dib::ConvertRowToBgr24(layout, row, bgr.data());
    for (int x = 0; x < kWidth; ++x) {
      ++expected.Blue[bgr[3 * x]];
      ++expected.Green[bgr[3 * x + 1]];
      ++expected.Red[bgr[3 * x + 2]];
    }
  }
  EXPECT_EQ(CountsDiff(counter.Result(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Layouts, CounterRoads,
                         testing::Values(RoadCase{"Bgr24", 24, std::nullopt}, RoadCase{"Bgrx32", 32, std::nullopt},
                                         RoadCase{"Bgrx32PlainMasks", 32, dib::BitMasks{0xFF0000, 0xFF00, 0xFF, 0}},
                                         RoadCase{"Rgb32Masks", 32, dib::BitMasks{0xFF, 0xFF00, 0xFF0000, 0}},
                                         RoadCase{"Rgb555", 16, std::nullopt},
                                         RoadCase{"Rgb565", 16, dib::BitMasks{0xF800, 0x07E0, 0x001F, 0}},
                                         RoadCase{"Palette8", 8, std::nullopt}, RoadCase{"Palette4", 4, std::nullopt},
                                         RoadCase{"Palette2", 2, std::nullopt}, RoadCase{"Palette1", 1, std::nullopt}),
                         [](const testing::TestParamInfo<RoadCase>& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace rgbhist::histogram
