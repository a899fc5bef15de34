#pragma once

#include <string>

#include "histogram/ChannelCounts.h"

namespace rgbhist::histogram {

// The counters where two results differ ("Blue[10]: 0 != 1; ..."), empty when
// they are equal; tests compare it with "" so that a failure names them.
inline std::string CountsDiff(const TChannelCounts& actual, const TChannelCounts& expected) {
  std::string diff;
  const std::pair<const char*, std::pair<const TCountTable*, const TCountTable*>> tables[] = {
      {"Blue", {&actual.Blue, &expected.Blue}},
      {"Green", {&actual.Green, &expected.Green}},
      {"Red", {&actual.Red, &expected.Red}}};
  for (const auto& [name, pair] : tables) {
    for (std::size_t v = 0; v < 256; ++v) {
      if ((*pair.first)[v] == (*pair.second)[v]) continue;
      diff += std::string(name) + "[" + std::to_string(v) + "]: " + std::to_string((*pair.first)[v]) +
              " != " + std::to_string((*pair.second)[v]) + "; ";
    }
  }
  return diff;
}

}  // namespace rgbhist::histogram
