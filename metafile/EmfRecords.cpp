/*
 * Turns one framed record into builder calls: DecodeEmfRecord makes an EmfDecoder for it, and
 * Decode picks the handler by record type. Handlers read their fields in record order through one
 * reader, so each read or skip decides what the next one sees. Bitmaps and most strings are
 * fetched by offset from the record's first byte instead. Points, text and bitmaps go to the
 * builder before the drawing record that refers to them, and a handler that finds bad values
 * returns without adding that record.
 */
#include "metafile/EmfRecords.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/EmfRecordTypes.h"
#include "metafile/GdiConstants.h"
#include "metafile/LogObjectReader.h"
#include "metafile/MetafileContentBuilder.h"

namespace rgbhist::metafile {

using namespace emf;

namespace {

// Transform elements beyond this are no drawing's: they only push
// coordinates out of any range the player could draw in.
constexpr float kMaxTransformElement = 1e7f;

Point ReadPointL(base::ByteReader& r) {
  const std::int32_t x = r.I32();
  return Point{x, r.I32()};
}

Size ReadSizeL(base::ByteReader& r) {
  const std::int32_t cx = r.I32();
  return Size{cx, r.I32()};
}

Rect ReadRectL(base::ByteReader& r) {
  Rect rect;
  rect.left = r.I32();
  rect.top = r.I32();
  rect.right = r.I32();
  rect.bottom = r.I32();
  return rect;
}

Area ReadArea(base::ByteReader& r) {
  Area area;
  area.x = r.I32();
  area.y = r.I32();
  area.cx = r.I32();
  area.cy = r.I32();
  return area;
}

// The float is stored as its bit pattern: 0x3F800000 becomes 1.0, where a numeric cast would give
// 1065353216.
float ReadFloat(base::ByteReader& r) { return std::bit_cast<float>(r.U32()); }

// Returns nothing at the first unusable element, which leaves the reader part way through the six.
// The caller must then drop the record, since whatever it reads next is out of step.
std::optional<XForm> ReadXForm(base::ByteReader& r) {
  XForm x;
  for (float* element : {&x.m11, &x.m12, &x.m21, &x.m22, &x.dx, &x.dy}) {
    *element = ReadFloat(r);
    // The finite test is needed for NaN, which compares false with the limit and would pass the
    // second test.
    if (!std::isfinite(*element) || std::fabs(*element) > kMaxTransformElement) return std::nullopt;
  }
  return x;
}

// The bytes at [offset, offset + size) of the record, if they lie inside it.
std::optional<std::span<const std::uint8_t>> Slice(std::span<const std::uint8_t> record, std::uint32_t offset,
                                                   std::uint64_t size) {
  // The offset is checked first so that the subtraction cannot wrap, and the size is compared with
  // what is left instead of being added to the offset. In a record of 100 bytes, offset 96 with
  // size 8 fails because only 4 are left, while offset 100 with size 0 gives an empty slice.
  if (offset > record.size() || size > record.size() - offset) return std::nullopt;
  return record.subspan(offset, static_cast<std::size_t>(size));
}

// EMR_POLYDRAW's point types: moves, lines, and Béziers in runs of three.
bool ValidPointTypes(std::span<const std::uint8_t> types) {
  // Advances by one for a move or line and by three for a curve, so i stands on the start of a
  // figure part at each pass. An empty list counts as valid here; PolyDraw turns a count of zero
  // away before calling.
  for (std::size_t i = 0; i < types.size();) {
    // The close flag may be set on a line or on a curve's point, so it is masked off before
    // comparing. Move, Bézier, Bézier, Bézier with the flag passes; the same list without its last
    // entry fails, as i + 2 is then past the end.
    const auto type = static_cast<std::uint8_t>(types[i] & ~gdi::PT_CLOSEFIGURE);
    if (type == gdi::PT_MOVETO || type == gdi::PT_LINETO) {
      ++i;
    } else if (type == gdi::PT_BEZIERTO && i + 2 < types.size() &&
               (types[i + 1] & ~gdi::PT_CLOSEFIGURE) == gdi::PT_BEZIERTO &&
               (types[i + 2] & ~gdi::PT_CLOSEFIGURE) == gdi::PT_BEZIERTO) {
      i += 3;
    } else {
      return false;
    }
  }
  return true;
}

// Decodes a single record and is then thrown away. It keeps the record twice: as a span, for
// fields that give offsets from the record's start, and as a reader, for fields that follow one
// another. It holds the builder by reference, so the builder must outlive it, and the two maps are
// valid for this record only.
class EmfDecoder {
 public:
  EmfDecoder(MetafileContentBuilder& builder, std::span<const std::uint8_t> record)
      : b_(builder), record_(record), r_(record) {
    // Type and Size were read by the caller but stay in the span, because the record's offsets
    // count from them. Every handler starts with the reader just behind these 8 bytes.
    r_.Skip(8);
  }

  void Decode(std::uint32_t type);

