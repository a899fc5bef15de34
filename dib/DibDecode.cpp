#include "dib/DibDecode.h"
#include "base/ByteReader.h"
#include "dib/DibImageSink.h"
#include "dib/DibInfo.h"
#include "dib/DibPixels.h"

namespace rgbhist::dib {

namespace {

DibImage DecodeToImage(const DibInfo& info, std::uint64_t heldBytes, std::span<const std::uint8_t> bits) {
  MemoryPixelSource source(bits);
  DibImageSink sink;
  DecodeDibPixels(info, heldBytes, source, sink);
  return sink.Take();
}

}  // namespace

DibImage DecodeDib(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits) {
  base::ByteReader reader(info);
  // Entries past the addressable table need not be in `info`: nothing
  // after them is read from it.
  return DecodeToImage(ReadDibInfo(reader), info.size() + bits.size(), bits);
}

DibImage DecodePackedDib(std::span<const std::uint8_t> packed) {
  base::ByteReader reader(packed);
  const DibInfo info = ReadDibInfo(reader);
  reader.Skip(info.skippedTableBytes);
  return DecodeToImage(info, packed.size(), packed.subspan(reader.Position()));
}

}  // namespace rgbhist::dib
