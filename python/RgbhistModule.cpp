// The Python module rgbhist._rgbhist, which the package rgbhist exports:
// rgbhist's counting for numpy, without a process per file.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "python/ArrayCounting.h"
#include "python/CountArrays.h"
#include "python/Failures.h"
#include "python/ManyCounting.h"
#include "python/SourceCounting.h"
#include "python/Stats.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

// Checks the buffer's element type and shape, then describes it to CountPixelArray as a start
// pointer, three sizes and three steps, so no pixel is copied. The view in info is held until the
// function returns, which keeps the pixel memory in place while the GIL is released.
py::array_t<std::uint64_t> CountArray(const py::buffer& pixels) {
  const py::buffer_info info = pixels.request();
  // Only unsigned bytes pass: an int8 array has items of one byte too, but its format is "b" and
  // not "B", so it is refused.
  if (info.format != py::format_descriptor<std::uint8_t>::format() || info.itemsize != 1) {
    // A numpy array is named by its dtype, such as float32; any other exporter has only the
    // buffer's format code, such as "f".
    const std::string dtype = py::hasattr(pixels, "dtype") ? std::string(py::str(pixels.attr("dtype"))) : info.format;
    throw py::type_error("count_array() takes an array of uint8, not " + dtype);
  }
  // The number of dimensions is tested first, since shape[2] exists only with three of them. A
  // grey picture of shape (H, W) ends here.
  if (info.ndim != 3 || (info.shape[2] != 3 && info.shape[2] != 4)) {
    throw py::value_error("count_array() takes an array of shape (height, width, 3) or (height, width, 4), not " +
                          std::string(py::str(py::cast(info.shape))));
  }
  PixelArray array;
  array.data = static_cast<const std::uint8_t*>(info.ptr);
  array.height = static_cast<std::size_t>(info.shape[0]);
  array.width = static_cast<std::size_t>(info.shape[1]);
  array.channels = static_cast<std::size_t>(info.shape[2]);
  // Buffer strides are in bytes and may be negative. A packed RGB picture 640 wide has 1920, 3 and
  // 1; flipped top to bottom, its row step is -1920 and the pointer is at the row that comes first
  // in the view.
  array.rowStep = info.strides[0];
  array.pixelStep = info.strides[1];
  array.channelStep = info.strides[2];
  histogram::TChannelTotals totals;
  {
    // Nothing in this block may touch a Python object. The block ends before CountsArray, which
    // builds one and so needs the GIL again.
    const py::gil_scoped_release unlocked;
    totals = CountPixelArray(array);
  }
  return CountsArray(totals);
}

}  // namespace

// The name given here must be the extension file's own, since Python finds the module's init
// function by it.
PYBIND11_MODULE(_rgbhist, m) {
  m.doc() = "rgbhist's counting of red, green and blue byte values, for numpy.";
  m.attr("__version__") = RGBHIST_VERSION;
  RegisterFailures(m);
  RegisterResultTypes(m);

  // CountSource tries a path first, then the buffer protocol, then read(). That order is what
  // makes a bytes object a name, although it has the buffer protocol too.
  m.def("count", &CountSource, py::arg("source"),
        R"(Count how many pixels carry each byte value in red, green and blue.

source is a path (str, bytes or os.PathLike), counted as rgbhist counts a
file: a PNG, JPEG, WebP, TIFF or GIF by its first bytes, else by its
extension (.bmp, .ico, .emf, .wmf, .png, .jpg...). Or it is the file's
content: any other object
with the buffer protocol (bytearray, memoryview, mmap, a numpy array of
bytes; a bytes object is a path, as in os.open and PIL.Image.open, so pass
memoryview(data)), or a binary file object, read from its start; content is
read as rgbhist reads standard input: a bitmap, PNG, JPEG, WebP, TIFF or GIF
told by its first bytes.

Returns a new numpy array of shape (3, 256) and dtype uint64: rows red,
green, blue; column v counts the pixels whose channel is v.
Raises rgbhist.OpenError (an OSError too) when the file cannot be opened,
rgbhist.Error with rgbhist's message when it cannot be counted.)");

  m.def("count_array", &CountArray, py::arg("pixels"),
        R"(Count a picture already in memory: a uint8 array of shape (H, W, 3), RGB,
or (H, W, 4), RGBA with alpha not counted, with any strides (views, slices,
flipped or transposed arrays), read in place without a copy. Any object
with the buffer protocol will do. Returns counts as count() does.)");

  // None for jobs arrives as an empty optional. JobCount runs when count_many is called, not when
  // the first result is asked for.
  m.def(
      "count_many",
      [](const py::iterable& paths, std::optional<long> jobs) { return CountIterator(paths, JobCount(jobs)); },
      py::arg("paths"), py::arg("jobs") = py::none(),
      R"(Count many files on `jobs` threads (default: the processors this process
may use), without holding the GIL.

paths is any iterable of paths, taken a chunk at a time as the counting
goes. Yields rgbhist.Result(path, counts, error) for each, in the order
given: counts as count() gives them and error None, or counts None and the
rgbhist.Error the file failed with. A failed file does not stop the rest.)");

  m.def(
      "total", [](const py::iterable& paths, std::optional<long> jobs) { return CountTotal(paths, JobCount(jobs)); },
      py::arg("paths"), py::arg("jobs") = py::none(),
      R"(Sum the counts of many files, counted as count_many counts them.

Returns rgbhist.Total(counts, counted, failed): the (3, 256) uint64 sum
over the files counted, the number counted, and the number that failed.)");

  // StatsOf takes any object and converts it itself, so a nested list of integers works as well as
  // an array.
  m.def("stats", &StatsOf, py::arg("counts"),
        R"(The summary rgbhist --stats gives, from counts of shape (3, 256), rows
red, green, blue (as count() and total() give them), or of one channel,
shape (256,). Returns a dict per channel, keyed "red", "green", "blue", of
the fields pixels, min, max, mean, median (the lower median), stddev (of
the population), at0 and at255; without pixels, min to stddev are None.
Mean and stddev are floats in full, not rounded as rgbhist prints them.)");

  // No constructor is bound, so Python code gets one only from count_many. __iter__ gives back the
  // same object: a second loop goes on where the first stopped.
  py::class_<CountIterator>(m, "CountIterator", "The iterator count_many gives.")
      .def("__iter__", [](CountIterator& self) -> CountIterator& { return self; })
      .def("__next__", &CountIterator::Next);
}

}  // namespace rgbhist::python