 private:
  // Adds the mode only when its value lies between min and max, both included. A value outside is
  // dropped and the earlier setting stays in force. Modes passed with 0 and 0xFFFFFFFF accept any
  // value.
  void Mode(ModeKind kind, std::uint32_t min, std::uint32_t max) {
    const std::uint32_t value = r_.U32();
    if (value >= min && value <= max) b_.Add(SetMode{kind, value});
  }
  // A zero extent on either axis is dropped, because the mapping between window and viewport is a
  // ratio of extents. Negative ones are kept: they flip an axis.
  void Extent(ExtentKind kind) {
    const Size size = ReadSizeL(r_);
    if (size.cx != 0 && size.cy != 0) b_.Add(SetExtent{kind, size});
  }
  void Scale(ExtentKind kind) {
    // Braced initialisers are evaluated from left to right, so the four reads follow the record's
    // order. With a parenthesised function call that order would not be guaranteed.
    ScaleExtent s{kind, r_.I32(), r_.I32(), r_.I32(), r_.I32()};
    if (s.xDenom != 0 && s.yDenom != 0) b_.Add(s);
  }
  void Poly(PolyKind kind, bool shortPoints);
  void PolyPoly(PolyPolyKind kind, bool shortPoints);
  void PolyDraw(bool shortPoints);
  void ModifyTransform(bool set);
  void SelectObject();
  void CreatePen();
  void ExtCreatePen();
  void CreateBrush();
  void CreatePatternBrush(bool monochrome);
  void CreateFont();
  void ArcRecord(ArcKind kind);
  void AngleArc();
  void FillRegion(RegionPaint paint, bool withBrush);
  void SelectClipRegion();
  void Blt(bool stretch);
  void MaskedBlt(bool parallelogram);
  void StretchDIBits();
  void SetDIBitsToDevice();
  // EMR_ALPHABLEND, or with `colourKey` EMR_TRANSPARENTBLT, which has the
  // same layout with the transparent colour in the blend function's place.
  void AlphaBlend(bool colourKey);
  void GradientFill();
  void TextOut(bool wide);
  void PolyTextOut(bool wide);
  void SmallTextOut();
  void EmrText(bool wide);

  // Resolves an object index as records store it. With the stock bit set, the rest of the value
  // names a predefined object; without it, the value is a slot filled by an earlier create record.
  // Empty means the index names nothing, and callers drop the record.
  std::optional<std::uint32_t> Object(std::uint32_t index) const {
    if (index & ENHMETA_STOCK_OBJECT) return MetafileContentBuilder::Stock(index & ~ENHMETA_STOCK_OBJECT);
    return b_.Lookup(index);
  }
  // The bitmap a record's offBmi/cbBmi/offBits/cbBits fields describe.
  std::optional<MetafileContentBuilder::DibRef> Dib(std::uint32_t offBmi, std::uint32_t cbBmi, std::uint32_t offBits,
                                                    std::uint32_t cbBits, std::uint32_t usage, bool keepAlpha = false) {
    // Both parts must lie inside the record before the builder sees either. The offsets count from
    // the record's first byte, not from the reader's position, so the reader does not move.
    auto info = Slice(record_, offBmi, cbBmi);
    auto bits = Slice(record_, offBits, cbBits);
    if (!info || !bits) return std::nullopt;
    return b_.AddDib(*info, *bits, usage, keepAlpha);
  }

  // The pool slice read from the record's bytes at [offset, offset + size),
  // or the one read from them before.
  using Slices = std::map<std::pair<std::uint32_t, std::uint64_t>, std::optional<Span>>;
  // Reads a piece of the record through `read` once and returns the same pool slice for later
  // requests with the same offset and size. Without this, many strings pointing at one long run of
  // bytes would each add a copy to the pool.
  template <typename Read>
  std::optional<Span> Shared(Slices& slices, std::uint32_t offset, std::uint64_t size, Read read) {
    const auto key = std::pair(offset, size);
    if (auto found = slices.find(key); found != slices.end()) return found->second;
    std::optional<Span> span;
    if (auto bytes = Slice(record_, offset, size)) {
      base::ByteReader reader(*bytes);
      span = read(reader);
    }
    // A failed read is stored too, so a bad range is not tried again for the next string that
    // names it.
    return slices[key] = span;
  }

