#include "dib/DibInfo.h"

#include <algorithm>
#include <bit>

#include "base/GraphicsErrors.h"
#include "dib/BmpFormat.h"

namespace rgbhist::dib {

namespace {

using namespace bmp;

// An information header of any kind, widened to BITMAPINFOHEADER, with the
// masks a V2 or later header carries inside itself.
struct InfoHeader {
  BITMAPINFOHEADER fields;
  bool core = false;  // BITMAPCOREHEADER: RGBTRIPLE table, no compression
  bool os2 = false;   // BITMAPINFOHEADER2: compression 3 and 4 mean other things
  bool hasColorMasks = false;
  bool hasAlphaMask = false;
  BitMasks masks;
};

bool IsKnownHeaderSize(std::uint32_t size) {
  switch (size) {
    case kCoreHeaderSize:
    case kOs2ShortHeaderSize:
    case kInfoHeaderSize:
    case kV2HeaderSize:
    case kV3HeaderSize:
    case kOs2HeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize:
      return true;
    default:
      return false;
  }
}

InfoHeader ReadCoreHeader(base::ByteReader& header) {
  BITMAPCOREHEADER core;
  core.bcSize = header.U32();
  core.bcWidth = header.U16();
  core.bcHeight = header.U16();
  core.bcPlanes = header.U16();
  core.bcBitCount = header.U16();
  InfoHeader info;
  info.core = true;
  info.fields.biSize = core.bcSize;
  info.fields.biWidth = core.bcWidth;
  info.fields.biHeight = core.bcHeight;
  info.fields.biPlanes = core.bcPlanes;
  info.fields.biBitCount = core.bcBitCount;
  return info;
}

InfoHeader ReadInfoHeader(base::ByteReader& header) {
  InfoHeader info;
  BITMAPINFOHEADER& f = info.fields;
  f.biSize = header.U32();
  f.biWidth = header.I32();
  f.biHeight = header.I32();
  f.biPlanes = header.U16();
  f.biBitCount = header.U16();
  info.os2 = f.biSize == kOs2ShortHeaderSize || f.biSize == kOs2HeaderSize;
  if (f.biSize == kOs2ShortHeaderSize) return info;
  f.biCompression = header.U32();
  f.biSizeImage = header.U32();
  f.biXPelsPerMeter = header.I32();
  f.biYPelsPerMeter = header.I32();
  f.biClrUsed = header.U32();
  f.biClrImportant = header.U32();
  if (info.os2 || f.biSize < kV2HeaderSize) return info;
  info.hasColorMasks = true;
  info.masks.red = header.U32();
  info.masks.green = header.U32();
  info.masks.blue = header.U32();
  if (f.biSize >= kV3HeaderSize) {
    info.hasAlphaMask = true;
    info.masks.alpha = header.U32();
  }
  return info;
}

// Reads the header whose size its first DWORD gives, and moves past all of it
// (the colour-space fields of V4 and V5 headers do not change the pixels).
InfoHeader ReadHeader(base::ByteReader& reader) {
  base::ByteReader peek = reader;
  const std::uint32_t size = peek.U32();
  if (!IsKnownHeaderSize(size)) base::Invalid(base::messages::kBitmapInvalid);
  base::ByteReader header = reader.Sub(size);
  return size == kCoreHeaderSize ? ReadCoreHeader(header) : ReadInfoHeader(header);
}

bool IsUncompressedBitCount(std::uint16_t bitCount) {
  switch (bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// The encoding the compression names, if the bit count allows it.
DibEncoding CheckCompression(const InfoHeader& info) {
  const std::uint16_t bitCount = info.fields.biBitCount;
  const bool bitFieldsDepth = bitCount == 16 || bitCount == 32;
  if (info.core && (bitCount == 16 || bitCount == 32)) base::Invalid(base::messages::kBitmapInvalid);
  switch (info.fields.biCompression) {
    case BI_RGB:
      if (!IsUncompressedBitCount(bitCount)) base::Invalid(base::messages::kBitmapInvalid);
      return DibEncoding::kUncompressed;
    case BI_RLE8:
      if (bitCount != 8) base::Invalid(base::messages::kBitmapInvalid);
      return DibEncoding::kRle8;
    case BI_RLE4:
      if (bitCount != 4) base::Invalid(base::messages::kBitmapInvalid);
      return DibEncoding::kRle4;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      // For OS/2 these values are Huffman 1D and RLE24, which are not read.
      if (info.os2 || !bitFieldsDepth) base::Invalid(base::messages::kBitmapInvalid);
      return DibEncoding::kUncompressed;
    default:
      // BI_JPEG and BI_PNG are only for passing data through to printers.
      base::Invalid(base::messages::kBitmapInvalid);
  }
}

// A mask names one field: a single run of set bits within the pixel.
bool IsUsableMask(std::uint32_t mask, int bitCount) {
  if (mask == 0) return true;
  if (bitCount < 32 && (mask >> bitCount) != 0) return false;
  const std::uint32_t field = mask >> std::countr_zero(mask);
  return (field & (field + 1)) == 0;
}

// BI_BITFIELDS masks: inside a V2 or later header, otherwise right after the
// 40-byte header (three, or four for BI_ALPHABITFIELDS).
BitMasks ReadMasks(const InfoHeader& info, base::ByteReader& reader) {
  BitMasks masks = info.masks;
  if (!info.hasColorMasks) {
    masks.red = reader.U32();
    masks.green = reader.U32();
    masks.blue = reader.U32();
    masks.alpha = info.fields.biCompression == BI_ALPHABITFIELDS ? reader.U32() : 0;
  }
  const int bitCount = info.fields.biBitCount;
  if (masks.red == 0 && masks.green == 0 && masks.blue == 0) base::Invalid(base::messages::kBitmapInvalid);
  for (std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
    if (!IsUsableMask(mask, bitCount)) base::Invalid(base::messages::kBitmapInvalid);
  }
  return masks;
}

// Reads the addressable entries of the colour table and counts the bytes of
// the ones that no pixel can reach. A table longer than 2^bitCount entries
// keeps only its first 2^bitCount: the others are unreachable.
void ReadColorTable(const InfoHeader& info, base::ByteReader& reader, std::uint64_t tableEnd, DibInfo& out) {
  const int bitCount = info.fields.biBitCount;
  const std::size_t entrySize = info.core ? kRgbTripleSize : kRgbQuadSize;
  const bool indexed = bitCount <= 8;
  const std::uint64_t addressable = indexed ? std::uint64_t{1} << bitCount : 0;
  std::uint64_t entries = info.fields.biClrUsed;
  if (entries == 0) entries = addressable;

  // Writers of old files sometimes store fewer than 2^bitCount entries and
  // let bfOffBits say where the pixels begin.
  const std::uint64_t tableStart = reader.Position();
  if (tableEnd >= tableStart) entries = std::min(entries, (tableEnd - tableStart) / entrySize);

  const std::uint64_t kept = std::min(entries, addressable);
  out.layout.colorTable.resize(static_cast<std::size_t>(kept));
  for (RgbQuad& entry : out.layout.colorTable) {
    entry.blue = reader.U8();
    entry.green = reader.U8();
    entry.red = reader.U8();
    entry.reserved = info.core ? 0 : reader.U8();
  }
  out.skippedTableBytes = (entries - kept) * entrySize;
}

}  // namespace

DibInfo ReadDibInfo(base::ByteReader& reader, std::uint64_t tableEnd) {
  const InfoHeader info = ReadHeader(reader);
  const BITMAPINFOHEADER& f = info.fields;
  if (f.biWidth <= 0 || f.biHeight == 0 || f.biPlanes != 1) base::Invalid(base::messages::kBitmapInvalid);
  // Its magnitude would not fit in the same type.
  if (f.biHeight == std::numeric_limits<std::int32_t>::min()) base::Invalid(base::messages::kBitmapInvalid);

  DibInfo out;
  out.encoding = CheckCompression(info);
  out.topDown = f.biHeight < 0;
  // Run-length data always run from the bottom row up.
  if (out.topDown && out.encoding != DibEncoding::kUncompressed) base::Invalid(base::messages::kBitmapInvalid);

  out.layout.width = f.biWidth;
  out.layout.bitCount = f.biBitCount;
  const std::optional<std::size_t> stride = DibStride(f.biWidth, f.biBitCount);
  if (!stride) base::Invalid(base::messages::kBitmapInvalid);
  out.layout.stride = *stride;
  SetDibRows(out, f.biHeight < 0 ? -f.biHeight : f.biHeight);

  const bool bitFields = f.biCompression == BI_BITFIELDS || f.biCompression == BI_ALPHABITFIELDS;
  if (bitFields) out.layout.masks = ReadMasks(info, reader);
  ReadColorTable(info, reader, tableEnd, out);
  return out;
}

void SetDibRows(DibInfo& info, int rows) {
  const std::int64_t pixels = std::int64_t{info.layout.width} * rows;
  if (rows <= 0 || pixels > kMaxPicturePixels) base::Invalid(base::messages::kBitmapInvalid);
  // stride is below 2^34 and rows below 2^31: the product fits in 64 bits.
  const std::uint64_t bytes = static_cast<std::uint64_t>(info.layout.stride) * static_cast<std::uint64_t>(rows);
  if (bytes > std::numeric_limits<std::size_t>::max()) base::Invalid(base::messages::kBitmapInvalid);
  info.layout.height = rows;
  info.imageBytes = bytes;
}

}  // namespace rgbhist::dib
