// The counting kernel's guard: counters are signed 32-bit, so no layout may
// hold more pixels than 2,147,483,647, and no more rows than it declares.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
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

// Rows of random bytes for a road's layout, wide enough for the unrolled
// loops and a tail, and the counts of those rows converted to 24 bits. Few
// rows make a small picture, whose direct colours count in tables of 256;
// many rows pass the limit, and count through the 65,536-entry table.
constexpr int kFewRows = 5;
constexpr int kManyRows = 900;
static_assert(std::int64_t{37} * kFewRows <= ChannelCounter::kSmallPicturePixels);
static_assert(std::int64_t{37} * kManyRows > ChannelCounter::kSmallPicturePixels);

struct RoadRows {
  RoadRows(const RoadCase& road, int rows) : height(rows), layout(Layout(kWidth, rows, road.bitCount)) {
    layout.masks = road.masks;
    std::mt19937 random(road.bitCount);
    if (layout.bitCount <= 8) {
      // Fewer entries than indices, so that some read as black.
      for (int i = 0; i < (1 << layout.bitCount) - 1; ++i) {
        layout.colorTable.push_back({static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                                     static_cast<std::uint8_t>(random()), 0});
      }
    }
    pixels.resize(layout.stride * height);
    for (auto& byte : pixels) byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> bgr(3 * kWidth);
    for (int y = 0; y < height; ++y) {
      dib::ConvertRowToBgr24(layout, Row(y), bgr.data());
      for (int x = 0; x < kWidth; ++x) {
        ++expected.Blue[bgr[3 * x]];
        ++expected.Green[bgr[3 * x + 1]];
        ++expected.Red[bgr[3 * x + 2]];
      }
    }
  }
  const std::uint8_t* Row(int y) const { return pixels.data() + layout.stride * static_cast<std::size_t>(y); }
  void AddTo(ChannelCounter& counter) const {
    for (int y = 0; y < height; ++y) counter.AddRow(Row(y));
  }

  static constexpr int kWidth = 37;
  int height;
  dib::DibLayout layout;
  std::vector<std::uint8_t> pixels;
  TChannelCounts expected;
};

const RoadCase kRoads[] = {RoadCase{"Bgr24", 24, std::nullopt},
                           RoadCase{"Bgrx32", 32, std::nullopt},
                           RoadCase{"Bgrx32PlainMasks", 32, dib::BitMasks{0xFF0000, 0xFF00, 0xFF, 0}},
                           RoadCase{"Rgb32Masks", 32, dib::BitMasks{0xFF, 0xFF00, 0xFF0000, 0}},
                           RoadCase{"Rgb555", 16, std::nullopt},
                           RoadCase{"Rgb565", 16, dib::BitMasks{0xF800, 0x07E0, 0x001F, 0}},
                           RoadCase{"Palette8", 8, std::nullopt},
                           RoadCase{"Palette4", 4, std::nullopt},
                           RoadCase{"Palette2", 2, std::nullopt},
                           RoadCase{"Palette1", 1, std::nullopt}};

class CounterRoads : public testing::TestWithParam<RoadCase> {};

// Every road's counts are those of the rows converted to 24 bits.
TEST_P(CounterRoads, AgreeWithTheRowConversion) {
  for (const int height : {kFewRows, kManyRows}) {
    SCOPED_TRACE(std::to_string(height) + " rows");
    const RoadRows rows(GetParam(), height);
    ChannelCounter counter(rows.layout);
    rows.AddTo(counter);
    EXPECT_EQ(CountsDiff(counter.Result(), rows.expected), "");
    // A result starts the counter again from zero.
    rows.AddTo(counter);
    EXPECT_EQ(CountsDiff(counter.Result(), rows.expected), "");
  }
}

// Counters share their tables with the counters that come after them, on
// any road: a table goes back zeroed whether its count was finished or left
// without its result (a file that failed half way).
TEST_P(CounterRoads, LeaveTheirTablesZeroedForAnyRoad) {
  const RoadRows before(GetParam(), kManyRows);
  for (const bool finished : {true, false}) {
    for (const RoadCase& next : kRoads) {
      SCOPED_TRACE(std::string(finished ? "finished, then " : "left, then ") + next.name);
      {
        ChannelCounter counter(before.layout);
        before.AddTo(counter);
        if (finished) counter.Result();
      }
      const RoadRows after(next, kManyRows);
      ChannelCounter counter(after.layout);
      after.AddTo(counter);
      EXPECT_EQ(CountsDiff(counter.Result(), after.expected), "");
    }
  }
}

// Of a transparent picture only the pixels with alpha above 0 count, small
// or not, again after a result.
TEST(ChannelCounter, CountsOnlyPaintedPixels) {
  for (const int height : {kFewRows, kManyRows}) {
    SCOPED_TRACE(std::to_string(height) + " rows");
    const dib::DibLayout layout = Layout(37, height, 32);
    std::mt19937 random(3);
    std::vector<std::uint8_t> pixels(layout.stride * static_cast<std::size_t>(height));
    TChannelCounts expected;
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      for (std::size_t k = 0; k < 4; ++k) pixels[i + k] = static_cast<std::uint8_t>(random());
      if (random() % 3 == 0) pixels[i + 3] = 0;
      if (pixels[i + 3] == 0) continue;
      ++expected.Blue[pixels[i]];
      ++expected.Green[pixels[i + 1]];
      ++expected.Red[pixels[i + 2]];
    }
    ChannelCounter counter(layout, ChannelCounter::Pixels::kPainted);
    for (int round = 0; round < 2; ++round) {
      for (int y = 0; y < height; ++y) counter.AddRow(pixels.data() + layout.stride * static_cast<std::size_t>(y));
      EXPECT_EQ(CountsDiff(counter.Result(), expected), "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CounterRoads, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<RoadCase>& param) { return std::string(param.param.name); });

}  // namespace

}  // namespace rgbhist::histogram
