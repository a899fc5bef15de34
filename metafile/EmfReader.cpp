/*
 * Walks the records of an enhanced metafile and collects them in a builder. ReadEmfHeader comes
 * first, because the header's size says where the records begin and its Bytes where they stop.
 * Each record is framed here by type and size, then handed to DecodeEmfRecord with its own bytes
 * alone.
 */
#include "metafile/EmfReader.h"

#include <algorithm>

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/EmfHeader.h"
#include "metafile/EmfRecordTypes.h"
#include "metafile/EmfRecords.h"
#include "metafile/MetafileContentBuilder.h"

namespace rgbhist::metafile {

namespace {

// The reference device of a header that gives no usable size: 96 dpi.
constexpr double kDefaultPixelsPerMm = 96.0 / 25.4;

double PixelsPerMm(std::int32_t pixels, std::int32_t millimeters) {
  // The two axes fall back separately. 1920 pixels over 480 mm give 4 per mm.
  if (pixels <= 0 || millimeters <= 0) return kDefaultPixelsPerMm;
  return static_cast<double>(pixels) / millimeters;
}

}  // namespace

metafile::MetafileContent ReadEnhancedMetafile(std::span<const std::uint8_t> data) {
  const EmfHeader header = ReadEmfHeader(data);
  MetafileContentBuilder builder(metafile::MetafileKind::Enhanced, header.handles, data.size());
  // The smallest record is 8 bytes; the header and end-of-file are not kept.
  builder.ExpectRecords(std::min<std::uint64_t>(header.records, header.bytes / 8));
  auto& content = builder.Content();
  content.frame = header.frame;
  content.deviceUnitsPerMmX = PixelsPerMm(header.device.cx, header.millimeters.cx);
  content.deviceUnitsPerMmY = PixelsPerMm(header.device.cy, header.millimeters.cy);

  const auto file = data.first(header.bytes);
  base::ByteReader stream(file);
  stream.Seek(header.size);
  while (stream.Remaining() > 0) {
    const std::size_t start = stream.Position();
    if (!stream.Has(8)) throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    const std::uint32_t type = stream.U32();
    const std::uint32_t size = stream.U32();
    // Testing size < 8 first keeps size - 8 from wrapping round.
    if (size < 8 || size % 4 != 0 || size - 8 > stream.Remaining())
      throw base::EInvalidGraphic(base::messages::kMetafileInvalid);
    // Skipping before decoding makes the walk advance by Size, whatever the decoder reads or
    // drops.
    stream.Skip(size - 8);
    if (type == emf::EMR_EOF) break;
    DecodeEmfRecord(builder, type, file.subspan(start, size));
  }
  return builder.Finish();
}

}  // namespace rgbhist::metafile
