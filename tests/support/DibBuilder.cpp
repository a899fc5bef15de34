/*
 * Assembles bitmap, icon and PNG fixtures in memory. DibInfoBlock writes header, masks and colour
 * table; PackedDib adds the pixels, and BmpFile and IconDib build on these for a file and an icon
 * image, while IconFile puts a directory in front of finished images. Values go out as the fixture
 * gives them, without checks against each other, so a test can also describe an inconsistent file.
 * MakePng stands apart and leaves the encoding to libpng.
 */
#include "support/DibBuilder.h"

#include <png.h>

#include <stdexcept>

namespace rgbhist {

// The cast keeps the low eight bits, which lets the wider appenders pass shifted values unmasked:
// 0x1234 becomes 0x34, then 0x12.
void PutU8(Bytes& out, std::uint32_t value) { out.push_back(static_cast<std::uint8_t>(value)); }

void PutU16(Bytes& out, std::uint32_t value) {
  PutU8(out, value);
  PutU8(out, value >> 8);
}

void PutU32(Bytes& out, std::uint32_t value) {
  PutU16(out, value);
  PutU16(out, value >> 16);
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes PaddedRows(std::initializer_list<Bytes> rows) {
  Bytes out;
  for (const Bytes& row : rows) {
    Append(out, row);
    // Rounds the whole buffer, which pads just this row because the earlier rows already end on a
    // multiple of 4: 6 bytes grow to 8, and 3 more make 11, padded to 12.
    out.resize((out.size() + 3) / 4 * 4, 0);
  }
  return out;
}

dib::RgbQuad Rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) { return dib::RgbQuad{blue, green, red, 0}; }

Bytes DibInfoBlock(const DibFixture& layout) {
  Bytes out;
  PutU32(out, layout.headerSize);
  // The 12-byte core header stores width and height in 16 bits and has no compression or colour
  // count.
  if (layout.headerSize == 12) {
    PutU16(out, static_cast<std::uint32_t>(layout.width));
    PutU16(out, static_cast<std::uint32_t>(layout.height));
    PutU16(out, layout.planes);
    PutU16(out, layout.bitCount);
  } else {
    // A negative height keeps its two's complement bits, so -2 is stored as 0xFFFFFFFE.
    PutU32(out, static_cast<std::uint32_t>(layout.width));
    PutU32(out, static_cast<std::uint32_t>(layout.height));
    PutU16(out, layout.planes);
    PutU16(out, layout.bitCount);
    // A 16-byte header is already full at this point: 4 + 4 + 4 + 2 + 2.
    if (layout.headerSize >= 40) {
      PutU32(out, layout.compression);
      PutU32(out, 0);  // biSizeImage
      PutU32(out, 2835);
      PutU32(out, 2835);
      PutU32(out, layout.clrUsed);
      PutU32(out, 0);
    }
    // The 64-byte OS/2 header is larger than 52 but has other fields in this place, so its masks
    // follow the header instead. A 52-byte header holds three masks, one of 56 or more also the
    // alpha mask; masks not given are written as zeros.
    const bool masksInside = layout.headerSize >= 52 && layout.headerSize != 64;
    if (masksInside) {
      const auto masks = layout.masks.value_or(std::array<std::uint32_t, 4>{});
      PutU32(out, masks[0]);
      PutU32(out, masks[1]);
      PutU32(out, masks[2]);
      if (layout.headerSize >= 56) PutU32(out, masks[3]);
    }
    // Colour-space and OS/2 fields: filler the readers step over.
    while (out.size() < layout.headerSize) PutU8(out, 0xEE);
    if (!masksInside && layout.masks) {
      for (int i = 0; i < (layout.fourMasksAfterHeader ? 4 : 3); ++i) PutU32(out, (*layout.masks)[i]);
    }
  }
  for (const dib::RgbQuad& c : layout.colors) {
    PutU8(out, c.blue);
    PutU8(out, c.green);
    PutU8(out, c.red);
    if (layout.headerSize != 12) PutU8(out, c.reserved);
  }
  return out;
}

Bytes PackedDib(const DibFixture& layout) {
  Bytes out = DibInfoBlock(layout);
  Append(out, layout.pixels);
  return out;
}

Bytes BmpFile(const DibFixture& layout, std::optional<std::uint32_t> offBits) {
  const Bytes info = DibInfoBlock(layout);
  Bytes out;
  PutU8(out, 'B');
  PutU8(out, 'M');
  PutU32(out, static_cast<std::uint32_t>(kFileHeaderSize + info.size() + layout.pixels.size()));
  PutU32(out, 0);
  // Overriding the offset changes only this field; the pixels still follow the table directly.
  // With a 40-byte header and neither masks nor table it is 14 + 40 = 54.
  PutU32(out, offBits.value_or(static_cast<std::uint32_t>(kFileHeaderSize + info.size())));
  Append(out, info);
  Append(out, layout.pixels);
  return out;
}

Bytes IconFile(const std::vector<IconEntrySpec>& entries, std::uint16_t type) {
  Bytes out;
  PutU16(out, 0);
  PutU16(out, type);
  PutU16(out, static_cast<std::uint32_t>(entries.size()));
  // Images start after the 6-byte directory header and 16 bytes per entry: with two entries the
  // first lies at 38, and if it takes 100 bytes the second lies at 138.
  std::size_t offset = 6 + 16 * entries.size();
  for (const IconEntrySpec& e : entries) {
    PutU8(out, e.width);
    PutU8(out, e.height);
    PutU8(out, 0);
    PutU8(out, 0);
    // Planes and bit count are fixed at 1 and 32, whatever the image itself holds.
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, static_cast<std::uint32_t>(e.image.size()));
    PutU32(out, static_cast<std::uint32_t>(offset));
    offset += e.image.size();
  }
  for (const IconEntrySpec& e : entries) Append(out, e.image);
  return out;
}

Bytes IconDib(DibFixture color, const Bytes& andMask) {
  // Changes the by-value copy only, and only its header field: the colour rows stay as many as the
  // caller supplied.
  color.height *= 2;
  Bytes out = PackedDib(color);
  Append(out, andMask);
  return out;
}

namespace {

// libpng delivers the output in pieces; the I/O pointer is the vector registered with
// png_set_write_fn.
void WriteToBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given explicitly because a null flush function makes libpng use its own, which expects a FILE.
void NoFlush(png_structp) {}

}  // namespace

Bytes MakePng(int width, int height, const Bytes& rgba) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this setjmp with a nonzero value, so later failures
  // also end in this branch. The null tests must come first, since png_jmpbuf needs a valid
  // structure.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write the PNG fixture");
  }
  png_set_write_fn(png, &out, WriteToBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows are taken without padding, so rgba must hold width * height * 4 bytes.
    png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace rgbhist
