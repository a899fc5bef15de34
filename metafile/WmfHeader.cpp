#include "metafile/WmfHeader.h"

#include <utility>

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/WmfRecordTypes.h"

namespace rgbhist::metafile {

namespace {

// META_HEADER's Type: the metafile was kept in memory or on disk.
constexpr std::uint16_t kMemoryMetafile = 1;
constexpr std::uint16_t kDiskMetafile = 2;
constexpr std::uint16_t kHeaderSizeWords = 9;
constexpr std::uint16_t kMetaVersion100 = 0x0100;
constexpr std::uint16_t kMetaVersion300 = 0x0300;

}  // namespace

bool StartsLikePlaceableWmf(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && base::ByteReader(data).U32() == wmf::kPlaceableKey;
}

WmfHeader ReadWmfHeader(std::span<const std::uint8_t> data) {
  base::ByteReader reader(data);
  // The checksum is the XOR of the ten 16-bit words before it.
  base::ByteReader words(reader.Bytes(20));
  std::uint16_t checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= words.U16();
  if (reader.U16() != checksum) base::Invalid(base::messages::kMetafileInvalid);

  base::ByteReader placeable(data.first(20));
  if (placeable.U32() != wmf::kPlaceableKey) base::Invalid(base::messages::kMetafileInvalid);
  placeable.Skip(2);  // HWmf, zero on disk
  WmfHeader header;
  header.boundingBox.left = placeable.I16();
  header.boundingBox.top = placeable.I16();
  header.boundingBox.right = placeable.I16();
  header.boundingBox.bottom = placeable.I16();
  header.unitsPerInch = placeable.U16();
  if (header.unitsPerInch == 0) base::Invalid(base::messages::kMetafileInvalid);
  // Some producers write the box from bottom to top; its extent is what counts.
  auto& box = header.boundingBox;
  if (box.right < box.left) std::swap(box.left, box.right);
  if (box.bottom < box.top) std::swap(box.top, box.bottom);

  const std::uint16_t type = reader.U16();
  const std::uint16_t headerSize = reader.U16();
  const std::uint16_t version = reader.U16();
  const std::uint32_t sizeLow = reader.U16();
  const std::uint32_t sizeHigh = reader.U16();
  header.objects = reader.U16();
  reader.Skip(4 + 2);  // MaxRecord, NumberOfMembers
  header.sizeWords = sizeLow | (sizeHigh << 16);
  if (type != kMemoryMetafile && type != kDiskMetafile) base::Invalid(base::messages::kMetafileInvalid);
  if (headerSize != kHeaderSizeWords) base::Invalid(base::messages::kMetafileInvalid);
  if (version != kMetaVersion100 && version != kMetaVersion300) base::Invalid(base::messages::kMetafileInvalid);
  if (header.sizeWords < kHeaderSizeWords) base::Invalid(base::messages::kMetafileInvalid);
  const std::uint64_t available = data.size() - kPlaceableHeaderSize;
  if (std::uint64_t{header.sizeWords} * 2 > available) {
    // Inkscape counts the placeable header into Size; a Size that the whole
    // file holds is taken as that, anything longer is a file cut short.
    if (std::uint64_t{header.sizeWords} * 2 > data.size()) throw base::EReadError();
    header.sizeWords = static_cast<std::uint32_t>(available / 2);
  }
  return header;
}

}  // namespace rgbhist::metafile
