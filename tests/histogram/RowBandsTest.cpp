// The band machinery: bands that cover every row once, failures that come
// back, and counts in bands equal to those of one counter, whether the rows
// are in memory or read from a file by several threads.

#include "histogram/RowBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/GraphicsErrors.h"
#include "histogram/BmpFixtures.h"
#include "histogram/CountChannels.h"
#include "histogram/CountsDiff.h"
#include "histogram/NoMetafiles.h"
#include "histogram/StreamCounting.h"
#include "picture/Picture.h"
#include "support/TempDir.h"

namespace rgbhist::histogram {

namespace {

struct BandCase {
  int rows;
  BandPlan plan;
  int expectedBands;
};

class Bands : public testing::TestWithParam<BandCase> {};

// Bands are told apart by their first row; each thread's calls must not
// overlap, since they share the thread's state.
TEST_P(Bands, CoverEveryRowOnceInOrderAndEvenly) {
  const BandCase& c = GetParam();
  std::mutex lock;
  std::vector<std::pair<int, int>> seen;
  std::vector<std::atomic<bool>> busy(static_cast<std::size_t>(std::max(c.plan.threads, 1)));
  ForEachBand(c.rows, c.plan, [&](int thread, int firstRow, int rowCount) {
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, std::max(c.plan.threads, 1));
    EXPECT_FALSE(busy[static_cast<std::size_t>(thread)].exchange(true)) << "thread " << thread << " overlaps";
    {
      const std::lock_guard<std::mutex> hold(lock);
      seen.emplace_back(firstRow, rowCount);
    }
    busy[static_cast<std::size_t>(thread)] = false;
  });
  ASSERT_EQ(static_cast<int>(seen.size()), c.expectedBands);
  std::sort(seen.begin(), seen.end());
  int next = 0;
  for (const auto& [first, count] : seen) {
    EXPECT_EQ(first, next);
    EXPECT_GE(count, c.rows / c.expectedBands) << "band at " << first;
    EXPECT_LE(count, c.rows / c.expectedBands + 1) << "band at " << first;
    next = first + count;
  }
  EXPECT_EQ(next, c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cuts, Bands,
                         testing::Values(BandCase{0, {4, 4}, 0}, BandCase{1, {8, 8}, 1}, BandCase{5, {5, 5}, 5},
                                         BandCase{7, {3, 3}, 3}, BandCase{100, {1, 1}, 1}, BandCase{1000, {8, 8}, 8},
                                         BandCase{3, {0, 0}, 1}, BandCase{6000, {8, 64}, 64},
                                         BandCase{6000, {2, 500}, 500}, BandCase{10, {4, 100}, 10}));

// Every band runs, failed or not, and the first failed band's failure is
// the one that comes back, whichever thread ran it and whenever.
TEST(Bands, RethrowTheFirstFailureAfterAllBandsEnded) {
  std::atomic<int> ran{0};
  try {
    ForEachBand(80, {4, 8}, [&](int, int firstRow, int) {
      ++ran;
      if (firstRow == 50 || firstRow == 20) throw std::runtime_error("band at " + std::to_string(firstRow));
    });
    ADD_FAILURE() << "no failure came back";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "band at 20");
  }
  EXPECT_EQ(ran.load(), 8);
}

TEST(Bands, AreWorthAThreadOnlyFromTheirLeastSize) {
  for (const std::uint64_t bytes : {std::uint64_t{0}, 2 * kMinThreadBytes - 1}) {
    EXPECT_EQ(PlanBands(bytes).threads, 1);
    EXPECT_EQ(PlanBands(bytes).bands, 1);
  }
  const BandPlan two = PlanBands(2 * kMinThreadBytes);
  EXPECT_GE(two.threads, 1);
  EXPECT_LE(two.threads, 2);
  EXPECT_EQ(two.bands, static_cast<int>(2 * kMinThreadBytes / kBandBytes));
  const BandPlan huge = PlanBands(std::uint64_t{1} << 40);
  EXPECT_LE(huge.threads, CPU_SETSIZE);
  EXPECT_GE(huge.bands, huge.threads);
}

// Rows in memory of random bytes, in each layout the counter has a road for.
struct MemoryCase {
  const char* name;
  int bitCount;
  ChannelCounter::Pixels pixels;
  bool masks;
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class CountInBands : public testing::TestWithParam<MemoryCase> {};

TEST_P(CountInBands, EqualsOneCounterForAnyNumberOfBands) {
  const MemoryCase& c = GetParam();
  dib::DibLayout layout;
  layout.width = 37;
  layout.height = 301;
  layout.bitCount = c.bitCount;
  layout.stride = *dib::DibStride(layout.width, layout.bitCount);
  for (int i = 0; i < 16; ++i) {
    layout.colorTable.push_back(
        {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(200 - i), static_cast<std::uint8_t>(i * 11), 0});
  }
  if (c.masks) layout.masks = dib::BitMasks{0xF800, 0x07E0, 0x001F, 0};
  std::mt19937 random(7);
  std::vector<std::uint8_t> pixels(layout.stride * static_cast<std::size_t>(layout.height));
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random());
  auto row = [&](int y) { return pixels.data() + static_cast<std::size_t>(y) * layout.stride; };

