/*
 * Turns the parameters of one WMF record into operations and table objects in a
 * MetafileContentBuilder. DecodeWmfRecord makes a decoder for that single record, and Decode picks
 * the case by the function number. The helpers share one reader, so the order of the reads is the
 * order of the fields in the record, and moving a read changes what every later field gets. An
 * operation is added only after its fields are read, so a record that ends too early adds none.
 * What outlives a record, such as the object table, is kept in the builder.
 */
#include "metafile/WmfRecords.h"

#include "base/ByteReader.h"
#include "base/GraphicsErrors.h"
#include "metafile/GdiConstants.h"
#include "metafile/LogObjectReader.h"
#include "metafile/MetafileContentBuilder.h"
#include "metafile/WmfRecordTypes.h"

namespace rgbhist::metafile {

using namespace wmf;

namespace {

// WMF records keep their parameters in reverse order of the call's
// arguments: a point is y then x, a rectangle bottom, right, top, left.
Point ReadPointYX(base::ByteReader& r) {
  // y has to be read into a local first, since Point takes x first: the words 5, 10 give x = 10, y
  // = 5.
  const std::int32_t y = r.I16();
  return Point{r.I16(), y};
}

// Separate assignments keep the reads in record order: the words 40, 30, 20, 10 give left 10, top
// 20, right 30, bottom 40. The edges are not sorted here.
Rect ReadRectBRTL(base::ByteReader& r) {
  Rect rect;
  rect.bottom = r.I16();
  rect.right = r.I16();
  rect.top = r.I16();
  rect.left = r.I16();
  return rect;
}

class WmfDecoder {
 public:
  WmfDecoder(MetafileContentBuilder& builder, std::uint16_t function, std::span<const std::uint8_t> record)
      : b_(builder), function_(function), record_(record), r_(record) {
    // Passes the 4 bytes of RecordSize and the 2 of RecordFunction, so that r_ starts at the first
    // parameter; record_ keeps the whole record, whose size WithoutBitmap needs.
    r_.Skip(6);
  }

  void Decode();

 private:
  // Both bounds are included. A value outside them adds nothing, so the mode set earlier stays in
  // force: a map mode of 9 is dropped, as MM_ANISOTROPIC is 8.
  void Mode(ModeKind kind, std::uint32_t min, std::uint32_t max) {
    const std::uint32_t value = r_.U16();
    if (value >= min && value <= max) b_.Add(SetMode{kind, value});
  }
  void Extent(ExtentKind kind) {
    const Point p = ReadPointYX(r_);
    // An extent of 0 gives no usable scale, so one zero drops both axes. Negative extents pass:
    // they flip an axis.
    if (p.x != 0 && p.y != 0) b_.Add(SetExtent{kind, Size{p.x, p.y}});
  }
  void Scale(ExtentKind kind) {
    // Declarators are initialised from left to right, so these four reads run in record order.
    // Only the denominators are checked, as they are what gets divided by.
    const std::int32_t yDenom = r_.I16(), yNum = r_.I16(), xDenom = r_.I16(), xNum = r_.I16();
    if (xDenom != 0 && yDenom != 0) b_.Add(ScaleExtent{kind, xNum, xDenom, yNum, yDenom});
  }
  void Poly(PolyKind kind);
  void PolyPolygon();
  void ArcRecord(ArcKind kind);
  void CreatePen();
  void CreateBrush();
  void CreatePatternBrush();
  void CreateFont();
  void TextOut();
  void ExtTextOut();
  void PatBlt();
  void DibBlt(bool stretch);
  void StretchDib();
  void SetDibToDev();

  // The rectangles of the region object in a slot, if it holds one.
  std::optional<Span> Region(std::uint16_t slot) {
    // Lookup turns the slot into an index into the content's objects. An empty slot and an object
    // of another kind both give nullopt, on which the callers drop their record.
    auto object = b_.Lookup(slot);
    if (!object) return std::nullopt;
    const auto* region = std::get_if<RegionObject>(&b_.Content().objects[*object]);
    if (!region) return std::nullopt;
    return region->rects;
  }

