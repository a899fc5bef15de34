#include "python/CountArrays.h"

#include <algorithm>

#include "histogram/Channels.h"

namespace py = pybind11;

namespace {

const TCountTotal& TotalOf(const TChannelTotals& totals, Channel channel) {
  switch (channel) {
    case Channel::Red:
      return totals.Red;
    case Channel::Green:
      return totals.Green;
    case Channel::Blue:
      break;
  }
  return totals.Blue;
}

}  // namespace

py::array_t<std::uint64_t> CountsArray(const TChannelTotals& totals) {
  py::array_t<std::uint64_t> array({kChannels.size(), std::size_t{256}});
  auto rows = array.mutable_unchecked<2>();
  for (std::size_t row = 0; row < kChannels.size(); ++row) {
    const TCountTotal& total = TotalOf(totals, kChannels[row].channel);
    std::copy(total.begin(), total.end(), rows.mutable_data(static_cast<py::ssize_t>(row), 0));
  }
  return array;
}

py::array_t<std::uint64_t> CountsArray(const TChannelCounts& counts) {
  TChannelTotals totals;
  totals.Add(counts);
  return CountsArray(totals);
}
