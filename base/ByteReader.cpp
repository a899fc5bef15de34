/*
 * Each read goes through Bytes, which checks the length before it moves the cursor, so a failed
 * read leaves the position as it was.
 */
#include "base/ByteReader.h"

#include "base/GraphicsErrors.h"
#include "base/LittleEndian.h"

namespace rgbhist::base {

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  // Has compares with what remains instead of adding to pos_, so a huge count cannot overflow.
  if (!Has(count)) throw EReadError();
  auto out = data_.subspan(pos_, count);
  pos_ += count;
  return out;
}

std::uint8_t ByteReader::U8() { return Bytes(1)[0]; }

std::uint16_t ByteReader::U16() { return LoadU16(Bytes(2).data()); }

std::uint32_t ByteReader::U32() { return LoadU32(Bytes(4).data()); }

void ByteReader::Seek(std::size_t offset) {
  if (offset > data_.size()) throw EReadError();
  pos_ = offset;
}

}  // namespace rgbhist::base
