#include "histogram/RowBands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace rgbhist::histogram {

namespace {

// Helper threads for all band work in the process, kept parked between
// pictures: starting a thread costs more than waking one, and a window or
// a run of pictures counts many times. At most one a processor, shared by
// every picture counted at once, so that several pictures share the
// processors rather than each taking all of them.
class Helpers {
 public:
  // What a caller's helpers do: work(helper) for helper 1, 2..., and when
  // the last started of them returns, the caller is told.
  struct Call {
    const std::function<void(int helper)>* work = nullptr;
    int started = 0;
    int finished = 0;
    std::condition_variable done;
  };

  // Hands `call` to up to `wanted` helpers: parked ones first, then new ones
  // while the process has fewer than processors. Returns how many were
  // asked; those not yet started are withdrawn by Finish.
  int Ask(Call& call, int wanted) {
    std::unique_lock lock(mutex_);
    const int granted = std::clamp(idle_ + (ProcessorsAllowed() - threads_), 0, wanted);
    for (int i = 0; i < granted; ++i) queue_.push_back({&call, i + 1});
    int wake = std::min(granted, idle_);
    for (int i = wake; i < granted; ++i) {
      lock.unlock();
      bool started = true;
      try {
        std::thread(&Helpers::Park, this).detach();
      } catch (const std::system_error&) {
        started = false;  // the threads that run, and the caller, take the rest
      }
      lock.lock();
      if (!started) break;
      ++threads_;
    }
    for (; wake > 0; --wake) parked_.notify_one();
    return granted;
  }

  // Withdraws the helpers of `call` that have not started, and waits for
  // those that did.
  void Finish(Call& call) {
    std::unique_lock lock(mutex_);
    std::erase_if(queue_, [&call](const Task& task) { return task.call == &call; });
    call.done.wait(lock, [&call] { return call.finished == call.started; });
  }

 private:
  struct Task {
    Call* call;
    int helper;
  };

  [[noreturn]] void Park() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      parked_.wait(lock, [this] { return !queue_.empty(); });
      --idle_;
      const Task task = queue_.front();
      queue_.pop_front();
      ++task.call->started;
      lock.unlock();
      (*task.call->work)(task.helper);  // catches its own failures
      lock.lock();
      if (++task.call->finished == task.call->started) task.call->done.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable parked_;
  std::deque<Task> queue_;
  int threads_ = 0;
  int idle_ = 0;
};

// Never destroyed: its threads stay parked on it until the process ends.
Helpers& TheHelpers() {
  static auto* helpers = new Helpers;
  return *helpers;
}

void AddCounts(TChannelCounts& total, const TChannelCounts& part) {
  for (std::size_t v = 0; v < 256; ++v) {
    total.Blue[v] += part.Blue[v];
    total.Green[v] += part.Green[v];
    total.Red[v] += part.Red[v];
  }
}

}  // namespace

int ProcessorsAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

BandPlan PlanBands(std::uint64_t bytes) {
  BandPlan plan;
  if (bytes < 2 * kMinThreadBytes) return plan;
  const std::uint64_t threads = std::min<std::uint64_t>(bytes / kMinThreadBytes, ProcessorsAllowed());
  plan.threads = static_cast<int>(threads);
  plan.bands = static_cast<int>(std::max(threads, std::min<std::uint64_t>(bytes / kBandBytes, 1u << 16)));
  return plan;
}

void ForEachBand(int rows, const BandPlan& plan,
                 const std::function<void(int thread, int firstRow, int rowCount)>& work) {
  if (rows <= 0) return;
  const int bands = std::clamp(plan.bands, 1, rows);
  const int threads = std::clamp(plan.threads, 1, bands);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
  std::atomic<int> next{0};
  auto takeBands = [&](int thread) {
    for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
      const auto first = static_cast<int>(std::int64_t{rows} * band / bands);
      const auto end = static_cast<int>(std::int64_t{rows} * (band + 1) / bands);
      try {
        work(thread, first, end - first);
      } catch (...) {
        failures[static_cast<std::size_t>(band)] = std::current_exception();
      }
    }
  };

  if (threads == 1) {
    takeBands(0);
  } else {
    const std::function<void(int)> helperWork = takeBands;
    Helpers::Call call;
    call.work = &helperWork;
    TheHelpers().Ask(call, threads - 1);
    takeBands(0);
    TheHelpers().Finish(call);
  }
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

TChannelCounts CountRowsInBands(
    const dib::DibLayout& layout, ChannelCounter::Pixels pixels, const BandPlan& plan,
    const std::function<void(int thread, ChannelCounter& counter, int firstRow, int rowCount)>& addRows) {
  ChannelCounter::CheckPixelCount(layout.width, layout.height);
  // A counter for each thread, made by that thread when it takes its first band.
  std::vector<std::optional<ChannelCounter>> counters(static_cast<std::size_t>(std::max(plan.threads, 1)));
  ForEachBand(layout.height, plan, [&](int thread, int firstRow, int rowCount) {
    std::optional<ChannelCounter>& counter = counters[static_cast<std::size_t>(thread)];
    if (!counter) counter.emplace(layout, pixels);
    addRows(thread, *counter, firstRow, rowCount);
  });
  // Each thread's counters sum to the pixels it counted, so no sum passes
  // the picture's pixel count, which a counter holds.
  TChannelCounts total;
  for (std::optional<ChannelCounter>& counter : counters) {
    if (counter) AddCounts(total, counter->Result());
  }
  return total;
}

}  // namespace rgbhist::histogram
