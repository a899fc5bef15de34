#pragma once

#include <cstdint>
#include <functional>

#include "dib/Dib.h"
#include "histogram/ChannelCounter.h"
#include "histogram/ChannelCounts.h"

namespace rgbhist::histogram {

// Work over a picture's rows cut into bands of neighbouring rows, taken in
// turn by the calling thread and helper threads, each thread with state of
// its own (a counter, a read buffer) and the results joined at the end:
// nothing is shared while the rows are worked on.

// A thread is worth starting for this many bytes of rows; below, starting
// it costs more than it saves.
inline constexpr std::uint64_t kMinThreadBytes = std::uint64_t{4} << 20;
// Bands are about this large: small enough that a thread the system keeps
// waiting holds back little of the whole, large enough to cost nothing each.
inline constexpr std::uint64_t kBandBytes = std::uint64_t{1} << 20;

// The processors this process may run on (sched_getaffinity), at least 1.
int ProcessorsAllowed();

struct BandPlan {
  int threads = 1;  // the calling one among them
  int bands = 1;    // at least one a thread
};

// The plan for `bytes` of rows: a thread per processor the process may use
// (sched_getaffinity), none for less than kMinThreadBytes, and bands of
// about kBandBytes.
BandPlan PlanBands(std::uint64_t bytes);

// Calls work(thread, firstRow, rowCount) once for each of plan.bands bands
// that cut rows [0, rows) in order, as evenly as whole rows allow (fewer
// bands when there are fewer rows). `thread` in [0, plan.threads) names the
// thread that works on the band: one thread's calls never overlap. The
// calling thread is thread 0; the others are the process's helper threads,
// parked between calls and shared by all calls at once, at most one a
// processor: those that are busy, or cannot be started, leave the bands to
// the threads that can take them. Returns when every band has ended; when
// bands failed, rethrows the failure of the first of them.
void ForEachBand(int rows, const BandPlan& plan,
                 const std::function<void(int thread, int firstRow, int rowCount)>& work);

// Counts rows [0, layout.height) in bands: addRows(thread, counter,
// firstRow, rowCount) adds a band's rows to its thread's counter, made for
// `layout` and `pixels`, and the threads' counts are summed. `thread` is
// ForEachBand's, for state of the thread's own beside its counter.
TChannelCounts CountRowsInBands(
    const dib::DibLayout& layout, ChannelCounter::Pixels pixels, const BandPlan& plan,
    const std::function<void(int thread, ChannelCounter& counter, int firstRow, int rowCount)>& addRows);

}  // namespace rgbhist::histogram
