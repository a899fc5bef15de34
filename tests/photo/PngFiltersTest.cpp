// PNG's row filters undone: every filter type, on pixels of every width a
// PNG can have, gives back the row that was filtered.

#include <gtest/gtest.h>

#include "photo/PngFilters.h"

#include <vector>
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

// Rows undone together give what one after the other gives, for every
// run of filter types: runs of Paeth rows take roads of their own, and the
// others leave the rows after the first to the next call.
TEST(PngFilters, RowsTogetherEqualRowsInTurn) {
  const std::vector<Bytes> runs = {{4, 4, 4, 4}, {4, 4, 4, 1}, {4, 4, 0, 4}, {4, 3, 4, 4}, {1, 4, 4, 4},
                                   {4, 4, 4},    {4, 4},       {4},          {2, 4},       {0, 1, 2, 3}};
  for (const std::size_t bpp : {1, 3, 4, 6}) {
    for (const std::size_t pixels : {1, 2, 3, 4, 5, 17}) {
      const std::size_t length = bpp * pixels;
      for (const Bytes& filters : runs) {
        const Bytes prior = RandomBytes(length, static_cast<std::uint32_t>(bpp + pixels));
        std::vector<Bytes> rows;
        std::vector<Bytes> filtered;
        for (std::size_t j = 0; j < filters.size(); ++j) {
          rows.push_back(RandomBytes(length, static_cast<std::uint32_t>(100 * j + 7 * bpp + pixels)));
          filtered.push_back(FilterPngRow(filters[j], rows[j], j == 0 ? prior : rows[j - 1], bpp));
        }
        for (std::size_t first = 0; first < filters.size();) {
          std::vector<std::uint8_t*> pointers;
          for (std::size_t j = first; j < filters.size(); ++j) pointers.push_back(filtered[j].data());
          const std::size_t done = UnfilterRows(filters.data() + first, pointers.data(), pointers.size(),
                                                first == 0 ? prior.data() : filtered[first - 1].data(), length, bpp);
          ASSERT_GE(done, 1u);
          first += done;
        }
        for (std::size_t j = 0; j < filters.size(); ++j) {
          EXPECT_EQ(filtered[j], rows[j])
              << "row " << j << " of " << filters.size() << ", " << bpp << " bytes a pixel, " << pixels << " pixels";
        }
      }
    }
  }
  Bytes row(6);
  std::uint8_t* rows[2] = {row.data(), row.data()};
  const std::uint8_t bad[2] = {5, 4};
  EXPECT_EQ(UnfilterRows(bad, rows, 2, row.data(), 6, 3), 0u);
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
