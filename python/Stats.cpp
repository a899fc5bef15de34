/*
 * Turns counts handed over from Python into summary figures. StatsOf has CountsOf make a packed
 * uint64 array of them, checks the shape, and copies each row of 256 into a table, from which
 * ChannelFields builds a dict.
 */
#include "python/Stats.h"

#include <pybind11/numpy.h>

#include "histogram/Channels.h"
#include "histogram/StatsFields.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

// An empty value becomes None; otherwise the type held decides between int and float, so whole
// counts stay exact even above 2^53.
py::dict ChannelFields(const histogram::TCountTotal& table) {
  const histogram::ChannelStats stats = histogram::ComputeStats(table);
  py::dict fields;
  for (const histogram::StatsField& field : histogram::kStatsFields) {
    const std::optional<histogram::StatsValue> value = field.value(stats);
    if (!value) {
      fields[field.name] = py::none();
    } else if (const auto* count = std::get_if<std::uint64_t>(&*value)) {
      fields[field.name] = py::int_(*count);
    } else {
      fields[field.name] = py::float_(std::get<double>(*value));
    }
  }
  return fields;
}

// Counts of any integer dtype, none below zero, as 64-bit unsigned ones.
py::array_t<std::uint64_t> CountsOf(const py::object& counts) {
  const auto array = py::array::ensure(counts);
  if (!array) throw py::error_already_set();
  const char kind = array.dtype().kind();
  // Floats and booleans are refused, and so is an empty list, which numpy makes a float64 array.
  if (kind != 'u' && kind != 'i') {
    throw py::type_error("stats() takes integer counts, not " + std::string(py::str(array.dtype())));
  }
  // The sign must be checked before the conversion below, which would turn -1 into 2^64 - 1.
  if (kind == 'i') {
    const auto signedCounts = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
    const std::int64_t* data = signedCounts.data();
    for (py::ssize_t i = 0; i < signedCounts.size(); ++i) {
      if (data[i] < 0) throw py::value_error("stats() takes counts of at least 0");
    }
  }
  // C order puts the rows one after another, as StatsOf's copying needs; a transposed array is
  // rearranged here.
  return py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>::ensure(array);
}

}  // namespace

py::dict StatsOf(const py::object& counts) {
  const py::array_t<std::uint64_t> array = CountsOf(counts);
  // Row 2 starts at element 512. Call this only once the shape is known to hold the row.
  auto table = [&](std::size_t row) {
    histogram::TCountTotal total{};
    std::copy_n(array.data() + row * total.size(), total.size(), total.begin());
    return total;
  };
  if (array.ndim() == 1 && array.shape(0) == 256) return ChannelFields(table(0));
  if (array.ndim() != 2 || array.shape(0) != static_cast<py::ssize_t>(histogram::kChannels.size()) ||
      array.shape(1) != 256) {
    throw py::value_error("stats() takes counts of shape (3, 256) or (256,)");
  }
  py::dict channels;
  for (std::size_t row = 0; row < histogram::kChannels.size(); ++row)
    channels[histogram::kChannels[row].name] = ChannelFields(table(row));
  return channels;
}

}  // namespace rgbhist::python
