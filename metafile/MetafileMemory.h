#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/GraphicsErrors.h"
#include "metafile/MetafileLimits.h"

namespace rgbhist::metafile {

// The memory one metafile holds while it is read: the file's bytes and all
// that is decoded from them, counted as it is reserved, before it is
// allocated. Past metafile_limits::kMaxMetafileBytes the load fails with
// "Metafile is not valid".
class MetafileMemory {
 public:
  explicit MetafileMemory(std::uint64_t fileBytes) { Charge(fileBytes); }

  std::uint64_t Held() const { return held_; }
  std::uint64_t Left() const { return limits::kMaxMetafileBytes - held_; }

  void Charge(std::uint64_t bytes) {
    if (bytes > Left()) throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    held_ += bytes;
  }
  void Release(std::uint64_t bytes) { held_ -= std::min(bytes, held_); }

  // Makes room for `extra` more items, growing the pool's storage as a
  // vector does (to twice its size) when that fits, and only as far as it
  // must when it does not. While the pool moves, its old and new storage
  // both count.
  template <typename T>
  void Grow(std::vector<T>& pool, std::uint64_t extra) {
    const std::uint64_t need = pool.size() + extra;
    const std::uint64_t old = pool.capacity();
    if (need <= old) return;
    const std::uint64_t room = Left() / sizeof(T);
    if (need > room) throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    pool.reserve(static_cast<std::size_t>(std::min(std::max({need, 2 * old, std::uint64_t{16}}), room)));
    held_ += (pool.capacity() - old) * sizeof(T);
  }

 private:
  std::uint64_t held_ = 0;
};

}  // namespace rgbhist::metafile
