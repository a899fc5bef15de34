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
// calling thread is thread 0; helpers start while the process has fewer
// running than processors, and a helper that cannot be started leaves the
// bands to the threads that did start. Returns when every band has ended;
// when bands failed, rethrows the failure of the first of them.
void ForEachBand(int rows, const BandPlan& plan,
                 const std::function<void(int thread, int firstRow, int rowCount)>& work);

// Counts rows [0, layout.height) in bands: addRows(counter, firstRow,
// rowCount) adds a band's rows to its thread's counter, made for `layout`
// and `pixels`, and the threads' counts are summed.
TChannelCounts CountRowsInBands(
    const dib::DibLayout& layout, ChannelCounter::Pixels pixels, const BandPlan& plan,
    const std::function<void(ChannelCounter& counter, int firstRow, int rowCount)>& addRows);

}  // namespace rgbhist::histogram
