#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MetafileTestBuilder.h"
#include "metafile/EmfRecordTypes.h"
#include "metafile/GdiConstants.h"
#include "metafile/WmfRecordTypes.h"

namespace rgbhist {

// Metafiles that are cheap to write and costly to play or to hold: each
// record asks for far more work or memory than its bytes. Sized by their
// arguments, so that a test builds a few records and a benchmark as many as
// fit in 64 KB, or more. Most draw into a picture whose logical units are
// the image box's pixels.
namespace mftest::hostile {

inline constexpr int kBoxWidth = 329;
inline constexpr int kBoxHeight = 241;
// The frame, in 0.01 mm, that is the box at 96 dpi.
inline constexpr std::int32_t kBoxFrameRight = kBoxWidth * 2540 / 96;
inline constexpr std::int32_t kBoxFrameBottom = kBoxHeight * 2540 / 96;

inline EmfBuilder BoxEmf(std::uint16_t handles = 8) { return EmfBuilder(kBoxFrameRight, kBoxFrameBottom, handles); }

// A BITMAPINFOHEADER with a two-entry colour table (black, white).
inline Bytes DibHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount, std::uint32_t compression,
                       std::uint32_t imageBytes) {
  Bytes header;
  header.U32(40).I32(width).I32(height).U16(1).U16(bitCount).U32(compression).U32(imageBytes);
  header.U32(0).U32(0).U32(2).U32(0).U32(0x000000).U32(0xFFFFFF);
  return header;
}

// RLE8 data that decodes to `width` x `height` pixels of index 0: an
// end-of-bitmap escape, padded with zeros to as many bytes as the decoder's
// expansion rule asks of that many pixels.
inline Bytes RleData(std::int32_t width, std::int32_t height) {
  // The rule: at most 128 bytes of picture, as 8-bit rows padded to 4 bytes,
  // per byte the DIB holds (the bits alone are enough here).
  const std::uint64_t picture = (std::uint64_t(width) + 3) / 4 * 4 * std::uint64_t(height);
  constexpr std::uint64_t kPerByte = 128;
  const std::uint64_t bytes = std::max<std::uint64_t>(2, (picture + kPerByte - 1) / kPerByte);
  Bytes data;
  data.U8(0).U8(1).Zeros(static_cast<std::size_t>(bytes - 2));
  while (data.Size() % 4 != 0) data.U8(0);
  return data;
}

// EMR_STRETCHDIBITS of a DIB (header and bits) onto the whole box.
inline Bytes StretchDibits(const Bytes& header, const Bytes& bits, std::int32_t width, std::int32_t height) {
  const auto cbBmi = static_cast<std::uint32_t>(header.Size());
  const auto cbBits = static_cast<std::uint32_t>(bits.Size());
  Bytes params;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).I32(0).I32(0).I32(0).I32(0).I32(width).I32(height);
  params.U32(80).U32(cbBmi).U32(80 + cbBmi).U32(cbBits).U32(metafile::gdi::DIB_RGB_COLORS).U32(metafile::gdi::SRCCOPY);
  params.I32(kBoxWidth).I32(kBoxHeight);
  return params.Append(header).Append(bits);
}

// EMR_TRANSPARENTBLT or EMR_STRETCHBLT (the same layout) of a DIB onto the
// whole box.
inline Bytes Blt(const Bytes& header, const Bytes& bits, std::int32_t width, std::int32_t height,
                 std::uint32_t ropOrColour) {
  const auto cbBmi = static_cast<std::uint32_t>(header.Size());
  Bytes params;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).I32(0).I32(0).I32(kBoxWidth).I32(kBoxHeight).U32(ropOrColour);
  params.I32(0).I32(0).F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0).U32(metafile::gdi::DIB_RGB_COLORS);
  params.U32(108).U32(cbBmi).U32(108 + cbBmi).U32(static_cast<std::uint32_t>(bits.Size())).I32(width).I32(height);
  return params.Append(header).Append(bits);
}

