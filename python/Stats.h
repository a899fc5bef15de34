#pragma once

#include <pybind11/pybind11.h>

namespace rgbhist::python {

// rgbhist.stats: the fields of rgbhist --stats for counts of shape (3, 256),
// a dict per channel keyed by its name, or for one channel's 256 counts.
pybind11::dict StatsOf(const pybind11::object& counts);

}  // namespace rgbhist::python
