#include "python/SourceCounting.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Exception.h"
#include "cli/CountInput.h"
#include "python/CountArrays.h"
#include "python/ModuleRasterizer.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

// What failures call data that has no name of its own.
constexpr const char* kData = "Data";

// A contiguous view of bytes-like data, released when it goes.
class ByteView {
 public:
  explicit ByteView(py::handle data) {
    if (PyObject_GetBuffer(data.ptr(), &view_, PyBUF_SIMPLE) != 0) throw py::error_already_set();
  }
  ~ByteView() { PyBuffer_Release(&view_); }
  ByteView(const ByteView&) = delete;
  ByteView& operator=(const ByteView&) = delete;

  const char* Data() const { return static_cast<const char*>(view_.buf); }
  std::size_t Size() const { return static_cast<std::size_t>(view_.len); }

 private:
  Py_buffer view_{};
};

class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("rgbhist-data", MFD_CLOEXEC)) {
    if (fd_ < 0) throw base::EOutOfMemory();
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int Get() const { return fd_; }

  void Write(const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const ssize_t put = ::write(fd_, data + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) throw base::EOutOfMemory();
      done += static_cast<std::size_t>(put);
    }
  }

 private:
  int fd_;
};

// Data in memory goes the way standard input goes: into a memory file,
// counted as standard input is, by its first bytes.
py::array_t<std::uint64_t> CountData(py::handle data, const std::string& what) {
  const ByteView view(data);
  histogram::RasterCounts counts;
  {
    const py::gil_scoped_release unlocked;
    MemoryFile file;
    file.Write(view.Data(), view.Size());
    counts = cli::CountOpenFile(file.Get(), what);
  }
  return CountsArray(counts.counts);
}

bool IsRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// The descriptor of a file object that has one, or -1.
int DescriptorOf(const py::object& file) {
  try {
    return file.attr("fileno")().cast<int>();
  } catch (py::error_already_set& e) {
    // No descriptor (io.BytesIO says so with an OSError); a closed file's
    // ValueError goes to the caller.
    if (e.matches(PyExc_AttributeError) || e.matches(PyExc_OSError)) return -1;
    throw;
  }
}

// A file object is counted from its start, as Pillow reads one: a regular
// file in place through its descriptor, anything else as the bytes read()
// gives.
py::array_t<std::uint64_t> CountFileObject(const py::object& file) {
  std::string what = kData;
  if (py::hasattr(file, "name") && py::isinstance<py::str>(file.attr("name")))
    what = file.attr("name").cast<std::string>();
  const int fd = DescriptorOf(file);
  if (fd >= 0 && IsRegularFile(fd)) {
    histogram::RasterCounts counts;
    {
      const py::gil_scoped_release unlocked;
      counts = cli::CountOpenFile(fd, what);
    }
    return CountsArray(counts.counts);
  }
  if (py::hasattr(file, "seekable") && file.attr("seekable")().cast<bool>()) file.attr("seek")(0);
  const py::object data = file.attr("read")();
  if (!PyObject_CheckBuffer(data.ptr())) throw py::type_error("read() gave " + std::string(py::str(data.get_type())));
  return CountData(data, what);
}

}  // namespace

std::optional<std::string> FileSystemName(py::handle source) {
  if (!PyUnicode_Check(source.ptr()) && !PyBytes_Check(source.ptr()) && !py::hasattr(source.get_type(), "__fspath__")) {
    return std::nullopt;
  }
  PyObject* encoded = nullptr;
  if (PyUnicode_FSConverter(source.ptr(), &encoded) == 0) throw py::error_already_set();
  const auto bytes = py::reinterpret_steal<py::bytes>(encoded);
  return std::string(bytes);
}

py::array_t<std::uint64_t> CountSource(const py::object& source) {
  if (const std::optional<std::string> name = FileSystemName(source)) {
    histogram::RasterCounts counts;
    {
      const py::gil_scoped_release unlocked;
      counts = cli::CountNamedFile(*name, ModuleRasterizer());
    }
    return CountsArray(counts.counts);
  }
  if (PyObject_CheckBuffer(source.ptr())) return CountData(source, kData);
  if (py::hasattr(source, "read")) return CountFileObject(source);
  throw py::type_error("count() takes a path, bytes-like data or a binary file object, not " +
                       std::string(py::str(source.get_type().attr("__name__"))));
}

}  // namespace rgbhist::python
