/*
 * Lays channel totals out as a numpy array, one row of 256 per entry of histogram::kChannels, so
 * that table's order is the order of the rows. Single counts are first added to empty totals,
 * which leaves one copying path for both overloads.
 */
#include "python/CountArrays.h"

#include <algorithm>

#include "histogram/Channels.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

const histogram::TCountTotal& TotalOf(const histogram::TChannelTotals& totals, histogram::Channel channel) {
  switch (channel) {
    case histogram::Channel::Red:
      return totals.Red;
    case histogram::Channel::Green:
      return totals.Green;
    case histogram::Channel::Blue:
      break;
  }
  return totals.Blue;
}

}  // namespace

py::array_t<std::uint64_t> CountsArray(const histogram::TChannelTotals& totals) {
  py::array_t<std::uint64_t> array({histogram::kChannels.size(), std::size_t{256}});
  auto rows = array.mutable_unchecked<2>();
  for (std::size_t row = 0; row < histogram::kChannels.size(); ++row) {
    const histogram::TCountTotal& total = TotalOf(totals, histogram::kChannels[row].channel);
    // The new array is in C order, so a row is 256 adjacent elements; a longer total would run on
    // into the next row.
    std::copy(total.begin(), total.end(), rows.mutable_data(static_cast<py::ssize_t>(row), 0));
  }
  return array;
}

py::array_t<std::uint64_t> CountsArray(const histogram::TChannelCounts& counts) {
  histogram::TChannelTotals totals;
  totals.Add(counts);
  return CountsArray(totals);
}

}  // namespace rgbhist::python