// EMR_GRADIENTFILL: `figures` triangles (or horizontal rectangles), all of
// the three (two) vertices that cover the whole box.
inline std::vector<std::uint8_t> GradientFills(int figures, bool triangles) {
  Bytes params;
  const std::uint32_t vertices = triangles ? 3 : 2;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).U32(vertices).U32(static_cast<std::uint32_t>(figures));
  params.U32(triangles ? 2 : 0);
  if (triangles) {
    params.I32(-10).I32(-10).U16(0xFF00).U16(0).U16(0).U16(0);
    params.I32(2 * kBoxWidth + 20).I32(-10).U16(0).U16(0xFF00).U16(0).U16(0);
    params.I32(-10).I32(2 * kBoxHeight + 20).U16(0).U16(0).U16(0xFF00).U16(0);
  } else {
    params.I32(0).I32(0).U16(0xFF00).U16(0).U16(0).U16(0);
    params.I32(kBoxWidth).I32(kBoxHeight).U16(0).U16(0).U16(0xFF00).U16(0);
  }
  for (int i = 0; i < figures; ++i) {
    params.U32(0).U32(1);
    if (triangles) params.U32(2);
  }
  return BoxEmf().Record(metafile::emf::EMR_GRADIENTFILL, params).Build();
}

// A small font selected in slot 1, transparent background.
inline EmfBuilder TextEmf(std::int32_t height = -12) {
  EmfBuilder emf = BoxEmf();
  emf.CreateFont(1, height, "DejaVu Sans")
      .SelectObject(1)
      .Record(metafile::emf::EMR_SETBKMODE, Bytes().U32(metafile::gdi::TRANSPARENT));
  return emf;
}

// `strings` EMR_EXTTEXTOUTW records of `chars` characters each, one row
// apart.
inline std::vector<std::uint8_t> LongStrings(int strings, int chars) {
  EmfBuilder emf = TextEmf();
  const std::string text(static_cast<std::size_t>(chars), 'H');
  for (int i = 0; i < strings; ++i) emf.TextOutW(0, (i * 7) % kBoxHeight, text);
  return emf.Build();
}

// One EMR_POLYTEXTOUTA whose `strings` texts all point at the same
// `chars` characters and the same spacing array of zeros: every glyph lands
// on the first, inside the box.
inline std::vector<std::uint8_t> SharedStrings(int strings, int chars, std::int32_t fontHeight = -12) {
  const auto n = static_cast<std::uint32_t>(strings);
  const auto count = static_cast<std::uint32_t>(chars);
  const std::uint32_t offString = 8 + 32 + 40 * n;
  const std::uint32_t offDx = offString + (count + 3) / 4 * 4;
  Bytes texts;
  for (std::uint32_t i = 0; i < n; ++i) {
    texts.I32(static_cast<std::int32_t>(i % 300)).I32(static_cast<std::int32_t>(i % 220)).U32(count).U32(offString);
    texts.U32(0).RectL(0, 0, 0, 0).U32(offDx);
  }
  Bytes record;
  record.RectL(0, 0, 0, 0).U32(1).F32(0).F32(0).U32(n).Append(texts);
  record.Ansi(std::string(count, 'H'));
  while ((record.Size() + 8) % 4 != 0) record.U8(0);
  record.Zeros(std::size_t{count} * 4);
  return TextEmf(fontHeight).Record(metafile::emf::EMR_POLYTEXTOUTA, record).Build();
}

// Points of a zigzag whose every edge runs across the whole box.
inline Bytes ZigzagPoints(int points) {
  Bytes xy;
  for (int i = 0; i < points; ++i) {
    xy.I16(static_cast<std::int16_t>(std::int64_t{i} * kBoxWidth / points));
    xy.I16(static_cast<std::int16_t>(i % 2 == 0 ? -10 : kBoxHeight + 10));
  }
  return xy;
}

// `records` EMR_POLYGON16 (or EMR_POLYLINE16) records of `points` points,
// with the pen the caller selected in slot 2 (none: the default pen).
inline std::vector<std::uint8_t> Zigzags(int records, int points, bool polygon, EmfBuilder emf = TextEmf()) {
  Bytes params;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).U32(static_cast<std::uint32_t>(points)).Append(ZigzagPoints(points));
  emf.CreateBrush(3, Rgb(200, 30, 30)).SelectObject(3);
  for (int i = 0; i < records; ++i)
    emf.Record(polygon ? metafile::emf::EMR_POLYGON16 : metafile::emf::EMR_POLYLINE16, params);
  return emf.Build();
}

// An EMR_EXTCREATEPEN in slot 2, selected.
inline EmfBuilder WithPen(std::uint32_t style, std::uint32_t width, const std::vector<std::uint32_t>& dashes = {}) {
  EmfBuilder emf = TextEmf();
  Bytes pen;
  pen.U32(2).U32(0).U32(0).U32(0).U32(0).U32(style).U32(width).U32(metafile::gdi::BS_SOLID).U32(Rgb(0, 0, 200)).U32(0);
  pen.U32(static_cast<std::uint32_t>(dashes.size()));
  for (std::uint32_t d : dashes) pen.U32(d);
  return emf.Record(metafile::emf::EMR_EXTCREATEPEN, pen).SelectObject(2);
}

