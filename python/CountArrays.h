#pragma once

#include <cstdint>

#include <pybind11/numpy.h>

#include "histogram/ChannelCounts.h"
#include "histogram/CountTotals.h"

namespace rgbhist::python {

// Counts as Python is given them: a new (3, 256) uint64 array the caller
// owns, rows red, green and blue.
pybind11::array_t<std::uint64_t> CountsArray(const histogram::TChannelTotals& totals);
pybind11::array_t<std::uint64_t> CountsArray(const histogram::TChannelCounts& counts);

}  // namespace rgbhist::python
