#pragma once

#include <array>
#include <cstdint>

// Counter v holds how many pixels carry byte value v in one channel.
using TCountTable = std::array<std::int32_t, 256>;

struct TChannelCounts {
  TCountTable Blue{};
  TCountTable Green{};
  TCountTable Red{};
};