  // The DIB blits without a bitmap are shorter, by the rule of their
  // RecordFunction: its high byte is the size of that form, less 3 words.
  bool WithoutBitmap() const { return record_.size() / 2 == static_cast<std::size_t>(function_ >> 8) + 3; }
  // Everything from the reader's present position to the end of the record, so the fixed fields
  // must have been read before this is called.
  std::span<const std::uint8_t> Rest() { return r_.Bytes(r_.Remaining()); }

  MetafileContentBuilder& b_;
  std::uint16_t function_;
  std::span<const std::uint8_t> record_;
  base::ByteReader r_;
};

void WmfDecoder::Decode() {
  switch (function_) {
    case META_SETWINDOWORG:
      return b_.Add(SetOrigin{OriginKind::SetWindow, ReadPointYX(r_)});
    case META_SETVIEWPORTORG:
      return b_.Add(SetOrigin{OriginKind::SetViewport, ReadPointYX(r_)});
    case META_OFFSETWINDOWORG:
      return b_.Add(SetOrigin{OriginKind::OffsetWindow, ReadPointYX(r_)});
    case META_OFFSETVIEWPORTORG:
      return b_.Add(SetOrigin{OriginKind::OffsetViewport, ReadPointYX(r_)});
    case META_SETWINDOWEXT:
      return Extent(ExtentKind::Window);
    case META_SETVIEWPORTEXT:
      return Extent(ExtentKind::Viewport);
    case META_SCALEWINDOWEXT:
      return Scale(ExtentKind::Window);
    case META_SCALEVIEWPORTEXT:
      return Scale(ExtentKind::Viewport);
    case META_SETMAPMODE:
      return Mode(ModeKind::MapMode, gdi::MM_TEXT, gdi::MM_ANISOTROPIC);
    case META_SAVEDC:
      return b_.SaveDC();
    case META_RESTOREDC:
      // Read as signed because GDI takes a negative number as relative to the present state: -1 is
      // the state saved last, and would become 65535 if read as unsigned.
      return b_.RestoreDC(r_.I16());

    case META_SETBKMODE:
      return Mode(ModeKind::BkMode, gdi::TRANSPARENT, gdi::OPAQUE);
    case META_SETPOLYFILLMODE:
      return Mode(ModeKind::PolyFillMode, gdi::ALTERNATE, gdi::WINDING);
    case META_SETROP2:
      return Mode(ModeKind::Rop2, gdi::R2_BLACK, gdi::R2_WHITE);
    case META_SETSTRETCHBLTMODE:
      // These bounds hold every 16-bit value, so Mode drops nothing here or for the text alignment
      // below.
      return Mode(ModeKind::StretchBltMode, 0, 0xFFFF);
    case META_SETTEXTALIGN:
      return Mode(ModeKind::TextAlign, 0, 0xFFFF);
    case META_SETTEXTCOLOR:
      // A colour takes 32 bits where Mode reads 16, so the two colour records build their SetMode
      // directly.
      return b_.Add(SetMode{ModeKind::TextColor, r_.U32()});
    case META_SETBKCOLOR:
      return b_.Add(SetMode{ModeKind::BkColor, r_.U32()});

    case META_SELECTOBJECT:
      // The operation stores the object's index, not the slot number, which a later object may
      // take over after a delete. An empty slot adds nothing and leaves the selection as it was.
      if (auto object = b_.Lookup(r_.U16())) b_.Add(SelectObject{*object});
      return;
    case META_DELETEOBJECT:
      return b_.Delete(r_.U16());
    case META_CREATEPENINDIRECT:
      return CreatePen();
    case META_CREATEBRUSHINDIRECT:
      return CreateBrush();
    case META_DIBCREATEPATTERNBRUSH:
      return CreatePatternBrush();
    case META_CREATEFONTINDIRECT:
      return CreateFont();
    // They take a slot of the table like any object, so they count for the
    // lowest-free-slot rule.
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
      return b_.CreateInFreeSlot(OtherObject{});
    case META_CREATEREGION: {
      // A region that cannot be read still takes its slot.
      auto rects = b_.ReadWmfRegion(r_);
      if (rects) return b_.CreateInFreeSlot(RegionObject{*rects});
      return b_.CreateInFreeSlot(OtherObject{});
    }

    case META_MOVETO:
      return b_.Add(MoveTo{ReadPointYX(r_)});
    case META_LINETO:
      return b_.Add(LineTo{ReadPointYX(r_)});
    case META_POLYLINE:
      return Poly(PolyKind::Polyline);
    case META_POLYGON:
      return Poly(PolyKind::Polygon);
    case META_POLYPOLYGON:
      return PolyPolygon();
    case META_RECTANGLE:
      return b_.Add(Box{BoxKind::Rectangle, ReadRectBRTL(r_)});
    case META_ELLIPSE:
      return b_.Add(Box{BoxKind::Ellipse, ReadRectBRTL(r_)});
    case META_ROUNDRECT: {
      // The corner size comes before the rectangle in the record but after it in RoundRect, so it
      // is read into locals first.
      const std::int32_t height = r_.I16(), width = r_.I16();
      return b_.Add(RoundRect{ReadRectBRTL(r_), Size{width, height}});
    }
    case META_ARC:
      return ArcRecord(ArcKind::Arc);
    case META_PIE:
      return ArcRecord(ArcKind::Pie);
    case META_CHORD:
      return ArcRecord(ArcKind::Chord);
    case META_SETPIXEL: {
      const ColorRef color = r_.U32();
      return b_.Add(SetPixel{ReadPointYX(r_), color});
    }

    case META_INTERSECTCLIPRECT:
      return b_.Add(ClipRect{ClipRectKind::Intersect, ReadRectBRTL(r_)});
    case META_EXCLUDECLIPRECT:
      return b_.Add(ClipRect{ClipRectKind::Exclude, ReadRectBRTL(r_)});
    case META_OFFSETCLIPRGN:
      return b_.Add(OffsetClipRegion{ReadPointYX(r_)});
    case META_SELECTCLIPREGION:
      if (auto region = Region(r_.U16())) b_.Add(SelectClipRegion{gdi::RGN_COPY, *region, true});
      return;
    case META_FILLREGION: {
      auto region = Region(r_.U16());
      // Read before the region is tested; the operation needs both objects, and either one missing
      // drops the record.
      auto brush = b_.Lookup(r_.U16());
      if (region && brush) b_.Add(FillRegion{*region, static_cast<std::int32_t>(*brush), true});
      return;
    }
    case META_PAINTREGION:
      // A brush of -1 stands for the brush that is selected when the record is played; other
      // values are object indices.
      if (auto region = Region(r_.U16())) b_.Add(FillRegion{*region, -1, true});
      return;
    case META_FRAMEREGION: {
      auto region = Region(r_.U16());
      auto brush = b_.Lookup(r_.U16());
      const std::int32_t height = r_.I16(), width = r_.I16();
      if (region && brush)
        b_.Add(FillRegion{*region, static_cast<std::int32_t>(*brush), true, RegionPaint::Frame, Size{width, height}});
      return;
    }
    case META_INVERTREGION:
      if (auto region = Region(r_.U16())) b_.Add(FillRegion{*region, -1, true, RegionPaint::Invert});
      return;

    case META_TEXTOUT:
      return TextOut();
    case META_EXTTEXTOUT:
      return ExtTextOut();

    case META_PATBLT:
      return PatBlt();
    case META_DIBBITBLT:
      return DibBlt(false);
    case META_DIBSTRETCHBLT:
      return DibBlt(true);
    case META_STRETCHDIB:
      return StretchDib();
    case META_SETDIBTODEV:
      return SetDibToDev();
    default:
      return;  // META_ESCAPE, palettes and the rest
  }
}

void WmfDecoder::Poly(PolyKind kind) {
  const std::int16_t count = r_.I16();
  // The count is signed, so 0xFFFF reads as -1 and is dropped here too, which also makes the cast
  // below lossless.
  if (count < 2) return;
  // The namespace is spelled out because inside the class Poly names this method; TextOut needs
  // the same.
  if (auto points = b_.ReadPointsS(r_, static_cast<std::uint32_t>(count))) b_.Add(metafile::Poly{kind, *points});
}

void WmfDecoder::PolyPolygon() {
  const std::uint32_t polygons = r_.U16();
  std::uint64_t total = 0;
  // The counts of all polygons come before the first point, so they are summed into total and the
  // points then read in one run: polygons of 3 and 4 points make a run of 7. WMF counts are
  // 16-bit, so the sum is at most 65,535 x 65,535 = 4,294,836,225 and fits the 32-bit cast.
  auto counts = b_.ReadPolyCounts(r_, polygons, 2, total);
  if (!counts || polygons == 0 || total == 0) return;
  if (auto points = b_.ReadPointsS(r_, static_cast<std::uint32_t>(total)))
    b_.Add(PolyPoly{PolyPolyKind::PolyPolygon, *counts, *points});
}

void WmfDecoder::ArcRecord(ArcKind kind) {
  // The end point comes first because the parameters are reversed; swapping these two reads would
  // draw the complementary part of the ellipse.
  const Point end = ReadPointYX(r_);
  const Point start = ReadPointYX(r_);
  b_.Add(Arc{kind, ReadRectBRTL(r_), start, end});
}

void WmfDecoder::CreatePen() { b_.CreateInFreeSlot(ReadLogPen(r_, MetafileKind::Placeable)); }

void WmfDecoder::CreateBrush() { b_.CreateInFreeSlot(ReadLogBrush(r_, MetafileKind::Placeable)); }

void WmfDecoder::CreatePatternBrush() {
  const std::uint32_t style = r_.U16();
  const std::uint32_t usage = r_.U16();
  // BS_PATTERN carries a device-dependent Bitmap16, which is not drawn.
  std::optional<MetafileContentBuilder::DibRef> dib;
  if (style != gdi::BS_PATTERN) dib = b_.AddPackedDib(Rest(), usage);
  if (dib) {
    b_.CreateInFreeSlot(LogBrush{gdi::BS_DIBPATTERNPT, 0, 0, dib->id});
  } else {
    // The slot is taken even without a usable DIB, because later records name objects by slot.
    // With slots 0 and 1 in use this brush gets 2 and the next object 3; if nothing were created,
    // that next object would land in 2 and selecting 3 would miss it.
    b_.CreateInFreeSlot(OtherObject{});
  }
}

void WmfDecoder::CreateFont() { b_.CreateInFreeSlot(ReadLogFont(r_, MetafileKind::Placeable)); }

void WmfDecoder::TextOut() {
  const std::int16_t length = r_.I16();
  if (length <= 0) return;
  const auto count = static_cast<std::uint32_t>(length);
  // The string gets a reader of its own, so the reference point is found in the same place whether
  // or not the text can be read. For 5 characters it follows 5 bytes of text and 1 of padding.
  base::ByteReader string = r_.Sub(count);
  auto text = b_.ReadTextA(string, count);
  if (count % 2 != 0) r_.Skip(1);  // the string is padded to a whole word
  const Point reference = ReadPointYX(r_);
  if (text) b_.Add(metafile::TextOut{reference, 0, Rect{}, *text, Span{}});
}

void WmfDecoder::ExtTextOut() {
  const Point reference = ReadPointYX(r_);
  const std::int16_t length = r_.I16();
  const std::uint32_t options = r_.U16();
  Rect rect;
  // The rectangle is in the record only when one of these options is set, and unlike the other
  // rectangles here it is stored left, top, right, bottom.
  if (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)) {
    rect.left = r_.I16();
    rect.top = r_.I16();
    rect.right = r_.I16();
    rect.bottom = r_.I16();
  }
  if (length <= 0) {
    // An empty string still paints its opaque rectangle.
    if (options & gdi::ETO_OPAQUE) b_.Add(metafile::TextOut{reference, options, rect, Span{}, Span{}});
    return;
  }
  const auto count = static_cast<std::uint32_t>(length);
  base::ByteReader string = r_.Sub(count);
  auto text = b_.ReadTextA(string, count);
  if (!text) return;
  // The string may be the last thing in the record, with its padding byte left out, so the skip is
  // conditional where TextOut, which has a point to follow, skips regardless.
  if (count % 2 != 0 && r_.Remaining() > 0) r_.Skip(1);
  // The spacing array is optional: present when the record holds it.
  Span dx;
  if (r_.Has(std::size_t{text->count} * 2)) {
    if (auto read = b_.ReadDx(r_, text->count, 2)) dx = *read;
  }
  // ETO_PDY announces pairs of x and y steps, while dx holds one value per character, so the flag
  // is cleared.
  b_.Add(metafile::TextOut{reference, options & ~gdi::ETO_PDY, rect, *text, dx});
}

void WmfDecoder::PatBlt() {
  const std::uint32_t rop = r_.U32();
  const std::int32_t height = r_.I16(), width = r_.I16();
  const Point corner = ReadPointYX(r_);
  // A pattern fill is a StretchBlt without a source: an empty source area, and -1 where the DIB's
  // id would be.
  b_.Add(StretchBlt{Area{corner.x, corner.y, width, height}, Area{}, rop, -1});
}

void WmfDecoder::DibBlt(bool stretch) {
  // For META_DIBBITBLT, 0x0940, the form without a bitmap has 9 + 3 = 12 words, or 24 bytes; a
  // record of any other size is read as carrying a DIB.
  const bool withoutBitmap = WithoutBitmap();
  const std::uint32_t rop = r_.U32();
  Area source;
  if (stretch) {
    source.cy = r_.I16();
    source.cx = r_.I16();
  }
  const Point sourceCorner = ReadPointYX(r_);
  source.x = sourceCorner.x;
  source.y = sourceCorner.y;
  if (withoutBitmap) r_.Skip(2);  // Reserved
  Area dest;
  dest.cy = r_.I16();
  dest.cx = r_.I16();
  const Point destCorner = ReadPointYX(r_);
  dest.x = destCorner.x;
  dest.y = destCorner.y;
  // The plain blit has no source size of its own and copies at scale 1, so it takes the
  // destination's, which is known only now.
  if (!stretch) {
    source.cx = dest.cx;
    source.cy = dest.cy;
  }
  if (withoutBitmap) return b_.Add(StretchBlt{dest, source, rop, -1});
  // These records have no colour usage field, hence the fixed value. The source corner is used as
  // read, without the SourceTop step of the two functions below.
  if (auto dib = b_.AddPackedDib(Rest(), gdi::DIB_RGB_COLORS)) b_.Add(StretchBlt{dest, source, rop, dib->id});
}

void WmfDecoder::StretchDib() {
  const std::uint32_t rop = r_.U32();
  const std::uint32_t usage = r_.U16();
  Area source;
  source.cy = r_.I16();
  source.cx = r_.I16();
  const Point sourceCorner = ReadPointYX(r_);
  Area dest;
  dest.cy = r_.I16();
  dest.cx = r_.I16();
  const Point destCorner = ReadPointYX(r_);
  dest.x = destCorner.x;
  dest.y = destCorner.y;
  // The DIB has to be read before the source area can be completed, since SourceTop depends on it.
  // With 100 bottom-up rows, y = 10 and a height of 20 mean rows 70 to 89 from the top.
  auto dib = b_.AddPackedDib(Rest(), usage);
  if (!dib) return;
  source.x = sourceCorner.x;
  // Like StretchDIBits, a bottom-up DIB's source rectangle counts from its
  // bottom row.
  source.y = dib->SourceTop(sourceCorner.y, source.cy);
  b_.Add(StretchBlt{dest, source, rop, dib->id});
}

void WmfDecoder::SetDibToDev() {
  const std::uint32_t usage = r_.U16();
  r_.Skip(2);  // ScanCount
  const std::uint32_t startScan = r_.U16();
  const Point sourceCorner = ReadPointYX(r_);
  Area size;
  size.cy = r_.I16();
  size.cx = r_.I16();
  const Point destCorner = ReadPointYX(r_);
  // Tested before AddPackedDib, so that a band that will not be drawn puts no DIB into the
  // content.
  if (startScan != 0) return;  // bands part-way up the DIB are not drawn
  auto dib = b_.AddPackedDib(Rest(), usage);
  if (!dib) return;
  const std::int32_t top = dib->SourceTop(sourceCorner.y, size.cy);
  // Source and destination share one size because this call never stretches, and the record has no
  // raster operation, so it is a plain copy.
  b_.Add(StretchBlt{Area{destCorner.x, destCorner.y, size.cx, size.cy}, Area{sourceCorner.x, top, size.cx, size.cy},
                    gdi::SRCCOPY, dib->id});
}

}  // namespace

void DecodeWmfRecord(MetafileContentBuilder& builder, std::uint16_t function, std::span<const std::uint8_t> record) {
  // Caught for each record, so that the caller can go on with the next one. Exceptions of other
  // types pass through.
  try {
    WmfDecoder(builder, function, record).Decode();
  } catch (const base::EReadError&) {
    // The record is shorter than its fields: dropped.
  }
}

}  // namespace rgbhist::metafile
