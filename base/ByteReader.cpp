#include "base/ByteReader.h"

#include "base/GraphicsErrors.h"

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  if (!Has(count)) throw EReadError();
  auto out = data_.subspan(pos_, count);
  pos_ += count;
  return out;
}

std::uint8_t ByteReader::U8() { return Bytes(1)[0]; }

std::uint16_t ByteReader::U16() {
  auto b = Bytes(2);
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t ByteReader::U32() {
  auto b = Bytes(4);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void ByteReader::Seek(std::size_t offset) {
  if (offset > data_.size()) throw EReadError();
  pos_ = offset;
}
