// PNG's row filters undone: every filter type, on pixels of every width a
// PNG can have, gives back the row that was filtered.

#include <gtest/gtest.h>

#include "photo/PngFilters.h"
#include "support/PhotoBuilder.h"

namespace rgbhist::photo {

namespace {

Bytes RandomBytes(std::size_t count, std::uint32_t seed) {
  Bytes bytes;
  for (const auto v : Samples(count, 255, seed)) bytes.push_back(static_cast<std::uint8_t>(v));
  return bytes;
}

TEST(PngFilters, EveryFilterUndoesItself) {
  for (const std::size_t bpp : {1, 2, 3, 4, 6, 8}) {
    for (const std::size_t pixels : {1, 2, 5, 33}) {
      const std::size_t length = bpp * pixels;
      const Bytes prior = RandomBytes(length, static_cast<std::uint32_t>(bpp * 100 + pixels));
      const Bytes row = RandomBytes(length, static_cast<std::uint32_t>(bpp * 1000 + pixels));
      for (std::uint8_t filter = 0; filter <= 4; ++filter) {
        Bytes filtered = FilterPngRow(filter, row, prior, bpp);
        ASSERT_TRUE(UnfilterRow(filter, filtered.data(), prior.data(), length, bpp));
        EXPECT_EQ(filtered, row) << "filter " << int{filter} << ", " << bpp << " bytes a pixel, " << pixels
                                 << " pixels";
      }
    }
  }
}

// Sums that wrap past 255, and the Paeth predictor's ties, which go to the
// left byte, then to the one above.
TEST(PngFilters, ExtremeValuesAndTies) {
  for (const std::size_t bpp : {1, 3, 4}) {
    for (const int value : {0, 1, 127, 128, 254, 255}) {
      const Bytes prior(8 * bpp, static_cast<std::uint8_t>(value));
      Bytes row(8 * bpp, static_cast<std::uint8_t>(255 - value));
      for (std::size_t i = 0; i < row.size(); i += 2) row[i] = static_cast<std::uint8_t>(value);
      for (std::uint8_t filter = 1; filter <= 4; ++filter) {
        Bytes filtered = FilterPngRow(filter, row, prior, bpp);
        ASSERT_TRUE(UnfilterRow(filter, filtered.data(), prior.data(), row.size(), bpp));
        EXPECT_EQ(filtered, row) << "filter " << int{filter} << ", value " << value;
      }
    }
  }
}

// Two rows at once give what one after the other gives, for every pair of
// filter types; Paeth pairs take a road of their own, and the others leave
// the second row to the next call.
TEST(PngFilters, RowPairsEqualRowsInTurn) {
  for (const std::size_t bpp : {1, 3, 4, 6}) {
    for (const std::size_t pixels : {1, 2, 3, 17}) {
      const std::size_t length = bpp * pixels;
      const Bytes prior = RandomBytes(length, static_cast<std::uint32_t>(bpp + pixels));
      const Bytes first = RandomBytes(length, static_cast<std::uint32_t>(7 * bpp + pixels));
      const Bytes second = RandomBytes(length, static_cast<std::uint32_t>(11 * bpp + pixels));
      for (std::uint8_t f1 = 0; f1 <= 4; ++f1) {
        for (std::uint8_t f2 = 0; f2 <= 4; ++f2) {
          Bytes a = FilterPngRow(f1, first, prior, bpp);
          Bytes b = FilterPngRow(f2, second, first, bpp);
          const std::size_t done = UnfilterRows(f1, a.data(), prior.data(), f2, b.data(), length, bpp);
          ASSERT_GE(done, 1u);
          if (done == 1) {
            ASSERT_TRUE(UnfilterRow(f2, b.data(), a.data(), length, bpp));
          }
          EXPECT_EQ(a, first) << "filters " << int{f1} << ", " << int{f2} << "; " << bpp << " bytes a pixel, " << pixels
                              << " pixels";
          EXPECT_EQ(b, second) << "filters " << int{f1} << ", " << int{f2} << "; " << bpp << " bytes a pixel, "
                               << pixels << " pixels";
        }
      }
    }
  }
  Bytes row(6);
  EXPECT_EQ(UnfilterRows(5, row.data(), row.data(), 4, row.data(), 6, 3), 0u);
}

TEST(PngFilters, AnUnknownFilterIsRefusedAndLeavesTheRow) {
  const Bytes prior(12, 9);
  Bytes row = RandomBytes(12, 3);
  const Bytes before = row;
  EXPECT_FALSE(UnfilterRow(5, row.data(), prior.data(), row.size(), 3));
  EXPECT_FALSE(UnfilterRow(255, row.data(), prior.data(), row.size(), 3));
  EXPECT_EQ(row, before);
}

}  // namespace

}  // namespace rgbhist::photo
