#include "histogram/RowBands.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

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

int BandsFor(std::uint64_t bytes) {
  if (bytes < 2 * kMinBandBytes) return 1;
  const std::uint64_t most = bytes / kMinBandBytes;
  return static_cast<int>(std::min<std::uint64_t>(most, static_cast<std::uint64_t>(ProcessorsAllowed())));
}

void ForEachBand(int rows, int bands, const std::function<void(int band, int firstRow, int rowCount)>& work) {
  if (rows <= 0) return;
  bands = std::clamp(bands, 1, rows);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
  std::atomic<int> next{0};
  auto takeBands = [&] {
    for (int band = next.fetch_add(1); band < bands; band = next.fetch_add(1)) {
      const auto first = static_cast<int>(std::int64_t{rows} * band / bands);
      const auto end = static_cast<int>(std::int64_t{rows} * (band + 1) / bands);
      try {
        work(band, first, end - first);
      } catch (...) {
        failures[static_cast<std::size_t>(band)] = std::current_exception();
      }
    }
  };

  const int reserved = bands > 1 ? ReserveHelpers(bands - 1, ProcessorsAllowed()) : 0;
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(reserved));
  for (int i = 0; i < reserved; ++i) {
    try {
      helpers.emplace_back(takeBands);
    } catch (const std::system_error&) {
      break;  // the threads already started, and this one, take the rest
    }
  }
  // Those reserved but not started are given back at once.
  helpersRunning.fetch_sub(reserved - static_cast<int>(helpers.size()), std::memory_order_relaxed);
  takeBands();
  for (std::thread& helper : helpers) helper.join();
  helpersRunning.fetch_sub(static_cast<int>(helpers.size()), std::memory_order_relaxed);
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

TChannelCounts CountRowsInBands(const DibLayout& layout, ChannelCounter::Pixels pixels, int bands,
                                const std::function<void(ChannelCounter& counter, int firstRow, int rowCount)>& addRows) {
  ChannelCounter::CheckPixelCount(layout.width, layout.height);
  std::vector<TChannelCounts> parts(static_cast<std::size_t>(std::clamp(bands, 1, std::max(1, layout.height))));
  ForEachBand(layout.height, static_cast<int>(parts.size()), [&](int band, int firstRow, int rowCount) {
    ChannelCounter counter(layout, pixels);
    addRows(counter, firstRow, rowCount);
    parts[static_cast<std::size_t>(band)] = counter.Result();
  });
  // Each band's counters sum to its pixels, so no sum passes the picture's
  // pixel count, which a counter holds.
  TChannelCounts total;
  for (const TChannelCounts& part : parts) AddCounts(total, part);
  return total;
}
