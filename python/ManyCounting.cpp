#include "python/ManyCounting.h"

#include <chrono>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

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
// How often a total that runs long looks whether Ctrl-C was pressed.
constexpr auto kSignalCheck = std::chrono::milliseconds(50);

Outcome CountOne(const std::string& name) {
  try {
    return cli::CountNamedFile(name, ModuleRasterizer());
  } catch (...) {
    return FailureOf(std::current_exception());
  }
}

// A path of the iterable in the file system's encoding; TypeError for
// anything else.
std::string PathName(py::handle path) {
  std::optional<std::string> name = FileSystemName(path);
  if (!name) {
    throw py::type_error("paths must be str, bytes or os.PathLike, not " +
                         std::string(py::str(path.get_type().attr("__name__"))));
  }
  return std::move(*name);
}

// Python's state of each thread that takes the GIL for a name during one
// total, kept until the total ends. One made and dropped at every name would
// map and unmap its frame stack each time (a Path's __fspath__ runs Python
// code), and every unmapping makes all the processors flush their TLBs.
class ThreadStates {
 public:
  // With the GIL, about to be released by this thread.
  ThreadStates() : caller_(PyThreadState_Get()), callerId_(std::this_thread::get_id()) {}
  // With the GIL, once every thread of the run has ended.
  ~ThreadStates() {
    for (const auto& [id, state] : states_) {
      PyThreadState_Clear(state);
      PyThreadState_Delete(state);
    }
  }
  ThreadStates(const ThreadStates&) = delete;
  ThreadStates& operator=(const ThreadStates&) = delete;

  // Calls take() with the GIL held, in this thread's state.
  template <typename Take>
  auto WithGil(Take take) {
    PyThreadState* state = Own();
    if (state == nullptr) {
      // None could be kept (memory ran out): one just for now.
      const pybind11::gil_scoped_acquire locked;
      return take();
    }
    PyEval_RestoreThread(state);
    const struct Release {
      ~Release() { PyEval_SaveThread(); }
    } release;
    return take();
  }

 private:
  PyThreadState* Own() noexcept {
    if (std::this_thread::get_id() == callerId_) return caller_;
    const std::lock_guard lock(mutex_);
    try {
      PyThreadState*& state = states_[std::this_thread::get_id()];
      // Made on its own thread, which it then names.
      if (state == nullptr) state = PyThreadState_New(caller_->interp);
      return state;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  PyThreadState* caller_;
  std::thread::id callerId_;
  std::mutex mutex_;
  std::map<std::thread::id, PyThreadState*> states_;
};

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
    chunk.names.push_back(PathName(path));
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

// The sum of a total's outcomes, and how many counted and failed.
struct TotalTally {
  histogram::TChannelTotals totals;
  std::uint64_t counted = 0;
  std::uint64_t failed = 0;

  void Add(const Outcome& outcome) {
    if (const auto* counts = std::get_if<histogram::RasterCounts>(&outcome)) {
      totals.Add(counts->counts);
      ++counted;
    } else {
      ++failed;
    }
  }
  py::object Result() const { return py::handle(totalType)(CountsArray(totals), counted, failed); }
};

// Whether it is time to look for Ctrl-C again: a long run stops at it, and
// only the main thread hears of it.
class SignalClock {
 public:
  bool Due() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < kSignalCheck) return false;
    last_ = now;
    return true;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// One job counts in the calling thread, the GIL let go for each file: a
// thread of its own would start cold, its buffers' pages fresh, at every
// call, which a Dask worker makes once a partition.
py::object CountTotalHere(const py::iterable& paths) {
  TotalTally tally;
  SignalClock signals;
  for (const py::handle path : paths) {
    const std::string name = PathName(path);
    Outcome outcome;
    {
      const py::gil_scoped_release unlocked;
      outcome = CountOne(name);
    }
    tally.Add(outcome);
    if (signals.Due() && PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  return tally.Result();
}

py::object CountTotal(const py::iterable& paths, std::size_t jobs) {
  if (jobs == 1) return CountTotalHere(paths);
  // The names stream through the tool's own ordered jobs, as a list of files
  // does: a worker that wants the next name takes the GIL for it alone, and
  // the counting never waits for a batch to drain.
  py::iterator next = py::iter(paths);
  std::exception_ptr stopped;  // from the iterable, a wrong path or Ctrl-C
  TotalTally tally;
  {
    ThreadStates states;
    const py::gil_scoped_release unlocked;
    SignalClock signals;
    cli::RunInOrderFrom<std::string, Outcome>(
        jobs,
        [&]() -> std::optional<std::string> {
          return states.WithGil([&]() -> std::optional<std::string> {
            try {
              if (next == py::iterator::sentinel()) return std::nullopt;
              std::string name = PathName(*next);
              ++next;
              return name;
            } catch (...) {
              stopped = std::current_exception();
              return std::nullopt;
            }
          });
        },
        [](const std::string& name) { return CountOne(name); },
        [&](const std::string&, Outcome& outcome) {
          tally.Add(outcome);
          if (signals.Due()) {
            const py::gil_scoped_acquire locked;
            if (PyErr_CheckSignals() != 0) {
              stopped = std::make_exception_ptr(py::error_already_set());
              return false;
            }
          }
          return true;
        });
  }
  if (stopped) std::rethrow_exception(stopped);
  return tally.Result();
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
