#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/ByteReader.h"

namespace rgbhist::dib {

// Where a bitmap's pixel data come from: the rest of a file, or memory.
class DibPixelSource {
 public:
  virtual ~DibPixelSource() = default;
  virtual std::uint64_t Remaining() const = 0;
  // Copies up to `count` bytes to `target`; fewer only at the end of the data.
  virtual std::size_t Read(std::uint8_t* target, std::size_t count) = 0;
};

class MemoryPixelSource : public DibPixelSource {
 public:
  explicit MemoryPixelSource(std::span<const std::uint8_t> data) : reader_(data) {}
  std::uint64_t Remaining() const override { return reader_.Remaining(); }
  std::size_t Read(std::uint8_t* target, std::size_t count) override;

 private:
  base::ByteReader reader_;
};

}  // namespace rgbhist::dib