  ChannelCounter whole(layout, c.pixels);
  for (int y = 0; y < layout.height; ++y) whole.AddRow(row(y));
  const TChannelCounts expected = whole.Result();
  for (const BandPlan plan : {BandPlan{1, 1}, BandPlan{2, 2}, BandPlan{3, 7}, BandPlan{8, 8}, BandPlan{4, 40}}) {
    SCOPED_TRACE(std::to_string(plan.threads) + " threads, " + std::to_string(plan.bands) + " bands");
    const TChannelCounts counted =
        CountRowsInBands(layout, c.pixels, plan, [&](ChannelCounter& counter, int firstRow, int rowCount) {
          for (int y = firstRow; y < firstRow + rowCount; ++y) counter.AddRow(row(y));
        });
    EXPECT_EQ(CountsDiff(counted, expected), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, CountInBands,
                         testing::Values(MemoryCase{"Bgr24", 24, ChannelCounter::Pixels::kAll, false},
                                         MemoryCase{"Bgrx32", 32, ChannelCounter::Pixels::kAll, false},
                                         MemoryCase{"Painted32", 32, ChannelCounter::Pixels::kPainted, false},
                                         MemoryCase{"Palette4", 4, ChannelCounter::Pixels::kAll, false},
                                         MemoryCase{"Rgb565", 16, ChannelCounter::Pixels::kAll, true}),
                         [](const testing::TestParamInfo<MemoryCase>& param) { return std::string(param.param.name); });

// A bitmap file large enough for several bands, read by several threads,
// counts as the window counts it loaded: stored either way up, and with its
// last row's padding missing from the file.
TEST(CountInBands, ALargeBitmapRasterCountsAsLoaded) {
  bmp_fixtures::BmpFixture layout;
  layout.width = 1499;  // 4497 bytes of pixels in a 4500-byte stride
  layout.height = 2000;
  std::mt19937 random(11);
  for (int y = 0; y < layout.height; ++y) {
    auto& row = layout.rows.emplace_back();
    for (int x = 0; x < layout.width; ++x) row.push_back(random() & 0xFFFFFF);
  }
  ASSERT_GE(std::uint64_t{4500} * 2000, 2 * kMinThreadBytes);
  TempDir dir;
  for (const bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    layout.topDown = topDown;
    std::vector<std::uint8_t> bytes = bmp_fixtures::BuildBmp(layout);
    const std::string whole = dir.Write("whole.bmp", bytes);
    picture::TPicture picture;
    picture.LoadFromFile(whole);
    const TChannelCounts loaded = CountChannels(picture, NoMetafiles());
    const RasterCounts streamed = CountFile(whole, NoMetafiles());
    EXPECT_EQ(streamed.width, layout.width);
    EXPECT_EQ(streamed.height, layout.height);
    EXPECT_EQ(CountsDiff(streamed.counts, loaded), "");

    bytes.resize(bytes.size() - 3);
    const std::string unpadded = dir.Write("unpadded.bmp", bytes);
    EXPECT_EQ(CountsDiff(CountFile(unpadded, NoMetafiles()).counts, loaded), "");
    bytes.resize(bytes.size() - 1);
    EXPECT_THROW(CountFile(dir.Write("cut.bmp", bytes), NoMetafiles()), base::EReadError);
  }
}

}  // namespace

}  // namespace rgbhist::histogram
