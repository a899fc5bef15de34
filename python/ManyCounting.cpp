#include "python/ManyCounting.h"

#include <chrono>

#include "cli/CountInput.h"
#include "cli/OrderedJobs.h"
#include "histogram/CountTotals.h"
#include "python/CountArrays.h"
#include "python/ModuleRasterizer.h"
#include "python/SourceCounting.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

// Owned by the module, which lives until the interpreter ends.
PyObject* resultType = nullptr;
PyObject* totalType = nullptr;

// A chunk grows while it is counted in less than this, so that the threads'
// start and the wait for the slowest file are a small part of its time...
constexpr auto kQuickChunk = std::chrono::milliseconds(50);
// ...up to this many files a thread.
constexpr std::size_t kMostPerJob = 256;
constexpr std::size_t kFirstPerJob = 2;

Outcome CountOne(const std::string& name) {
  try {
    return cli::CountNamedFile(name, ModuleRasterizer());
  } catch (...) {
    return FailureOf(std::current_exception());
  }
}

}  // namespace

std::size_t JobCount(std::optional<long> jobs) {
  if (!jobs) return py::len(py::module_::import("os").attr("sched_getaffinity")(0));
  if (*jobs < 1) throw py::value_error("jobs must be at least 1");
  return static_cast<std::size_t>(*jobs);
}

PathChunks::PathChunks(const py::iterable& paths, std::size_t jobs)
    : paths_(py::iter(paths)), jobs_(jobs), size_(kFirstPerJob * jobs) {}

PathChunks::Chunk PathChunks::Next() {
  // A long run stops at Ctrl-C between chunks.
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  Chunk chunk;
  for (; chunk.paths.size() < size_ && paths_ != py::iterator::sentinel(); ++paths_) {
    auto path = py::reinterpret_borrow<py::object>(*paths_);
    std::optional<std::string> name = FileSystemName(path);
    if (!name) {
      throw py::type_error("paths must be str, bytes or os.PathLike, not " +
                           std::string(py::str(path.get_type().attr("__name__"))));
    }
    chunk.names.push_back(std::move(*name));
    chunk.paths.push_back(std::move(path));
  }
  return chunk;
}

void PathChunks::Count(const Chunk& chunk, const std::function<void(std::size_t, Outcome&)>& consume) {
  const auto start = std::chrono::steady_clock::now();
  {
    const py::gil_scoped_release unlocked;
    cli::RunInOrder<Outcome>(
        chunk.names.size(), jobs_, [&](std::size_t i) { return CountOne(chunk.names[i]); },
        [&](std::size_t i, Outcome& outcome) {
          consume(i, outcome);
          return true;
        });
  }
  if (std::chrono::steady_clock::now() - start < kQuickChunk) size_ = std::min(2 * size_, kMostPerJob * jobs_);
}

py::object CountIterator::Next() {
  if (running_) throw py::value_error("count_many's iterator is already counting in another thread");
  if (ready_.empty()) {
    running_ = true;
    const struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    const PathChunks::Chunk chunk = chunks_.Next();
    if (chunk.paths.empty()) throw py::stop_iteration();
    std::vector<Outcome> outcomes;
    outcomes.reserve(chunk.paths.size());
    chunks_.Count(chunk, [&](std::size_t, Outcome& outcome) { outcomes.push_back(std::move(outcome)); });
    const py::handle result(resultType);
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      if (const auto* counts = std::get_if<histogram::RasterCounts>(&outcomes[i])) {
        ready_.push_back(result(chunk.paths[i], CountsArray(counts->counts), py::none()));
      } else {
        ready_.push_back(result(chunk.paths[i], py::none(), FailureObject(std::get<Failure>(outcomes[i]))));
      }
    }
  }
  py::object next = std::move(ready_.front());
  ready_.pop_front();
  return next;
}

py::object CountTotal(const py::iterable& paths, std::size_t jobs) {
  PathChunks chunks(paths, jobs);
  histogram::TChannelTotals totals;
  std::uint64_t counted = 0;
  std::uint64_t failed = 0;
  for (PathChunks::Chunk chunk = chunks.Next(); !chunk.paths.empty(); chunk = chunks.Next()) {
    chunks.Count(chunk, [&](std::size_t, Outcome& outcome) {
      if (const auto* counts = std::get_if<histogram::RasterCounts>(&outcome)) {
        totals.Add(counts->counts);
        ++counted;
      } else {
        ++failed;
      }
    });
  }
  return py::handle(totalType)(CountsArray(totals), counted, failed);
}

void RegisterResultTypes(py::module_& module) {
  const py::object namedtuple = py::module_::import("collections").attr("namedtuple");
  py::object result = namedtuple("Result", "path counts error", py::arg("module") = "rgbhist");
  result.attr("__doc__") =
      "One file's outcome from count_many: its path as given, and either its counts (a (3, 256) uint64 array, "
      "rows red, green, blue) with error None, or counts None with the error (an rgbhist.Error).";
  py::object total = namedtuple("Total", "counts counted failed", py::arg("module") = "rgbhist");
  total.attr("__doc__") =
      "The sum from total: counts (a (3, 256) uint64 array, rows red, green, blue) over the files counted, "
      "and how many files were counted and how many failed.";
  resultType = result.release().ptr();
  totalType = total.release().ptr();
  module.add_object("Result", py::handle(resultType));
  module.add_object("Total", py::handle(totalType));
}

}  // namespace rgbhist::python
