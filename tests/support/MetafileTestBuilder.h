#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace rgbhist {

// Builders for metafile fixtures made byte by byte: a record's parameters
// are written in the order the published formats give them.
namespace mftest {

class Bytes {
 public:
  Bytes& U8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8)); }
  Bytes& I16(std::int16_t v) { return U16(static_cast<std::uint16_t>(v)); }
  Bytes& U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16)); }
  Bytes& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  Bytes& F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
  Bytes& Append(const std::vector<std::uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& Append(const Bytes& bytes) { return Append(bytes.data_); }
  // RectL / Rect: left, top, right, bottom.
  Bytes& RectL(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { return I32(l).I32(t).I32(r).I32(b); }
  Bytes& Zeros(std::size_t n) {
    data_.resize(data_.size() + n, 0);
    return *this;
  }
  // A UTF-16LE string of ASCII text.
  Bytes& Wide(const std::string& text) {
    for (char c : text) U16(static_cast<std::uint8_t>(c));
    return *this;
  }
  Bytes& Ansi(const std::string& text) {
    for (char c : text) U8(static_cast<std::uint8_t>(c));
    return *this;
  }
  std::size_t Size() const { return data_.size(); }
  const std::vector<std::uint8_t>& Data() const { return data_; }

 private:
  std::vector<std::uint8_t> data_;
};

inline void PutU16(std::vector<std::uint8_t>& data, std::size_t offset, std::uint16_t value) {
  data[offset] = static_cast<std::uint8_t>(value);
  data[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32(std::vector<std::uint8_t>& data, std::size_t offset, std::uint32_t value) {
  PutU16(data, offset, static_cast<std::uint16_t>(value));
  PutU16(data, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16);
}

// An enhanced metafile. By default the reference device is 96 dpi and the
// frame one inch square, so that in MM_TEXT one logical unit is one pixel of
// a 96 x 96 picture.
class EmfBuilder {
 public:
  // Header field offsets, for tests that spoil one.
  static constexpr std::size_t kSizeOffset = 4;
  static constexpr std::size_t kFrameOffset = 24;
  static constexpr std::size_t kSignatureOffset = 40;
  static constexpr std::size_t kBytesOffset = 48;
  static constexpr std::size_t kRecordsOffset = 52;
  static constexpr std::size_t kHandlesOffset = 56;
  static constexpr std::size_t kHeaderSize = 108;

  explicit EmfBuilder(std::int32_t frameRight = 2540, std::int32_t frameBottom = 2540, std::uint16_t handles = 8)
      : frameRight_(frameRight), frameBottom_(frameBottom), handles_(handles) {}

  // Any record: Type, Size, then the parameters padded to 4 bytes.
  EmfBuilder& Record(std::uint32_t type, const Bytes& params = {}) {
    Bytes padded = params;
    while (padded.Size() % 4 != 0) padded.U8(0);
    records_.U32(type).U32(static_cast<std::uint32_t>(8 + padded.Size())).Append(padded);
    ++count_;
    return *this;
  }
  // A record whose Size field is written as given.
  EmfBuilder& RawRecord(std::uint32_t type, std::uint32_t size, const Bytes& params = {}) {
    records_.U32(type).U32(size).Append(params);
    ++count_;
    return *this;
  }

  EmfBuilder& CreateBrush(std::uint32_t slot, std::uint32_t color, std::uint32_t style = 0, std::uint32_t hatch = 0) {
    return Record(39, Bytes().U32(slot).U32(style).U32(color).U32(hatch));  // EMR_CREATEBRUSHINDIRECT
  }
  EmfBuilder& CreatePen(std::uint32_t slot, std::uint32_t style, std::int32_t width, std::uint32_t color) {
    return Record(38, Bytes().U32(slot).U32(style).I32(width).I32(0).U32(color));  // EMR_CREATEPEN
  }
  EmfBuilder& SelectObject(std::uint32_t slot) { return Record(37, Bytes().U32(slot)); }
  EmfBuilder& DeleteObject(std::uint32_t slot) { return Record(40, Bytes().U32(slot)); }
  EmfBuilder& Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    return Record(43, Bytes().RectL(l, t, r, b));  // EMR_RECTANGLE
  }
  EmfBuilder& SetMapMode(std::uint32_t mode) { return Record(17, Bytes().U32(mode)); }
  EmfBuilder& SetWindowExt(std::int32_t cx, std::int32_t cy) { return Record(9, Bytes().I32(cx).I32(cy)); }
  EmfBuilder& SetWindowOrg(std::int32_t x, std::int32_t y) { return Record(10, Bytes().I32(x).I32(y)); }
  EmfBuilder& SetViewportExt(std::int32_t cx, std::int32_t cy) { return Record(11, Bytes().I32(cx).I32(cy)); }
  EmfBuilder& SetViewportOrg(std::int32_t x, std::int32_t y) { return Record(12, Bytes().I32(x).I32(y)); }
  EmfBuilder& SaveDC() { return Record(33); }
  EmfBuilder& RestoreDC(std::int32_t saved) { return Record(34, Bytes().I32(saved)); }
  // EMR_POLYGON16 and friends: Bounds, Count, PointS.
  EmfBuilder& Poly16(std::uint32_t type, const std::vector<std::int16_t>& xy) {
    Bytes params;
    params.RectL(0, 0, 0, 0).U32(static_cast<std::uint32_t>(xy.size() / 2));
    for (std::int16_t v : xy) params.I16(v);
    return Record(type, params);
  }
  // EMR_EXTTEXTOUTW with its EmrText, the string and an optional spacing array.
  EmfBuilder& TextOutW(std::int32_t x, std::int32_t y, const std::string& text,
                       const std::vector<std::int32_t>& dx = {}, std::uint32_t options = 0) {
    const std::uint32_t fixed = 8 + 16 + 4 + 8 + 8 + 4 + 4 + 4 + 16 + 4;  // up to and with offDx
    const std::uint32_t stringBytes = static_cast<std::uint32_t>((text.size() * 2 + 3) / 4 * 4);
    Bytes params;
    params.RectL(0, 0, 0, 0).U32(1).F32(0).F32(0);
    params.I32(x).I32(y).U32(static_cast<std::uint32_t>(text.size())).U32(fixed).U32(options).RectL(0, 0, 0, 0);
    params.U32(dx.empty() ? 0 : fixed + stringBytes);
    params.Wide(text);
    while ((params.Size() + 8) % 4 != 0) params.U8(0);
    for (std::int32_t d : dx) params.I32(d);
    return Record(84, params);
  }
  EmfBuilder& CreateFont(std::uint32_t slot, std::int32_t height, const std::string& face, std::int32_t weight = 400) {
    Bytes params;
    params.U32(slot).I32(height).I32(0).I32(0).I32(0).I32(weight).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    Bytes name;
    name.Wide(face);
    name.Zeros(64 - name.Size());
    params.Append(name);
    return Record(82, params);  // EMR_EXTCREATEFONTINDIRECTW
  }

  std::vector<std::uint8_t> Build(bool withEof = true) const {
    Bytes records = records_;
    std::uint32_t count = count_ + 1;
    if (withEof) {
      records.U32(14).U32(20).U32(0).U32(16).U32(20);  // EMR_EOF: no palette
      ++count;
    }
    const auto total = static_cast<std::uint32_t>(kHeaderSize + records.Size());
    Bytes header;
    header.U32(1).U32(kHeaderSize);
    header.RectL(0, 0, frameRight_ * 96 / 2540, frameBottom_ * 96 / 2540);  // Bounds, device pixels
    header.RectL(0, 0, frameRight_, frameBottom_);                          // Frame, 0.01 mm
    header.U32(0x464D4520).U32(0x10000).U32(total).U32(count).U16(handles_).U16(0);
    header.U32(0).U32(0).U32(0);     // nDescription, offDescription, nPalEntries
    header.I32(960).I32(960);        // Device: 96 dpi ...
    header.I32(254).I32(254);        // ... over 254 mm
    header.U32(0).U32(0).U32(0);     // cbPixelFormat, offPixelFormat, bOpenGL
    header.I32(254000).I32(254000);  // Micrometers
    header.Append(records);
    return header.Data();
  }

 private:
  std::int32_t frameRight_;
  std::int32_t frameBottom_;
  std::uint16_t handles_;
  Bytes records_;
  std::uint32_t count_ = 0;
};

// A placeable Windows metafile. By default the box is 96 units square at 96
// units per inch: one unit is one pixel of a 96 x 96 picture.
class WmfBuilder {
 public:
  static constexpr std::size_t kChecksumOffset = 20;
  static constexpr std::size_t kMetaHeaderOffset = 22;

  explicit WmfBuilder(std::int16_t right = 96, std::int16_t bottom = 96, std::uint16_t inch = 96,
                      std::uint16_t objects = 8)
      : right_(right), bottom_(bottom), inch_(inch), objects_(objects) {}

  // Any record: Size in words, Function, then the parameter words.
  WmfBuilder& Record(std::uint16_t function, const Bytes& params = {}) {
    Bytes padded = params;
    if (padded.Size() % 2 != 0) padded.U8(0);
    records_.U32(static_cast<std::uint32_t>(3 + padded.Size() / 2)).U16(function).Append(padded);
    return *this;
  }
  WmfBuilder& RawRecord(std::uint32_t words, std::uint16_t function, const Bytes& params = {}) {
    records_.U32(words).U16(function).Append(params);
    return *this;
  }
  WmfBuilder& CreateBrush(std::uint32_t color, std::uint16_t style = 0) {
    return Record(0x02FC, Bytes().U16(style).U32(color).U16(0));  // META_CREATEBRUSHINDIRECT
  }
  WmfBuilder& CreatePen(std::uint16_t style, std::int16_t width, std::uint32_t color) {
    return Record(0x02FA, Bytes().U16(style).I16(width).I16(0).U32(color));  // META_CREATEPENINDIRECT
  }
  WmfBuilder& SelectObject(std::uint16_t slot) { return Record(0x012D, Bytes().U16(slot)); }
  WmfBuilder& DeleteObject(std::uint16_t slot) { return Record(0x01F0, Bytes().U16(slot)); }
  // META_RECTANGLE: bottom, right, top, left.
  WmfBuilder& Rectangle(std::int16_t l, std::int16_t t, std::int16_t r, std::int16_t b) {
    return Record(0x041B, Bytes().I16(b).I16(r).I16(t).I16(l));
  }
  // META_CREATEREGION of rectangles {left, top, right, bottom}, one scan
  // each, so they must not share rows.
  static Bytes Region(const std::vector<std::array<std::int16_t, 4>>& rects, std::uint16_t objectType = 6) {
    Bytes scans;
    for (const auto& [l, t, r, b] : rects) scans.U16(2).I16(t).I16(b).I16(l).I16(r).U16(2);
    Bytes region;
    region.U16(0).U16(objectType).U32(0).U16(static_cast<std::uint16_t>(22 + scans.Size()));
    region.U16(static_cast<std::uint16_t>(rects.size())).U16(2).I16(0).I16(0).I16(0).I16(0);
    return region.Append(scans);
  }
  WmfBuilder& CreateRegion(const std::vector<std::array<std::int16_t, 4>>& rects) {
    return Record(0x06FF, Region(rects));
  }
  WmfBuilder& SetWindowOrg(std::int16_t x, std::int16_t y) { return Record(0x020B, Bytes().I16(y).I16(x)); }
  WmfBuilder& SetWindowExt(std::int16_t x, std::int16_t y) { return Record(0x020C, Bytes().I16(y).I16(x)); }
  WmfBuilder& SetMapMode(std::uint16_t mode) { return Record(0x0103, Bytes().U16(mode)); }

  std::vector<std::uint8_t> Build(bool withEof = true) const {
    Bytes records = records_;
    if (withEof) records.U32(3).U16(0);
    Bytes placeable;
    placeable.U32(0x9AC6CDD7).U16(0).I16(0).I16(0).I16(right_).I16(bottom_).U16(inch_).U32(0);
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
      checksum ^= static_cast<std::uint16_t>(placeable.Data()[i] | (placeable.Data()[i + 1] << 8));
    placeable.U16(checksum);
    const auto words = static_cast<std::uint32_t>(9 + records.Size() / 2);
    // META_HEADER: Type (disk), HeaderSize 9, Version 0x0300, Size,
    // NumberOfObjects, MaxRecord, NumberOfMembers.
    placeable.U16(2).U16(9).U16(0x0300).U32(words).U16(objects_).U32(words).U16(0);
    placeable.Append(records);
    return placeable.Data();
  }

 private:
  std::int16_t right_;
  std::int16_t bottom_;
  std::uint16_t inch_;
  std::uint16_t objects_;
  Bytes records_;
};

// Recomputes the placeable header's checksum after a test changed a field.
inline void FixWmfChecksum(std::vector<std::uint8_t>& data) {
  std::uint16_t checksum = 0;
  for (std::size_t i = 0; i < 20; i += 2) checksum ^= static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
  PutU16(data, WmfBuilder::kChecksumOffset, checksum);
}

}  // namespace mftest

}  // namespace rgbhist