  MetafileContentBuilder& b_;
  std::span<const std::uint8_t> record_;
  base::ByteReader r_;
  // Text and spacing have separate maps because the key holds only offset and size: the same bytes
  // read as characters and as distances give different slices. Whether the text is wide is not in
  // the key either, which works because it is fixed for a whole record.
  Slices texts_;
  Slices spacings_;
};

// The flag passed to the point handlers selects 16-bit coordinates, so both widths of a record
// share one handler and one set of checks. A type without a case adds nothing, and the caller
// still moves on to the next record.
void EmfDecoder::Decode(std::uint32_t type) {
  switch (type) {
    case EMR_POLYBEZIER:
      return Poly(PolyKind::PolyBezier, false);
    case EMR_POLYGON:
      return Poly(PolyKind::Polygon, false);
    case EMR_POLYLINE:
      return Poly(PolyKind::Polyline, false);
    case EMR_POLYBEZIERTO:
      return Poly(PolyKind::PolyBezierTo, false);
    case EMR_POLYLINETO:
      return Poly(PolyKind::PolylineTo, false);
    case EMR_POLYBEZIER16:
      return Poly(PolyKind::PolyBezier, true);
    case EMR_POLYGON16:
      return Poly(PolyKind::Polygon, true);
    case EMR_POLYLINE16:
      return Poly(PolyKind::Polyline, true);
    case EMR_POLYBEZIERTO16:
      return Poly(PolyKind::PolyBezierTo, true);
    case EMR_POLYLINETO16:
      return Poly(PolyKind::PolylineTo, true);
    case EMR_POLYPOLYLINE:
      return PolyPoly(PolyPolyKind::PolyPolyline, false);
    case EMR_POLYPOLYGON:
      return PolyPoly(PolyPolyKind::PolyPolygon, false);
    case EMR_POLYPOLYLINE16:
      return PolyPoly(PolyPolyKind::PolyPolyline, true);
    case EMR_POLYPOLYGON16:
      return PolyPoly(PolyPolyKind::PolyPolygon, true);
    case EMR_POLYDRAW:
      return PolyDraw(false);
    case EMR_POLYDRAW16:
      return PolyDraw(true);

    case EMR_SETWINDOWEXTEX:
      return Extent(ExtentKind::Window);
    case EMR_SETVIEWPORTEXTEX:
      return Extent(ExtentKind::Viewport);
    case EMR_SETWINDOWORGEX:
      return b_.Add(SetOrigin{OriginKind::SetWindow, ReadPointL(r_)});
    case EMR_SETVIEWPORTORGEX:
      return b_.Add(SetOrigin{OriginKind::SetViewport, ReadPointL(r_)});
    case EMR_SCALEWINDOWEXTEX:
      return Scale(ExtentKind::Window);
    case EMR_SCALEVIEWPORTEXTEX:
      return Scale(ExtentKind::Viewport);
    case EMR_SETMAPMODE:
      return Mode(ModeKind::MapMode, gdi::MM_TEXT, gdi::MM_ANISOTROPIC);
    case EMR_SETWORLDTRANSFORM:
      return ModifyTransform(true);
    case EMR_MODIFYWORLDTRANSFORM:
      return ModifyTransform(false);
    case EMR_SAVEDC:
      return b_.SaveDC();
    case EMR_RESTOREDC:
      return b_.RestoreDC(r_.I32());

    case EMR_SETBKMODE:
      return Mode(ModeKind::BkMode, gdi::TRANSPARENT, gdi::OPAQUE);
    case EMR_SETPOLYFILLMODE:
      return Mode(ModeKind::PolyFillMode, gdi::ALTERNATE, gdi::WINDING);
    case EMR_SETROP2:
      return Mode(ModeKind::Rop2, gdi::R2_BLACK, gdi::R2_WHITE);
    case EMR_SETSTRETCHBLTMODE:
      // The full range is passed for values that are colours or flag sets, or that are kept as
      // they come.
      return Mode(ModeKind::StretchBltMode, 0, 0xFFFFFFFF);
    case EMR_SETTEXTALIGN:
      return Mode(ModeKind::TextAlign, 0, 0xFFFFFFFF);
    case EMR_SETTEXTCOLOR:
      return Mode(ModeKind::TextColor, 0, 0xFFFFFFFF);
    case EMR_SETBKCOLOR:
      return Mode(ModeKind::BkColor, 0, 0xFFFFFFFF);
    case EMR_SETARCDIRECTION:
      return Mode(ModeKind::ArcDirection, gdi::AD_COUNTERCLOCKWISE, gdi::AD_CLOCKWISE);
    case EMR_SETMITERLIMIT:
      return Mode(ModeKind::MiterLimit, 1, 0xFFFFFFFF);

    case EMR_SELECTOBJECT:
      return SelectObject();
    case EMR_DELETEOBJECT: {
      const std::uint32_t index = r_.U32();
      // Stock objects belong to the system and cannot be deleted, so an index with that bit set
      // must not reach the builder, which expects a slot number.
      if (!(index & ENHMETA_STOCK_OBJECT)) b_.Delete(index);
      return;
    }
    case EMR_CREATEPEN:
      return CreatePen();
    case EMR_EXTCREATEPEN:
      return ExtCreatePen();
    case EMR_CREATEBRUSHINDIRECT:
      return CreateBrush();
    case EMR_CREATEMONOBRUSH:
      return CreatePatternBrush(true);
    case EMR_CREATEDIBPATTERNBRUSHPT:
      return CreatePatternBrush(false);
    case EMR_EXTCREATEFONTINDIRECTW:
      return CreateFont();
    case EMR_CREATEPALETTE:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW:
      // Only the slot number is read from these records; their contents are not kept. The object
      // still takes its slot.
      return b_.CreateAt(r_.U32(), OtherObject{});

    case EMR_MOVETOEX:
      return b_.Add(MoveTo{ReadPointL(r_)});
    case EMR_LINETO:
      return b_.Add(LineTo{ReadPointL(r_)});
    case EMR_RECTANGLE:
      return b_.Add(Box{BoxKind::Rectangle, ReadRectL(r_)});
    case EMR_ELLIPSE:
      return b_.Add(Box{BoxKind::Ellipse, ReadRectL(r_)});
    case EMR_ROUNDRECT: {
      const Rect box = ReadRectL(r_);
      return b_.Add(RoundRect{box, ReadSizeL(r_)});
    }
    case EMR_ARC:
      return ArcRecord(ArcKind::Arc);
    case EMR_ARCTO:
      return ArcRecord(ArcKind::ArcTo);
    case EMR_CHORD:
      return ArcRecord(ArcKind::Chord);
    case EMR_PIE:
      return ArcRecord(ArcKind::Pie);
    case EMR_ANGLEARC:
      return AngleArc();
    case EMR_SETPIXELV: {
      const Point point = ReadPointL(r_);
      return b_.Add(SetPixel{point, r_.U32()});
    }

    case EMR_BEGINPATH:
      return b_.Add(PathRecord{PathOp::Begin});
    case EMR_ENDPATH:
      return b_.Add(PathRecord{PathOp::End});
    case EMR_CLOSEFIGURE:
      return b_.Add(PathRecord{PathOp::CloseFigure});
    case EMR_FILLPATH:
      return b_.Add(PathRecord{PathOp::Fill});
    case EMR_STROKEPATH:
      return b_.Add(PathRecord{PathOp::Stroke});
    case EMR_STROKEANDFILLPATH:
      return b_.Add(PathRecord{PathOp::StrokeAndFill});
    case EMR_ABORTPATH:
      return b_.Add(PathRecord{PathOp::Abort});
    case EMR_SELECTCLIPPATH: {
      const std::uint32_t mode = r_.U32();
      // The path is combined with the clip region by one of the region modes, and a number outside
      // them drops the record.
      if (mode >= gdi::RGN_AND && mode <= gdi::RGN_COPY) b_.Add(metafile::SelectClipPath{mode});
      return;
    }

    case EMR_INTERSECTCLIPRECT:
      return b_.Add(ClipRect{ClipRectKind::Intersect, ReadRectL(r_)});
    case EMR_EXCLUDECLIPRECT:
      return b_.Add(ClipRect{ClipRectKind::Exclude, ReadRectL(r_)});
    case EMR_OFFSETCLIPRGN:
      return b_.Add(OffsetClipRegion{ReadPointL(r_)});
    case EMR_EXTSELECTCLIPRGN:
      return SelectClipRegion();
    case EMR_FILLRGN:
      return FillRegion(RegionPaint::Fill, true);
    case EMR_PAINTRGN:
      return FillRegion(RegionPaint::Fill, false);
    case EMR_FRAMERGN:
      return FillRegion(RegionPaint::Frame, true);
    case EMR_INVERTRGN:
      return FillRegion(RegionPaint::Invert, false);

    case EMR_EXTTEXTOUTW:
      return TextOut(true);
    case EMR_EXTTEXTOUTA:
      return TextOut(false);
    case EMR_POLYTEXTOUTW:
      return PolyTextOut(true);
    case EMR_POLYTEXTOUTA:
      return PolyTextOut(false);
    case EMR_SMALLTEXTOUT:
      return SmallTextOut();

    case EMR_BITBLT:
      return Blt(false);
    case EMR_STRETCHBLT:
      return Blt(true);
    case EMR_MASKBLT:
      return MaskedBlt(false);
    case EMR_PLGBLT:
      return MaskedBlt(true);
    case EMR_STRETCHDIBITS:
      return StretchDIBits();
    case EMR_SETDIBITSTODEVICE:
      return SetDIBitsToDevice();
    case EMR_ALPHABLEND:
      return AlphaBlend(false);
    case EMR_TRANSPARENTBLT:
      return AlphaBlend(true);
    case EMR_GRADIENTFILL:
      return GradientFill();
    default:
      return;  // EMR_COMMENT (EMF+ included), palettes, and the rest
  }
}

void EmfDecoder::Poly(PolyKind kind, bool shortPoints) {
  r_.Skip(16);  // Bounds
  const std::uint32_t count = r_.U32();
  // The smallest figures GDI draws: a Bézier is a start point and three
  // points per curve, a Bézier continuing from the current position three.
  bool valid;
  switch (kind) {
    case PolyKind::PolyBezier:
      // Four points make one curve and seven make two, since each further curve starts where the
      // last one ended: (7 - 1) % 3 is 0, while five points leave a remainder of 1. The test for
      // at least 4 comes first, so count - 1 cannot wrap.
      valid = count >= 4 && (count - 1) % 3 == 0;
      break;
    case PolyKind::PolyBezierTo:
      // The start point is the current position and is not in the record, so six points make two
      // curves. The lower limit is needed because 0 % 3 is also 0.
      valid = count >= 3 && count % 3 == 0;
      break;
    case PolyKind::PolylineTo:
      valid = count >= 1;
      break;
    default:
      valid = count >= 2;
      break;
  }
  if (!valid) return;
  auto points = shortPoints ? b_.ReadPointsS(r_, count) : b_.ReadPointsL(r_, count);
  // The qualified name is needed here and in the handlers below: inside the class, the plain name
  // finds the method and not the record type.
  if (points) b_.Add(metafile::Poly{kind, *points});
}

void EmfDecoder::PolyPoly(PolyPolyKind kind, bool shortPoints) {
  r_.Skip(16);  // Bounds
  const std::uint32_t polygons = r_.U32();
  const std::uint32_t count = r_.U32();
  std::uint64_t total = 0;
  auto counts = b_.ReadPolyCounts(r_, polygons, 4, total);
  // The record states the number of points twice, as a sum over the figures and as a total of its
  // own. Two figures of 3 and 4 points need a count of 7; any other value would leave figures and
  // points out of step, so the record is dropped. The sum is 64 bits wide, so large counts cannot
  // wrap into a match.
  if (!counts || polygons == 0 || total != count) return;
  auto points = shortPoints ? b_.ReadPointsS(r_, count) : b_.ReadPointsL(r_, count);
  if (points) b_.Add(metafile::PolyPoly{kind, *counts, *points});
}

void EmfDecoder::PolyDraw(bool shortPoints) {
  r_.Skip(16);  // Bounds
  const std::uint32_t count = r_.U32();
  if (count == 0) return;
  auto points = shortPoints ? b_.ReadPointsS(r_, count) : b_.ReadPointsL(r_, count);
  if (!points) return;
  // The type bytes follow the points directly, so the points must be read first, and completely,
  // for the reader to stand in the right place.
  auto types = b_.ReadPointTypes(r_, count);
  if (types && ValidPointTypes(std::span(b_.Content().pointTypes).subspan(types->offset, types->count)))
    b_.Add(metafile::PolyDraw{*points, *types});
}

void EmfDecoder::ModifyTransform(bool set) {
  auto xform = ReadXForm(r_);
  // Only the modify record carries a mode field. Setting a transform is the same as modifying with
  // MWT_SET, so both end in one kind of record.
  const std::uint32_t mode = set ? gdi::MWT_SET : r_.U32();
  if (xform && mode >= gdi::MWT_IDENTITY && mode <= gdi::MWT_SET) b_.Add(ModifyWorldTransform{*xform, mode});
}

void EmfDecoder::SelectObject() {
  if (auto object = Object(r_.U32())) b_.Add(metafile::SelectObject{*object});
}

void EmfDecoder::CreatePen() {
  // The slot is read in a statement of its own because the evaluation order of a call's arguments
  // is not fixed. Inside the CreateAt call, the pen's fields might be read before it.
  const std::uint32_t slot = r_.U32();
  b_.CreateAt(slot, ReadLogPen(r_, MetafileKind::Enhanced));
}

void EmfDecoder::ExtCreatePen() {
  const std::uint32_t slot = r_.U32();
  r_.Skip(16);  // offBmi, cbBmi, offBits, cbBits: pattern pens draw in their colour
  // LogPenEx: PenStyle, Width, BrushStyle, ColorRef, BrushHatch,
  // NumStyleEntries, StyleEntry.
  std::uint32_t style = r_.U32();
  const std::uint32_t width = r_.U32();
  const std::uint32_t brushStyle = r_.U32();
  const ColorRef color = r_.U32();
  r_.Skip(4);
  const std::uint32_t entries = r_.U32();
  Span dashes;
  // Dash lengths are read only for a user style. Without usable lengths such a pen becomes solid,
  // so a stored pen with that style has at least one dash entry. The other style bits, such as
  // caps and joins, are kept.
  if ((style & gdi::PS_STYLE_MASK) == gdi::PS_USERSTYLE) {
    auto read = b_.ReadDashes(r_, entries);
    if (!read || read->count == 0) {
      style = (style & ~gdi::PS_STYLE_MASK) | gdi::PS_SOLID;
    } else {
      dashes = *read;
    }
  }
  // This comes after the dash handling so that it wins: a pen with a null brush draws nothing,
  // whatever its line style.
  if (brushStyle == gdi::BS_NULL) style = (style & ~gdi::PS_STYLE_MASK) | gdi::PS_NULL;
  // The width is unsigned in the record but signed in LogPen. Clamping keeps 0x80000000 from
  // turning into a negative width; it is stored as 0x7FFFFFFF.
  const std::int32_t logicalWidth = width > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(width);
  b_.CreateAt(slot, LogPen{style, logicalWidth, color, dashes});
}

void EmfDecoder::CreateBrush() {
  const std::uint32_t slot = r_.U32();
  b_.CreateAt(slot, ReadLogBrush(r_, MetafileKind::Enhanced));
}

void EmfDecoder::CreatePatternBrush(bool monochrome) {
  const std::uint32_t slot = r_.U32();
  const std::uint32_t usage = r_.U32();
  // Each declarator is complete before the next one starts, so several reads on one line still
  // follow the record's order.
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  if (monochrome) {
    // A brush made from a monochrome bitmap has the text and background
    // colours of the context it is drawn in: "Pixels represented by a 0 bit
    // are drawn with the current text color; pixels represented by a 1 bit
    // are drawn with the current background color" (Win32 GDI,
    // CreatePatternBrush, which [MS-EMF] 2.3.7.5 EMR_CREATEMONOBRUSH
    // records). gnuplot writes it with DIB_PAL_INDICES and no colour table.
    auto info = Slice(record_, offBmi, cbBmi);
    auto bits = Slice(record_, offBits, cbBits);
    if (!info || !bits) return;
    // When the bitmap cannot be taken as a monochrome one, control falls through to the ordinary
    // pattern brush below, which reads the same bytes with the record's own colour usage.
    if (auto dib = b_.AddMonoDib(*info, *bits)) return b_.CreateAt(slot, LogBrush{gdi::BS_MONOPATTERN, 0, 0, dib->id});
  }
  if (auto dib = Dib(offBmi, cbBmi, offBits, cbBits, usage))
    b_.CreateAt(slot, LogBrush{gdi::BS_DIBPATTERNPT, 0, 0, dib->id});
}

void EmfDecoder::CreateFont() {
  const std::uint32_t slot = r_.U32();
  b_.CreateAt(slot, ReadLogFont(r_, MetafileKind::Enhanced));
}

void EmfDecoder::ArcRecord(ArcKind kind) {
  const Rect box = ReadRectL(r_);
  const Point start = ReadPointL(r_);
  b_.Add(Arc{kind, box, start, ReadPointL(r_)});
}

void EmfDecoder::AngleArc() {
  const Point center = ReadPointL(r_);
  const std::uint32_t radius = r_.U32();
  const float start = ReadFloat(r_);
  const float sweep = ReadFloat(r_);
  // A radius above the signed 32-bit range, or an angle that is infinite or not a number, has no
  // drawable arc.
  if (radius > 0x7FFFFFFF || !std::isfinite(start) || !std::isfinite(sweep)) return;
  b_.Add(metafile::AngleArc{center, radius, start, sweep});
}

void EmfDecoder::FillRegion(RegionPaint paint, bool withBrush) {
  r_.Skip(16);  // Bounds
  const std::uint32_t dataSize = r_.U32();
  // The value -1 means that the record names no brush, as for painting and inverting. A record
  // that does name one but whose index resolves to nothing is dropped rather than painted with
  // another brush.
  std::int32_t brush = -1;
  if (withBrush) {
    auto object = Object(r_.U32());
    if (!object) return;
    brush = static_cast<std::int32_t>(*object);
  }
  Size frame;
  // Only the frame record has these two fields, the widths of the border, and they stand between
  // the brush and the region data. Reading them for another kind would eat the start of its
  // region.
  if (paint == RegionPaint::Frame) {
    frame.cx = r_.I32();
    frame.cy = r_.I32();
  }
  if (!r_.Has(dataSize)) return;
  // The region gets a reader of its own, limited to dataSize bytes, so its rectangle count cannot
  // lead the reading beyond the data the record declares.
  base::ByteReader data = r_.Sub(dataSize);
  if (auto rects = b_.ReadRegionData(data)) b_.Add(metafile::FillRegion{*rects, brush, false, paint, frame});
}

void EmfDecoder::SelectClipRegion() {
  const std::uint32_t dataSize = r_.U32();
  const std::uint32_t mode = r_.U32();
  if (mode < gdi::RGN_AND || mode > gdi::RGN_COPY) return;
  // RGN_COPY without region data is how a metafile removes the clip region. The other modes need a
  // region to combine with, so for them missing data is not a reset.
  if (mode == gdi::RGN_COPY && (dataSize == 0 || r_.Remaining() == 0)) {
    return b_.Add(metafile::SelectClipRegion{mode, {}, false});
  }
  if (!r_.Has(dataSize)) return;
  base::ByteReader data = r_.Sub(dataSize);
  if (auto rects = b_.ReadRegionData(data)) b_.Add(metafile::SelectClipRegion{mode, *rects, false});
}

void EmfDecoder::Blt(bool stretch) {
  r_.Skip(16);  // Bounds
  const Area dest = ReadArea(r_);
  const std::uint32_t rop = r_.U32();
  const std::int32_t xSrc = r_.I32(), ySrc = r_.I32();
  r_.Skip(24 + 4);  // XformSrc (producers write the identity), BkColorSrc
  const std::uint32_t usage = r_.U32();
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  // A plain BitBlt record has no source size and copies one to one, so the destination's size is
  // used. The stretch record appends its own two fields after the bitmap offsets, which is why
  // they are read last.
  Area source{xSrc, ySrc, dest.cx, dest.cy};
  if (stretch) {
    source.cx = r_.I32();
    source.cy = r_.I32();
  }
  if (cbBmi == 0) return b_.Add(StretchBlt{dest, source, rop, -1});  // no source: a pattern operation
  // The source rectangle is in the coordinates of a source context, counted from the top, so
  // unlike in StretchDIBits it is passed on unchanged.
  if (auto dib = Dib(offBmi, cbBmi, offBits, cbBits, usage)) b_.Add(StretchBlt{dest, source, rop, dib->id});
}

void EmfDecoder::MaskedBlt(bool parallelogram) {
  r_.Skip(16);  // Bounds
  metafile::MaskedBlt blt{};
  // Only the mask record has an operation field. The start value stands for the parallelogram,
  // which is a plain copy.
  std::uint32_t rop4 = gdi::SRCCOPY;
  if (parallelogram) {
    for (Point& corner : blt.corners) corner = ReadPointL(r_);
    blt.source = ReadArea(r_);
  } else {
    const Area dest = ReadArea(r_);
    rop4 = r_.U32();
    blt.source.x = r_.I32();
    blt.source.y = r_.I32();
    blt.source.cx = dest.cx;
    blt.source.cy = dest.cy;
    blt.corners[0] = Point{dest.x, dest.y};
    // Three corners describe the destination: upper left, upper right and lower left. A rectangle
    // at (10, 20) of 100 by 50 becomes (10, 20), (110, 20) and (10, 70), so both records share one
    // form. The sums are taken in 64 bits because signed 32-bit overflow is undefined.
    blt.corners[1] = Point{static_cast<std::int32_t>(std::int64_t{dest.x} + dest.cx), dest.y};
    blt.corners[2] = Point{dest.x, static_cast<std::int32_t>(std::int64_t{dest.y} + dest.cy)};
  }
  r_.Skip(24 + 4);  // XformSrc, BkColorSrc
  const std::uint32_t usage = r_.U32();
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  blt.maskOrigin = ReadPointL(r_);
  const std::uint32_t maskUsage = r_.U32();
  const std::uint32_t offMaskBmi = r_.U32(), cbMaskBmi = r_.U32(), offMaskBits = r_.U32(), cbMaskBits = r_.U32();
  // MAKEROP4: the background operation's index sits in the top byte; a
  // parallelogram copies where the mask is set and leaves the rest.
  blt.foreRop = parallelogram ? gdi::SRCCOPY : rop4 & 0x00FFFFFF;
  // For 0xAACC0020 the foreground operation is 0x00CC0020, which is SRCCOPY. Shifting right by 8
  // moves the top byte AA to where an operation keeps its index, giving 0x00AA0000 with the low
  // word left at zero.
  blt.backRop = parallelogram ? gdi::DSTCOPY : ((rop4 >> 8) & 0x00FF0000);
  auto source = Dib(offBmi, cbBmi, offBits, cbBits, usage);
  if (!source) return;
  blt.bitmap = source->id;
  blt.mask = -1;
  // A record may come without a mask, which -1 marks. A mask that is present but cannot be read
  // drops the whole record, since drawing without it would paint areas meant to stay untouched.
  if (cbMaskBmi != 0) {
    auto mask = Dib(offMaskBmi, cbMaskBmi, offMaskBits, cbMaskBits, maskUsage);
    if (!mask) return;
    blt.mask = mask->id;
  }
  b_.Add(blt);
}

void EmfDecoder::StretchDIBits() {
  r_.Skip(16);  // Bounds
  const std::int32_t xDest = r_.I32(), yDest = r_.I32();
  const Area source = ReadArea(r_);
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  const std::uint32_t usage = r_.U32();
  const std::uint32_t rop = r_.U32();
  // The destination's size stands at the end of the fixed fields, far from its position, so the
  // rectangle can be put together only here.
  const std::int32_t cxDest = r_.I32(), cyDest = r_.I32();
  const Area dest{xDest, yDest, cxDest, cyDest};
  if (cbBmi == 0) return b_.Add(StretchBlt{dest, source, rop, -1});
  auto dib = Dib(offBmi, cbBmi, offBits, cbBits, usage);
  if (!dib) return;
  Area fromTop = source;
  // The row can be converted only after the bitmap is loaded, because its header tells whether it
  // is stored bottom-up.
  fromTop.y = dib->SourceTop(source.y, source.cy);  // a bottom-up DIB's source counts from its bottom row
  b_.Add(StretchBlt{dest, fromTop, rop, dib->id});
}

void EmfDecoder::SetDIBitsToDevice() {
  r_.Skip(16);  // Bounds
  const std::int32_t xDest = r_.I32(), yDest = r_.I32();
  const Area source = ReadArea(r_);
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  const std::uint32_t usage = r_.U32();
  const std::uint32_t startScan = r_.U32(), scans = r_.U32();
  // The bits hold only scan lines startScan .. startScan + scans - 1 of the
  // bitmap the header describes (a program may send a large one in bands),
  // counted from the bottom of a bottom-up bitmap and from the top of a
  // top-down one. The band is decoded as a bitmap of its own height, and
  // the part of the source rectangle inside it is drawn where the whole
  // rectangle would put it.
  if (scans == 0 || scans > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return;
  // All row arithmetic is done in 64 bits: startScan is unsigned and may be near the 32-bit limit,
  // and source.y + source.cy may exceed it. [low, high) is the overlap of the wanted rows and the
  // band, in the bitmap's own row numbering.
  const std::int64_t bandLow = startScan, bandHigh = bandLow + scans;
  const std::int64_t low = std::max<std::int64_t>(source.y, bandLow);
  const std::int64_t high = std::min<std::int64_t>(std::int64_t{source.y} + source.cy, bandHigh);
  if (source.cy <= 0 || low >= high) return;  // nothing of the band is drawn: not even decoded
  auto info = Slice(record_, offBmi, cbBmi);
  auto bits = Slice(record_, offBits, cbBits);
  if (!info || !bits) return;
  auto dib = b_.AddDib(*info, *bits, usage, false, static_cast<std::int32_t>(scans));
  if (!dib) return;
  // The overlap is at most `scans` rows, which was limited to the signed range above, so the cast
  // keeps its value.
  const auto rows = static_cast<std::int32_t>(high - low);
  // Rows of the band from its top, and how far below the destination's
  // top edge they land.
  std::int64_t bandTop, below;
  // Take a source of 100 rows from row 0, drawn at yDest 10, with a band of 20 rows from row 60.
  // The overlap is 60 to 80. Bottom-up, row 80 is the band's top edge, so bandTop is 0 and below
  // is 100 - 80 = 20: the band lands at 30. Top-down, bandTop is again 0 but below is 60, and it
  // lands at 70.
  if (dib->bottomUp) {
    bandTop = bandHigh - high;
    below = std::int64_t{source.y} + source.cy - high;
  } else {
    bandTop = low - bandLow;
    below = low - source.y;
  }
  const std::int64_t top = std::int64_t{yDest} + below;
  // Only the upper limit needs a test: `below` is never negative, so the sum cannot fall under
  // yDest.
  if (top > std::numeric_limits<std::int32_t>::max()) return;
  b_.Add(StretchBlt{Area{xDest, static_cast<std::int32_t>(top), source.cx, rows},
                    Area{source.x, static_cast<std::int32_t>(bandTop), source.cx, rows}, gdi::SRCCOPY, dib->id});
}

void EmfDecoder::AlphaBlend(bool colourKey) {
  r_.Skip(16);  // Bounds
  const Area dest = ReadArea(r_);
  const std::uint32_t blend = r_.U32();
  const std::int32_t xSrc = r_.I32(), ySrc = r_.I32();
  r_.Skip(24 + 4);  // XformSrc, BkColorSrc
  const std::uint32_t usage = r_.U32();
  const std::uint32_t offBmi = r_.U32(), cbBmi = r_.U32(), offBits = r_.U32(), cbBits = r_.U32();
  const std::int32_t cxSrc = r_.I32(), cySrc = r_.I32();
  const Area source{xSrc, ySrc, cxSrc, cySrc};
  if (colourKey) {
    if (auto dib = Dib(offBmi, cbBmi, offBits, cbBits, usage))
      b_.Add(TransparentBlt{dest, source, blend & 0x00FFFFFF, dib->id});
    return;
  }
  // BLENDFUNCTION's AlphaFormat, the fourth byte.
  const bool sourceAlpha = ((blend >> 24) & gdi::AC_SRC_ALPHA) != 0;
  if (auto dib = Dib(offBmi, cbBmi, offBits, cbBits, usage, sourceAlpha))
    b_.Add(metafile::AlphaBlend{dest, source, blend, dib->id});
}

void EmfDecoder::GradientFill() {
  r_.Skip(16);  // Bounds
  const std::uint32_t vertexCount = r_.U32();
  const std::uint32_t figures = r_.U32();
  const std::uint32_t mode = r_.U32();
  // GradientFill's ulMode: GRADIENT_FILL_RECT_H, _RECT_V, _TRIANGLE.
  if (mode > 2 || vertexCount == 0 || figures == 0) return;
  const auto gradient = static_cast<GradientMode>(mode);
  auto vertices = b_.ReadVertices(r_, vertexCount);
  if (!vertices) return;
  // A triangle names three vertices and a rectangle two opposite corners. The indices follow the
  // vertices in the record, so the vertices have to be read in full before them, even though they
  // are only usable together.
  auto indices = b_.ReadVertexIndices(r_, figures, gradient == GradientMode::Triangle ? 3 : 2, vertexCount);
  if (indices) b_.Add(metafile::GradientFill{gradient, *vertices, *indices});
}

void EmfDecoder::TextOut(bool wide) {
  r_.Skip(16 + 4 + 8);  // Bounds, iGraphicsMode, exScale, eyScale
  EmrText(wide);
}

void EmfDecoder::PolyTextOut(bool wide) {
  r_.Skip(16 + 4 + 8);  // Bounds, iGraphicsMode, exScale, eyScale
  // The count need not be trustworthy: each string takes at least 24 bytes of fixed fields from
  // the reader, so the loop ends with the record. Strings added before a truncated one have
  // already gone to the builder.
  const std::uint32_t strings = r_.U32();
  // Each string is an EmrText of its own, read until the record ends.
  for (std::uint32_t i = 0; i < strings && r_.Remaining() > 0; ++i) EmrText(wide);
}

void EmfDecoder::SmallTextOut() {
  const Point reference = ReadPointL(r_);
  const std::uint32_t chars = r_.U32();
  const std::uint32_t options = r_.U32();
  r_.Skip(4 + 8);  // iGraphicsMode, exScale, eyScale
  Rect rect;
  if (!(options & gdi::ETO_NO_RECT)) rect = ReadRectL(r_);
  const bool wide = !(options & gdi::ETO_SMALL_CHARS);
  // The characters follow the fields directly, without an offset, so the check is against what is
  // left. The product is formed in 64 bits: 0x80000000 wide characters would otherwise come out as
  // 0 bytes.
  if (!r_.Has(std::uint64_t{chars} * (wide ? 2 : 1))) return;
  auto text = wide ? b_.ReadTextW(r_, chars) : b_.ReadTextA(r_, chars);
  if (!text) return;
  // This record carries no spacing, so the flag for vertical distances is cleared along with the
  // one for small characters, which describes only the storage. The empty last field lets the
  // font's advances apply.
  b_.Add(metafile::TextOut{reference, options & ~(gdi::ETO_SMALL_CHARS | gdi::ETO_PDY), rect, *text, {}});
}

void EmfDecoder::EmrText(bool wide) {
  // The fixed fields come from the shared reader, but text and spacing are fetched by offset. The
  // reader therefore ends just behind offDx, where the next string of a poly record begins.
  const Point reference = ReadPointL(r_);
  const std::uint32_t chars = r_.U32();
  const std::uint32_t offString = r_.U32();
  const std::uint32_t options = r_.U32();
  Rect rect;
  if (!(options & gdi::ETO_NO_RECT)) rect = ReadRectL(r_);
  const std::uint32_t offDx = r_.U32();

  // The strings of EMR_POLYTEXTOUT may share their bytes; what they share
  // is decoded once.
  const std::uint64_t stringBytes = std::uint64_t{chars} * (wide ? 2 : 1);
  auto text = Shared(texts_, offString, stringBytes, [&](base::ByteReader& reader) {
    return wide ? b_.ReadTextW(reader, chars) : b_.ReadTextA(reader, chars);
  });
  if (!text) return;
  // The spacing is optional: an offset of zero, or one that leads outside the
  // record, leaves it out and the font's own advances apply.
  Span dx;
  const std::uint32_t perChar = (options & gdi::ETO_PDY) ? 2 : 1;
  if (offDx != 0 && text->count > 0) {
    // The number of distances follows the text as decoded, not the record's chars. With ETO_PDY
    // each character has a horizontal and a vertical distance, so 5 characters need 10 values, or
    // 40 bytes.
    const std::uint32_t values = text->count * perChar;
    auto read = Shared(spacings_, offDx, std::uint64_t{values} * 4,
                       [&](base::ByteReader& reader) { return b_.ReadDx(reader, values, 4); });
    if (read) dx = *read;
  }
  // Without distances the pair flag would describe values that are not there, so it is cleared to
  // keep options and spacing in agreement.
  const std::uint32_t kept = dx.count == 0 ? options & ~gdi::ETO_PDY : options;
  b_.Add(metafile::TextOut{reference, kept, rect, *text, dx});
}

}  // namespace

void DecodeEmfRecord(MetafileContentBuilder& builder, std::uint32_t type, std::span<const std::uint8_t> record) {
  try {
    // Construction is inside the try as well, because it already skips 8 bytes. Only a read past
    // the end is caught; any other exception leaves through ReadEnhancedMetafile and ends the
    // whole load.
    EmfDecoder(builder, record).Decode(type);
  } catch (const base::EReadError&) {
    // The record is shorter than its fields: dropped, as GDI skips it.
  }
}

}  // namespace rgbhist::metafile