// `lines` horizontal lines from x = -2e9 to 2e9 across the box, in the
// selected pen.
inline std::vector<std::uint8_t> LongLines(int lines, EmfBuilder emf) {
  for (int i = 0; i < lines; ++i) {
    const std::int32_t y = i % kBoxHeight;
    emf.Record(metafile::emf::EMR_MOVETOEX, Bytes().I32(-2000000000).I32(y));
    emf.Record(metafile::emf::EMR_LINETO, Bytes().I32(2000000000).I32(y));
  }
  return emf.Build();
}

// A polyline of `points` points across the box, in the pen the caller
// selected, under a mapping that squeezes the x axis 99 times and
// stretches the y axis so that a pen `penUnits` wide reaches over all of
// the box's rows: a window of 32,571 x `penUnits` units on the box. Its
// points run along the middle row, every other one `rise` units lower.
// Each of the pen's joins, or each of its dashes, crosses every row of the
// box however little the line itself rises.
inline std::vector<std::uint8_t> TallPenPolyline(int points, std::int32_t penUnits, std::int32_t rise, EmfBuilder emf) {
  const std::int32_t wide = kBoxWidth * 99;  // within 16 bits
  emf.SetMapMode(metafile::gdi::MM_ANISOTROPIC).SetWindowExt(wide, penUnits).SetViewportExt(kBoxWidth, kBoxHeight);
  std::vector<std::int16_t> xy;
  for (int i = 0; i < points; ++i) {
    xy.push_back(static_cast<std::int16_t>(std::int64_t{i} * wide / std::max(points - 1, 1)));
    xy.push_back(static_cast<std::int16_t>(penUnits / 2 + (i % 2) * rise));
  }
  return emf.Poly16(metafile::emf::EMR_POLYLINE16, xy).Build();
}

// A RegionData of rectangles.
inline Bytes RegionData(const std::vector<std::array<std::int32_t, 4>>& rects) {
  Bytes data;
  data.U32(32).U32(1).U32(static_cast<std::uint32_t>(rects.size())).U32(static_cast<std::uint32_t>(16 * rects.size()));
  data.RectL(0, 0, kBoxWidth, kBoxHeight);
  for (const auto& [l, t, r, b] : rects) data.RectL(l, t, r, b);
  return data;
}

inline Bytes SelectClipRegion(std::uint32_t mode, const Bytes& data) {
  return Bytes().U32(static_cast<std::uint32_t>(data.Size())).U32(mode).Append(data);
}

// The clip made a checkerboard of single pixels (every other row XOR every
// other column): as many rectangles as a region of the box can have.
inline EmfBuilder CheckerboardClip() {
  std::vector<std::array<std::int32_t, 4>> rows, columns;
  for (std::int32_t y = 0; y < kBoxHeight; y += 2) rows.push_back({0, y, kBoxWidth, y + 1});
  for (std::int32_t x = 0; x < kBoxWidth; x += 2) columns.push_back({x, 0, x + 1, kBoxHeight});
  EmfBuilder emf = TextEmf();
  emf.CreateBrush(3, Rgb(30, 160, 30)).SelectObject(3).SelectObject(0x80000000 | metafile::gdi::NULL_PEN);
  emf.Record(metafile::emf::EMR_EXTSELECTCLIPRGN, SelectClipRegion(metafile::gdi::RGN_COPY, RegionData(rows)));
  emf.Record(metafile::emf::EMR_EXTSELECTCLIPRGN, SelectClipRegion(metafile::gdi::RGN_XOR, RegionData(columns)));
  return emf;
}

// Under the checkerboard clip: `steps` times, a one-pixel hole cut out of
// the clip and then (with `fill`) the whole box filled.
inline std::vector<std::uint8_t> ClipChurn(int steps, bool fill) {
  EmfBuilder emf = CheckerboardClip();
  for (int i = 0; i < steps; ++i) {
    const std::int32_t x = (i * 7) % kBoxWidth, y = (i * 13) % kBoxHeight;
    emf.Record(metafile::emf::EMR_EXCLUDECLIPRECT, Bytes().RectL(x, y, x + 1, y + 1));
    if (fill) emf.Rectangle(-1, -1, kBoxWidth + 1, kBoxHeight + 1);
  }
  return emf.Build();
}

