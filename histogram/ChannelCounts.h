#pragma once

#include <array>
#include <cstdint>

namespace rgbhist::histogram {

// Counter v holds how many pixels carry byte value v in one channel.
using TCountTable = std::array<std::int32_t, 256>;

struct TChannelCounts {
  TCountTable Blue{};
  TCountTable Green{};
  TCountTable Red{};
};

// What counting a raster found: the counts, and the size of the raster they
// were taken from (a graphic's, a file's or a photo's).
struct RasterCounts {
  TChannelCounts counts;
  int width = 0;
  int height = 0;
  // A metafile whose playing stopped at its work budget: the counts are
  // those of what it drew until then, and whoever shows them says so
  // (kCutShortMessage).
  bool cutShort = false;
};

inline constexpr const char* kCutShortMessage =
    "The metafile was cut short at its work budget: only what it drew until then is counted";

}  // namespace rgbhist::histogram
