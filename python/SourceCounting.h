#pragma once

#include <optional>
#include <string>

#include <pybind11/numpy.h>

namespace rgbhist::python {

// A path as the os module takes one (str, bytes or os.PathLike), in the
// file system's encoding; none for any other object.
std::optional<std::string> FileSystemName(pybind11::handle source);

// rgbhist.count: a path, bytes-like data or a binary file object.
pybind11::array_t<std::uint64_t> CountSource(const pybind11::object& source);

}  // namespace rgbhist::python