// A DIB pattern brush of `width` x `height` pixels (run-length coded, so it
// takes a few bytes), then `fills` times: the viewport moved by a pixel and
// the whole box filled with it.
inline std::vector<std::uint8_t> PatternFills(int fills, std::int32_t width, std::int32_t height) {
  const Bytes header = DibHeader(width, height, 8, 1, 0);
  const Bytes bits = RleData(width, height);
  Bytes brush;
  brush.U32(3).U32(metafile::gdi::DIB_RGB_COLORS).U32(32).U32(static_cast<std::uint32_t>(header.Size()));
  brush.U32(32 + static_cast<std::uint32_t>(header.Size())).U32(static_cast<std::uint32_t>(bits.Size()));
  brush.Append(header).Append(bits);
  EmfBuilder emf = TextEmf();
  emf.Record(metafile::emf::EMR_CREATEDIBPATTERNBRUSHPT, brush)
      .SelectObject(3)
      .SelectObject(0x80000000 | metafile::gdi::NULL_PEN);
  for (int i = 0; i < fills; ++i) {
    emf.SetViewportOrg(i % 2, 0);
    emf.Rectangle(-1, -1, kBoxWidth + 1, kBoxHeight + 1);
  }
  return emf.Build();
}

// `blts` transfers (EMR_TRANSPARENTBLT, or EMR_STRETCHBLT with HALFTONE)
// of a run-length coded `width` x `height` bitmap onto the whole box.
inline std::vector<std::uint8_t> BigBlts(int blts, std::int32_t width, std::int32_t height, bool transparent) {
  const Bytes header = DibHeader(width, height, 8, 1, 0);
  const Bytes bits = RleData(width, height);
  EmfBuilder emf = BoxEmf();
  emf.Record(metafile::emf::EMR_SETSTRETCHBLTMODE, Bytes().U32(metafile::gdi::HALFTONE));
  for (int i = 0; i < blts; ++i) {
    emf.Record(transparent ? metafile::emf::EMR_TRANSPARENTBLT : metafile::emf::EMR_STRETCHBLT,
               Blt(header, bits, width, height, transparent ? 0xFFFFFF : metafile::gdi::SRCCOPY));
  }
  return emf.Build();
}

// `curves` Bézier curves whose control points lie far outside the box.
inline std::vector<std::uint8_t> FarBeziers(int curves) {
  Bytes params;
  params.RectL(0, 0, kBoxWidth, kBoxHeight).U32(static_cast<std::uint32_t>(1 + 3 * curves)).I16(0).I16(0);
  for (int i = 0; i < curves; ++i) params.I16(32767).I16(-32768).I16(-32768).I16(32767).I16(kBoxWidth).I16(kBoxHeight);
  return TextEmf().Record(metafile::emf::EMR_POLYBEZIER16, params).Build();
}

// `paths` times: a zigzag of `points` points made the path and combined
// into the clip.
inline std::vector<std::uint8_t> ClipPaths(int paths, int points) {
  EmfBuilder emf = TextEmf();
  Bytes polygon;
  polygon.RectL(0, 0, kBoxWidth, kBoxHeight).U32(static_cast<std::uint32_t>(points)).Append(ZigzagPoints(points));
  for (int i = 0; i < paths; ++i) {
    emf.Record(metafile::emf::EMR_BEGINPATH)
        .Record(metafile::emf::EMR_POLYGON16, polygon)
        .Record(metafile::emf::EMR_ENDPATH);
    emf.Record(metafile::emf::EMR_SELECTCLIPPATH,
               Bytes().U32(i == 0 ? metafile::gdi::RGN_COPY : metafile::gdi::RGN_XOR));
  }
  return emf.Build();
}

// The shared-string text of SharedStrings made a path and filled.
inline std::vector<std::uint8_t> TextPath(int strings, int chars) {
  std::vector<std::uint8_t> shared = SharedStrings(strings, chars);
  // Cut the end-of-file record, wrap the text record in a path and fill it.
  EmfBuilder emf = TextEmf();
  emf.Record(metafile::emf::EMR_BEGINPATH);
  std::vector<std::uint8_t> head = emf.Build(false);
  const std::size_t textStart = TextEmf().Build(false).size();
  const std::size_t textEnd = shared.size() - 20;  // EMR_EOF
  head.insert(head.end(), shared.begin() + static_cast<std::ptrdiff_t>(textStart),
              shared.begin() + static_cast<std::ptrdiff_t>(textEnd));
  Bytes tail;
  tail.U32(metafile::emf::EMR_ENDPATH).U32(8).U32(metafile::emf::EMR_FILLPATH).U32(24).RectL(0, 0, 0, 0);
  tail.U32(metafile::emf::EMR_EOF).U32(20).U32(0).U32(16).U32(20);
  head.insert(head.end(), tail.Data().begin(), tail.Data().end());
  PutU32(head, EmfBuilder::kBytesOffset, static_cast<std::uint32_t>(head.size()));
  return head;
}

