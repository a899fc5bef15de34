#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rgbhist::base {

// The one way file bytes are read: a cursor over a byte span that checks every
// read against what remains. Values are little-endian, as in every Windows
// picture format. A read past the end throws EReadError ("Stream read error").
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Size() const { return data_.size(); }
  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool Has(std::size_t count) const { return count <= Remaining(); }

  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::span<const std::uint8_t> Bytes(std::size_t count);
  void Skip(std::size_t count) { Bytes(count); }
  // Moves to an absolute offset, which may be the end but not past it.
  void Seek(std::size_t offset);
  // A reader over the next `count` bytes; this one moves past them.
  ByteReader Sub(std::size_t count) { return ByteReader(Bytes(count)); }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace rgbhist::base
