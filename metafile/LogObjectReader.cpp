#include "metafile/LogObjectReader.h"

#include "metafile/GdiConstants.h"

namespace rgbhist::metafile {

namespace {

bool Enhanced(MetafileKind format) { return format == MetafileKind::Enhanced; }

std::uint32_t Unsigned(base::ByteReader& r, MetafileKind format) { return Enhanced(format) ? r.U32() : r.U16(); }

std::int32_t Signed(base::ByteReader& r, MetafileKind format) { return Enhanced(format) ? r.I32() : r.I16(); }

}  // namespace

LogPen ReadLogPen(base::ByteReader& r, MetafileKind format) {
  // PenStyle, Width (a point whose y is unused), ColorRef.
  std::uint32_t style = Unsigned(r, format);
  const std::int32_t width = Signed(r, format);
  Signed(r, format);
  const ColorRef color = r.U32();
  if (width > 0) style |= gdi::PS_GEOMETRIC;
  return LogPen{style, width > 0 ? width : 0, color, {}};
}

LogBrush ReadLogBrush(base::ByteReader& r, MetafileKind format) {
  // BrushStyle, ColorRef, BrushHatch. Only solid, null and hatched brushes
  // are made this way; anything else is taken as solid.
  std::uint32_t style = Unsigned(r, format);
  const ColorRef color = r.U32();
  const std::uint32_t hatch = Unsigned(r, format);
  if (style != gdi::BS_NULL && style != gdi::BS_HATCHED) style = gdi::BS_SOLID;
  if (style == gdi::BS_HATCHED && hatch > gdi::HS_DIAGCROSS) style = gdi::BS_SOLID;
  return LogBrush{style, color, hatch, -1};
}

LogFont ReadLogFont(base::ByteReader& r, MetafileKind format) {
  LogFont font;
  font.height = Signed(r, format);
  font.width = Signed(r, format);
  font.escapement = Signed(r, format);
  Signed(r, format);  // Orientation
  font.weight = Signed(r, format);
  font.italic = r.U8() != 0;
  font.underline = r.U8() != 0;
  font.strikeOut = r.U8() != 0;
  font.charSet = r.U8();
  r.Skip(3);  // OutPrecision, ClipPrecision, Quality
  font.pitchAndFamily = r.U8();
  // FaceName: up to 32 characters ended by a zero. An enhanced metafile
  // keeps all 32; a placeable one may end the record sooner. What follows
  // an enhanced metafile's LogFont (LogFontEx, a design vector) is unused.
  for (int i = 0; i < 32; ++i) {
    if (!Enhanced(format) && r.Remaining() == 0) break;
    const char16_t c = Enhanced(format) ? static_cast<char16_t>(r.U16()) : static_cast<char16_t>(r.U8());
    if (c == 0) break;
    font.faceName.push_back(c);
  }
  return font;
}

}  // namespace rgbhist::metafile
