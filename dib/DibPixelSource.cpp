/*
 * Serves pixel bytes from memory, cutting each request to what is left.
 */
#include "dib/DibPixelSource.h"

#include <algorithm>
#include <cstring>

namespace rgbhist::dib {

std::size_t MemoryPixelSource::Read(std::uint8_t* target, std::size_t count) {
  const auto bytes = reader_.Bytes(std::min(count, reader_.Remaining()));
  // An empty span's pointer may be null, which memcpy does not allow.
  if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
  return bytes.size();
}

}  // namespace rgbhist::dib