// `sizes` one-character texts, each under a viewport that makes the font a
// pixel larger, so that every one needs the font at a size of its own.
inline std::vector<std::uint8_t> FontSizes(int sizes) {
  EmfBuilder emf = TextEmf(-20);
  emf.SetMapMode(metafile::gdi::MM_ANISOTROPIC).SetWindowExt(1000, 1000);
  for (int i = 0; i < sizes; ++i) {
    emf.SetViewportExt(1000 + 50 * i, 1000 + 50 * i);
    emf.TextOutW(0, 0, "H");
  }
  return emf.Build();
}

// `texts` texts of a few characters, each turned a tenth of a degree further
// than the one before: every one at a transform of its own.
inline std::vector<std::uint8_t> TurnedTexts(int texts, std::int32_t fontHeight) {
  EmfBuilder emf = BoxEmf();
  emf.Record(metafile::emf::EMR_SETBKMODE, Bytes().U32(metafile::gdi::TRANSPARENT));
  for (int i = 0; i < texts; ++i) {
    const auto slot = static_cast<std::uint32_t>(1 + i % 2);
    Bytes font;
    font.U32(slot).I32(fontHeight).I32(0).I32(i).I32(0).I32(400).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
    font.Wide("DejaVu Sans").Zeros(64 - 22);
    emf.Record(metafile::emf::EMR_EXTCREATEFONTINDIRECTW, font).SelectObject(slot);
    emf.TextOutW(160, 120, "Hg@");
  }
  return emf.Build();
}

// One text of `chars` characters in a font of that height, average width
// and escapement: a glyph far larger than the box, which Qt draws from its
// outline at its size on the device.
inline std::vector<std::uint8_t> HugeFontText(std::int32_t height, std::int32_t width, std::int32_t escapement,
                                              int chars) {
  EmfBuilder emf = BoxEmf();
  Bytes font;
  font.U32(1).I32(height).I32(width).I32(escapement).I32(0).I32(400).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0);
  font.Wide("DejaVu Sans").Zeros(64 - 22);
  emf.Record(metafile::emf::EMR_EXTCREATEFONTINDIRECTW, font).SelectObject(1);
  emf.Record(metafile::emf::EMR_SETBKMODE, Bytes().U32(metafile::gdi::TRANSPARENT));
  return emf.TextOutW(160, 120, std::string(static_cast<std::size_t>(chars), 'O')).Build();
}

// A placeable metafile with a region of `rows` scans of `perRow`
// rectangles each, framed `frames` times.
inline std::vector<std::uint8_t> RegionFrames(int rows, int perRow, int frames) {
  WmfBuilder wmf(kBoxWidth, kBoxHeight, 96);
  wmf.CreateBrush(Rgb(200, 30, 30));  // slot 0
  Bytes scans;
  for (int y = 0; y < rows; ++y) {
    scans.U16(static_cast<std::uint16_t>(2 * perRow))
        .I16(static_cast<std::int16_t>(y))
        .I16(static_cast<std::int16_t>(y + 1));
    for (int k = 0; k < perRow; ++k)
      scans.I16(static_cast<std::int16_t>(3 * k)).I16(static_cast<std::int16_t>(3 * k + 2));
    scans.U16(static_cast<std::uint16_t>(2 * perRow));
  }
  Bytes region;
  region.U16(0).U16(6).U32(0).U16(0).U16(static_cast<std::uint16_t>(rows)).U16(0).I16(0).I16(0).I16(0).I16(0);
  wmf.Record(metafile::wmf::META_CREATEREGION, region.Append(scans));  // slot 1
  for (int i = 0; i < frames; ++i) wmf.Record(metafile::wmf::META_FRAMEREGION, Bytes().U16(1).U16(0).I16(2).I16(2));
  return wmf.Build();
}

// `count` rectangles over the whole box, filled and outlined.
inline std::vector<std::uint8_t> ManyRectangles(int count) {
  EmfBuilder emf = TextEmf();
  emf.CreateBrush(3, Rgb(30, 30, 200)).SelectObject(3);
  for (int i = 0; i < count; ++i) emf.Rectangle(-1, -1, kBoxWidth + 1, kBoxHeight + 1);
  return emf.Build();
}

