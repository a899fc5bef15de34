/*
 * Walks a placeable metafile's records in file order, passing each one whole, size and function
 * fields included, to DecodeWmfRecord with the shared builder. A malformed size fails the load;
 * data that end on a record boundary without META_EOF do not.
 */
#include "metafile/WmfReader.h"

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/MetafileContentBuilder.h"
#include "metafile/WmfHeader.h"
#include "metafile/WmfRecordTypes.h"
#include "metafile/WmfRecords.h"

namespace rgbhist::metafile {

namespace {

constexpr double kMmPerInch = 25.4;
// A record's Size (in words) counts its own Size and Function fields.
constexpr std::uint32_t kRecordHeaderWords = 3;

}  // namespace

metafile::MetafileContent ReadPlaceableMetafile(std::span<const std::uint8_t> data) {
  const WmfHeader header = ReadWmfHeader(data);
  MetafileContentBuilder builder(metafile::MetafileKind::Placeable, header.objects, data.size());
  auto& content = builder.Content();
  content.frame = header.boundingBox;
  content.deviceUnitsPerMmX = header.unitsPerInch / kMmPerInch;
  content.deviceUnitsPerMmY = content.deviceUnitsPerMmX;
  content.unitsPerInch = header.unitsPerInch;

  // ReadWmfHeader left sizeWords at 9 or more and within the data, so neither this slice nor the
  // seek past META_HEADER overruns.
  const auto file = data.subspan(kPlaceableHeaderSize, std::size_t{header.sizeWords} * 2);
  base::ByteReader stream(file);
  stream.Seek(kMetaHeaderSize);
  while (stream.Remaining() > 0) {
    const std::size_t start = stream.Position();
    if (!stream.Has(std::size_t{kRecordHeaderWords} * 2)) throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    const std::uint32_t words = stream.U32();
    const std::uint16_t function = stream.U16();
    // The minimum is tested first because the unsigned subtraction would wrap: 2 - 3 gives
    // 0xFFFFFFFF. A 3-word record skips nothing here.
    if (words < kRecordHeaderWords || std::uint64_t{words - kRecordHeaderWords} * 2 > stream.Remaining())
      throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    stream.Skip(std::size_t{words - kRecordHeaderWords} * 2);
    if (function == wmf::META_EOF) break;
    DecodeWmfRecord(builder, function, file.subspan(start, std::size_t{words} * 2));
  }
  return builder.Finish();
}

}  // namespace rgbhist::metafile
