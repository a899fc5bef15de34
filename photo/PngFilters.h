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

// `first`'s filter undone as UnfilterRow undoes it, and `second`'s too, the
// row below, where the two go faster together (two Paeth rows of three or
// four bytes a pixel). Returns how many rows it undid: 2, 1, or 0 for a
// filter type past 4 in `first`.
std::size_t UnfilterRows(std::uint8_t firstFilter, std::uint8_t* first, const std::uint8_t* prior,
                         std::uint8_t secondFilter, std::uint8_t* second, std::size_t length,
                         std::size_t bytesPerPixel);

}  // namespace rgbhist::photo