// ---- Metafiles whose decoding is what costs: memory out of proportion.

// `dibs` EMR_STRETCHDIBITS, each of a run-length coded bitmap of `width`
// x `height` pixels that takes a few bytes.
inline std::vector<std::uint8_t> RleDibs(int dibs, std::int32_t width, std::int32_t height) {
  const Bytes header = DibHeader(width, height, 8, 1, 0);
  const Bytes bits = RleData(width, height);
  EmfBuilder emf = BoxEmf();
  for (int i = 0; i < dibs; ++i)
    emf.Record(metafile::emf::EMR_STRETCHDIBITS, StretchDibits(header, bits, width, height));
  return emf.Build();
}

// The same as META_STRETCHDIB records of a placeable metafile.
inline std::vector<std::uint8_t> WmfRleDibs(int dibs, std::int32_t width, std::int32_t height) {
  const Bytes header = DibHeader(width, height, 8, 1, 0);
  const Bytes bits = RleData(width, height);
  WmfBuilder wmf(kBoxWidth, kBoxHeight, 96);
  Bytes params;
  params.U32(metafile::gdi::SRCCOPY).U16(metafile::gdi::DIB_RGB_COLORS);
  params.I16(static_cast<std::int16_t>(std::min(height, 32767))).I16(static_cast<std::int16_t>(std::min(width, 32767)));
  params.I16(0).I16(0).I16(kBoxHeight).I16(kBoxWidth).I16(0).I16(0).Append(header).Append(bits);
  for (int i = 0; i < dibs; ++i) wmf.Record(metafile::wmf::META_STRETCHDIB, params);
  return wmf.Build();
}

// One EMR_STRETCHDIBITS of an uncompressed 1-bit bitmap.
inline std::vector<std::uint8_t> MonochromeDib(std::int32_t width, std::int32_t height) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
  Bytes bits;
  bits.Zeros(std::size_t{stride} * static_cast<std::size_t>(height));
  return BoxEmf()
      .Record(metafile::emf::EMR_STRETCHDIBITS, StretchDibits(DibHeader(width, height, 1, 0, 0), bits, width, height))
      .Build();
}

// `records` EMR_LINETO records after what `emf` holds, written straight
// into the file's bytes: the smallest records that decode to one each.
inline std::vector<std::uint8_t> ManyLines(std::uint32_t records, const EmfBuilder& emf = BoxEmf()) {
  std::vector<std::uint8_t> file = emf.Build(false);
  const std::uint32_t before = file[EmfBuilder::kRecordsOffset] | (file[EmfBuilder::kRecordsOffset + 1] << 8) |
                               (file[EmfBuilder::kRecordsOffset + 2] << 16) |
                               (std::uint32_t{file[EmfBuilder::kRecordsOffset + 3]} << 24);
  file.reserve(file.size() + std::size_t{records} * 16 + 20);
  for (std::uint32_t i = 0; i < records; ++i) {
    const std::uint8_t record[16] = {
        metafile::emf::EMR_LINETO,          0, 0, 0, 16, 0, 0, 0, static_cast<std::uint8_t>(i % 200), 0, 0, 0,
        static_cast<std::uint8_t>(i % 150), 0, 0, 0};
    file.insert(file.end(), record, record + 16);
  }
  const std::uint8_t eof[20] = {metafile::emf::EMR_EOF, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 20, 0, 0, 0};
  file.insert(file.end(), eof, eof + 20);
  PutU32(file, EmfBuilder::kBytesOffset, static_cast<std::uint32_t>(file.size()));
  PutU32(file, EmfBuilder::kRecordsOffset, before + records + 1);
  return file;
}

// Each kind of memory a metafile can take, every one below what it could
// take alone: run-length bitmaps, then many records.
inline std::vector<std::uint8_t> EveryKindOfMemory(int dibs, std::uint32_t records) {
  const Bytes header = DibHeader(1024, 1024, 8, 1, 0);
  const Bytes bits = RleData(1024, 1024);
  EmfBuilder emf = BoxEmf();
  for (int i = 0; i < dibs; ++i) emf.Record(metafile::emf::EMR_STRETCHDIBITS, StretchDibits(header, bits, 1024, 1024));
  return ManyLines(records, emf);
}

}  // namespace mftest::hostile

}  // namespace rgbhist
