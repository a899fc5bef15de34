#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace rgbhist::base {

// Little-endian values at a byte address, as every Windows picture format
// stores them, whatever the machine's own order. The caller has checked that
// the bytes are there.

template <typename Unsigned>
Unsigned LoadLittleEndian(const std::uint8_t* bytes) {
  Unsigned value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, bytes, sizeof value);
  } else {
    for (std::size_t i = sizeof value; i-- > 0;) value = static_cast<Unsigned>((value << 8) | bytes[i]);
  }
  return value;
}

inline std::uint16_t LoadU16(const std::uint8_t* bytes) { return LoadLittleEndian<std::uint16_t>(bytes); }
inline std::uint32_t LoadU32(const std::uint8_t* bytes) { return LoadLittleEndian<std::uint32_t>(bytes); }
inline std::uint64_t LoadU64(const std::uint8_t* bytes) { return LoadLittleEndian<std::uint64_t>(bytes); }

}  // namespace rgbhist::base
