#include "metafile/EmfHeader.h"

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/EmfRecordTypes.h"

namespace {

// The Header object alone, without the extensions later versions add.
constexpr std::uint32_t kMinHeaderSize = 88;
constexpr std::size_t kSignatureOffset = 40;

metafile::Rect ReadRectL(ByteReader& reader) {
  metafile::Rect r;
  r.left = reader.I32();
  r.top = reader.I32();
  r.right = reader.I32();
  r.bottom = reader.I32();
  return r;
}

metafile::Size ReadSizeL(ByteReader& reader) {
  const std::int32_t cx = reader.I32();
  return metafile::Size{cx, reader.I32()};
}

}  // namespace

bool StartsLikeEmf(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && ByteReader(data).U32() == emf::EMR_HEADER;
}

EmfHeader ReadEmfHeader(std::span<const std::uint8_t> data) {
  // The signature decides first, so that a short file of another kind is
  // refused rather than taken for a cut-off metafile.
  if (data.size() >= kSignatureOffset + 4) {
    ByteReader signature(data.subspan(kSignatureOffset, 4));
    if (signature.U32() != emf::ENHMETA_SIGNATURE) Invalid(graphics_messages::kMetafileInvalid);
  }
  ByteReader reader(data);
  EmfHeader header;
  if (reader.U32() != emf::EMR_HEADER) Invalid(graphics_messages::kMetafileInvalid);
  header.size = reader.U32();
  header.bounds = ReadRectL(reader);
  header.frame = ReadRectL(reader);
  reader.Skip(4);  // Signature, checked above
  reader.Skip(4);  // Version: 0x00010000, though producers vary; nothing depends on it
  header.bytes = reader.U32();
  header.records = reader.U32();
  header.handles = reader.U16();
  reader.Skip(2 + 4 + 4 + 4);  // Reserved, nDescription, offDescription, nPalEntries
  header.device = ReadSizeL(reader);
  header.millimeters = ReadSizeL(reader);

  if (header.size < kMinHeaderSize || header.size % 4 != 0 || header.size > header.bytes)
    Invalid(graphics_messages::kMetafileInvalid);
  // Every record takes at least 8 bytes; slot 0 of the object table is the
  // metafile itself, so a table has at least one entry.
  if (header.records < 1 || header.records > header.bytes / 8 || header.handles < 1)
    Invalid(graphics_messages::kMetafileInvalid);
  if (header.frame.right < header.frame.left || header.frame.bottom < header.frame.top)
    Invalid(graphics_messages::kMetafileInvalid);
  if (header.bytes > data.size()) throw EReadError();
  return header;
}
