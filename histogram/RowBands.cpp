#include "histogram/RowBands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace rgbhist::histogram {

namespace {

int ProcessorsAllowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

// Helper threads running in the whole process, for all band work at once:
// several pictures counted at a time share the processors rather than each
// taking all of them.
std::atomic<int> helpersRunning{0};

// Reserves up to `wanted` helpers within `limit` running; returns how many.
int ReserveHelpers(int wanted, int limit) {
  int running = helpersRunning.load(std::memory_order_relaxed);
  for (;;) {
    const int granted = std::clamp(limit - running, 0, wanted);
    if (granted == 0) return 0;
    if (helpersRunning.compare_exchange_weak(running, running + granted, std::memory_order_relaxed)) return granted;
  }
}

void AddCounts(TChannelCounts& total, const TChannelCounts& part) {
  for (std::size_t v = 0; v < 256; ++v) {
    total.Blue[v] += part.Blue[v];
    total.Green[v] += part.Green[v];
    total.Red[v] += part.Red[v];
  }
}

}  // namespace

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

  const int reserved = threads > 1 ? ReserveHelpers(threads - 1, ProcessorsAllowed()) : 0;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(reserved));
  for (int i = 0; i < reserved; ++i) {
    try {
      helpers.emplace_back(takeBands, i + 1);
    } catch (const std::system_error&) {
      break;  // the threads already started, and this one, take the rest
    }
  }
  // Those reserved but not started are given back at once.
  helpersRunning.fetch_sub(reserved - static_cast<int>(helpers.size()), std::memory_order_relaxed);
  takeBands(0);
  for (std::thread& helper : helpers) helper.join();
  helpersRunning.fetch_sub(static_cast<int>(helpers.size()), std::memory_order_relaxed);
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

TChannelCounts CountRowsInBands(
    const dib::DibLayout& layout, ChannelCounter::Pixels pixels, const BandPlan& plan,
    const std::function<void(ChannelCounter& counter, int firstRow, int rowCount)>& addRows) {
  ChannelCounter::CheckPixelCount(layout.width, layout.height);
  // A counter for each thread, made by that thread when it takes its first band.
  std::vector<std::optional<ChannelCounter>> counters(static_cast<std::size_t>(std::max(plan.threads, 1)));
  ForEachBand(layout.height, plan, [&](int thread, int firstRow, int rowCount) {
    std::optional<ChannelCounter>& counter = counters[static_cast<std::size_t>(thread)];
    if (!counter) counter.emplace(layout, pixels);
    addRows(*counter, firstRow, rowCount);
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
