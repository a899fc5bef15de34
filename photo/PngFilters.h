#pragma once

#include <cstddef>
#include <cstdint>

namespace rgbhist::photo {

// PNG's five row filters undone in place. `row` holds `length` bytes of
// filtered samples (without the filter type byte), `prior` the row above
// as already unfiltered (zeros above the first row), and `bytesPerPixel`
// is 1 to 8. False, with the row unchanged, for a filter type past 4.
bool UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
                 std::size_t bytesPerPixel);

// The filters of the first of `count` rows undone as UnfilterRow undoes
// them, and of the rows below it too where they go faster together: runs
// of Paeth rows of three or four bytes a pixel, four or two at a time.
// `rows` are the rows in order, each the row below the one before, and
// `filters` their filter types. Returns how many rows it undid, from the
// first: 4, 2, 1, or 0 for a filter type past 4 in the first.
std::size_t UnfilterRows(const std::uint8_t* filters, std::uint8_t* const rows[], std::size_t count,
                         const std::uint8_t* prior, std::size_t length, std::size_t bytesPerPixel);

}  // namespace rgbhist::photo
