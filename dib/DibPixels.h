#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/ByteReader.h"
#include "dib/DibInfo.h"
#include "dib/DibRowSink.h"

// Where a bitmap's pixel data come from: the rest of a file, or memory.
class DibPixelSource {
 public:
  virtual ~DibPixelSource() = default;
  virtual std::uint64_t Remaining() const = 0;
  // Copies up to `count` bytes to `target`; fewer only at the end of the data.
  virtual std::size_t Read(std::uint8_t* target, std::size_t count) = 0;
  // All remaining bytes at once, for run-length data; they stay valid as long
  // as the source lives.
  virtual std::span<const std::uint8_t> ReadAll() = 0;
};

class MemoryPixelSource : public DibPixelSource {
 public:
  explicit MemoryPixelSource(std::span<const std::uint8_t> data) : reader_(data) {}
  std::uint64_t Remaining() const override { return reader_.Remaining(); }
  std::size_t Read(std::uint8_t* target, std::size_t count) override;
  std::span<const std::uint8_t> ReadAll() override { return reader_.Bytes(reader_.Remaining()); }

 private:
  ByteReader reader_;
};

// Decodes the pixel data into the sink's rows, after checking that the data
// can justify the picture's size (EInvalidGraphic "Bitmap image is not
// valid" otherwise). Pixels the data do not give are black.
void DecodeDibPixels(const DibInfo& info, DibPixelSource& source, DibRowSink& sink);
