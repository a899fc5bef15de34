#pragma once

#include <cstdint>
#include <functional>

#include "dib/Dib.h"
#include "histogram/ChannelCounter.h"
#include "histogram/ChannelCounts.h"

// Work over a picture's rows cut into bands of neighbouring rows, the bands
// worked on at once by the calling thread and helper threads, each band with
// state of its own (a counter, a read buffer) and the results joined at the
// end: nothing is shared while the rows are worked on.

// A band is worth a thread of its own from this many bytes of rows on;
// below, starting the thread costs more than it saves.
inline constexpr std::uint64_t kMinBandBytes = std::uint64_t{4} << 20;

// The bands worth making for `bytes` of rows: one per processor the process
// may use (sched_getaffinity), none smaller than kMinBandBytes, at least one.
int BandsFor(std::uint64_t bytes);

// Calls work(band, firstRow, rowCount) once for each of `bands` bands that
// cut rows [0, rows) in order, as evenly as whole rows allow (fewer bands
// when there are fewer rows). The calling thread works on bands too; helper
// threads take the others while the process has fewer helpers running than
// processors, and a helper that cannot be started leaves its bands to the
// threads that did start. Returns when every band has ended; when bands
// failed, rethrows the failure of the first of them.
void ForEachBand(int rows, int bands, const std::function<void(int band, int firstRow, int rowCount)>& work);

// Counts rows [0, layout.height) in `bands` bands: addRows(counter, firstRow,
// rowCount) adds a band's rows to a counter of its own, made for `layout`
// and `pixels`, and the bands' counts are summed.
TChannelCounts CountRowsInBands(const DibLayout& layout, ChannelCounter::Pixels pixels, int bands,
                                const std::function<void(ChannelCounter& counter, int firstRow, int rowCount)>& addRows);
