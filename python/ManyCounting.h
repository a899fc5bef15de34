#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <pybind11/pybind11.h>

#include "histogram/StreamCounting.h"
#include "python/Failures.h"

namespace rgbhist::python {

// The threads to count on: `jobs`, or with none the processors this process
// may use, as rgbhist's -j takes them.
std::size_t JobCount(std::optional<long> jobs);

// What counting one file gave.
using Outcome = std::variant<histogram::RasterCounts, Failure>;

// Pulls paths from an iterable a chunk at a time, with the GIL held; each
// chunk is counted with it released. Chunks start small, so that the first
// results come soon, and grow while they are quick to count.
class PathChunks {
 public:
  PathChunks(const pybind11::iterable& paths, std::size_t jobs);

  struct Chunk {
    std::vector<pybind11::object> paths;  // as given
    std::vector<std::string> names;       // the same, in the file system's encoding
  };
  // The next chunk, empty once the paths are all taken.
  Chunk Next();
  // Counts every name of the chunk on the threads, without the GIL, and
  // hands each outcome in order to `consume` on this thread.
  void Count(const Chunk& chunk, const std::function<void(std::size_t, Outcome&)>& consume);

 private:
  pybind11::iterator paths_;
  std::size_t jobs_;
  std::size_t size_;
};

// rgbhist.count_many's iterator: a Result(path, counts, error) for each path,
// in the order given.
class CountIterator {
 public:
  CountIterator(const pybind11::iterable& paths, std::size_t jobs) : chunks_(paths, jobs) {}
  pybind11::object Next();

 private:
  PathChunks chunks_;
  std::deque<pybind11::object> ready_;
  // Counting a chunk lets go of the GIL: another thread's next() must wait
  // its turn rather than share the chunk.
  bool running_ = false;
};

// rgbhist.total: Total(counts, counted, failed).
pybind11::object CountTotal(const pybind11::iterable& paths, std::size_t jobs);

// The named tuples the two give, made once as the module starts.
void RegisterResultTypes(pybind11::module_& module);

}  // namespace rgbhist::python
