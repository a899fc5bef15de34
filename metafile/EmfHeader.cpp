#include "metafile/EmfHeader.h"

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/EmfRecordTypes.h"

namespace rgbhist::metafile {

namespace {

// The Header object alone, without the extensions later versions add.
constexpr std::uint32_t kMinHeaderSize = 88;
constexpr std::size_t kSignatureOffset = 40;

metafile::Rect ReadRectL(base::ByteReader& reader) {
  metafile::Rect r;
  r.left = reader.I32();
  r.top = reader.I32();
  r.right = reader.I32();
  r.bottom = reader.I32();
  return r;
}

metafile::Size ReadSizeL(base::ByteReader& reader) {
  const std::int32_t cx = reader.I32();
  return metafile::Size{cx, reader.I32()};
}

}  // namespace

bool StartsLikeEmf(std::span<const std::uint8_t> data) {
  return data.size() >= 4 && base::ByteReader(data).U32() == emf::EMR_HEADER;
}

EmfHeader ReadEmfHeader(std::span<const std::uint8_t> data) {
  // The signature decides first, so that a short file of another kind is
  // refused rather than taken for a cut-off metafile.
  if (data.size() >= kSignatureOffset + 4) {
    base::ByteReader signature(data.subspan(kSignatureOffset, 4));
    if (signature.U32() != emf::ENHMETA_SIGNATURE) base::Invalid(base::messages::kMetafileInvalid);
  }
  base::ByteReader reader(data);
  EmfHeader header;
  if (reader.U32() != emf::EMR_HEADER) base::Invalid(base::messages::kMetafileInvalid);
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
    base::Invalid(base::messages::kMetafileInvalid);
  // Every record takes at least 8 bytes; slot 0 of the object table is the
  // metafile itself, so a table has at least one entry.
  if (header.records < 1 || header.records > header.bytes / 8 || header.handles < 1)
    base::Invalid(base::messages::kMetafileInvalid);
  if (header.frame.right < header.frame.left || header.frame.bottom < header.frame.top)
    base::Invalid(base::messages::kMetafileInvalid);
  if (header.bytes > data.size()) throw base::EReadError();
  return header;
}

}  // namespace rgbhist::metafile
