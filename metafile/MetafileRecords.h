#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace rgbhist::metafile {

// A metafile as the reader leaves it: both formats' records decoded into one
// vocabulary of device-context operations. Every count, index and slice in it
// was checked when the file was read, so the player can walk it as it is:
// a slice (`Span`) always lies inside its pool, an object id inside
// `objects`, a bitmap id inside `bitmaps`, and a RestoreDC never pops more
// states than were saved.

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

struct Size {
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

// A corner and extents, as the bit-block records give their rectangles; an
// extent may be negative, which mirrors.
struct Area {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t cx = 0;
  std::int32_t cy = 0;
};

using ColorRef = std::uint32_t;  // 0x00BBGGRR

// XForm: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct XForm {
  float m11 = 1;
  float m12 = 0;
  float m21 = 0;
  float m22 = 1;
  float dx = 0;
  float dy = 0;
};

// A slice of one of MetafileContent's pools.
struct Span {
  std::uint32_t offset = 0;
  std::uint32_t count = 0;
};

// ---- Graphics objects (the object table's entries) ----

// LogPen and LogPenEx. `style` holds the PenStyle bits of either; a pen from
// a LogPen (EMR_CREATEPEN, META_CREATEPENINDIRECT) gets PS_GEOMETRIC when its
// width is above zero, as GDI treats it.
struct LogPen {
  std::uint32_t style = 0;
  std::int32_t width = 0;  // logical units; 0 draws one device pixel wide
  ColorRef color = 0;
  Span dashes;  // PS_USERSTYLE entries in `MetafileContent::dashes`
};

// LogBrush; `bitmap` names the pattern of a DIB pattern brush.
struct LogBrush {
  std::uint32_t style = 0;
  ColorRef color = 0;
  std::uint32_t hatch = 0;
  std::int32_t bitmap = -1;  // index into `MetafileContent::bitmaps`, or -1
};

struct LogFont {
  std::int32_t height = 0;  // < 0: character height, > 0: cell height, 0: default
  std::int32_t width = 0;
  std::int32_t escapement = 0;  // tenths of a degree, counterclockwise
  std::int32_t weight = 0;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::uint8_t charSet = 0;
  std::uint8_t pitchAndFamily = 0;
  std::u16string faceName;
};

// A palette or colour space (or a region that could not be read): it fills a
// slot of the table and can be selected, but draws nothing.
struct OtherObject {};

// META_CREATEREGION: the region's rectangles (slicing `rects`) in logical
// units. Selecting it makes it the clipping region.
struct RegionObject {
  Span rects;
};

using GdiObject = std::variant<LogPen, LogBrush, LogFont, OtherObject, RegionObject>;

// A decoded DIB: rows from the top, pixels as 0xAARRGGBB; `alpha` tells
// whether the fourth byte carries transparency (32-bit sources only).
struct MetafileBitmap {
  int width = 0;
  int height = 0;
  bool alpha = false;
  std::vector<std::uint32_t> pixels;
};

// ---- Records ----

// EMR_SETMAPMODE ... META_SETTEXTALIGN: a device-context value set as it is.
enum class ModeKind : std::uint8_t {
  MapMode,
  BkMode,
  BkColor,
  TextColor,
  TextAlign,
  PolyFillMode,
  Rop2,
  StretchBltMode,
  ArcDirection,
  MiterLimit,
};
struct SetMode {
  ModeKind kind;
  std::uint32_t value;
};

// EMR_SETWINDOWORGEX, EMR_SETVIEWPORTORGEX, META_SETWINDOWORG,
// META_SETVIEWPORTORG, META_OFFSETWINDOWORG, META_OFFSETVIEWPORTORG.
enum class OriginKind : std::uint8_t { SetWindow, SetViewport, OffsetWindow, OffsetViewport };
struct SetOrigin {
  OriginKind kind;
  Point point;
};

// EMR_SETWINDOWEXTEX, EMR_SETVIEWPORTEXTEX, META_SETWINDOWEXT,
// META_SETVIEWPORTEXT; never zero in either direction.
enum class ExtentKind : std::uint8_t { Window, Viewport };
struct SetExtent {
  ExtentKind kind;
  Size extent;
};

// EMR_SCALEWINDOWEXTEX ... META_SCALEVIEWPORTEXT; denominators are not zero.
struct ScaleExtent {
  ExtentKind kind;
  std::int32_t xNum;
  std::int32_t xDenom;
  std::int32_t yNum;
  std::int32_t yDenom;
};

// EMR_SETWORLDTRANSFORM is MWT_SET; EMR_MODIFYWORLDTRANSFORM any mode.
struct ModifyWorldTransform {
  XForm xform;
  std::uint32_t mode;
};

struct SaveDC {};
// Pops `count` saved states, at least one and at most as many as are saved.
struct RestoreDC {
  std::uint32_t count;
};

// EMR_SELECTOBJECT, META_SELECTOBJECT: an id into `objects`.
struct SelectObject {
  std::uint32_t object;
};

// EMR_MOVETOEX, META_MOVETO; EMR_LINETO, META_LINETO.
struct MoveTo {
  Point point;
};
struct LineTo {
  Point point;
};

// EMR_POLYLINE(16), EMR_POLYGON(16), EMR_POLYBEZIER(16), EMR_POLYLINETO(16),
// EMR_POLYBEZIERTO(16), META_POLYLINE, META_POLYGON.
enum class PolyKind : std::uint8_t { Polyline, Polygon, PolyBezier, PolylineTo, PolyBezierTo };
struct Poly {
  PolyKind kind;
  Span points;
};

// EMR_POLYPOLYLINE(16), EMR_POLYPOLYGON(16), META_POLYPOLYGON: `counts`
// slices `polyCounts`, whose values add up to `points.count`.
enum class PolyPolyKind : std::uint8_t { PolyPolyline, PolyPolygon };
struct PolyPoly {
  PolyPolyKind kind;
  Span counts;
  Span points;
};

// EMR_POLYDRAW(16): `types` slices `pointTypes`, as many as there are points.
struct PolyDraw {
  Span points;
  Span types;
};

// EMR_RECTANGLE, EMR_ELLIPSE, META_RECTANGLE, META_ELLIPSE.
enum class BoxKind : std::uint8_t { Rectangle, Ellipse };
struct Box {
  BoxKind kind;
  Rect box;
};

// EMR_ROUNDRECT, META_ROUNDRECT.
struct RoundRect {
  Rect box;
  Size corner;
};

// EMR_ARC, EMR_ARCTO, EMR_CHORD, EMR_PIE, META_ARC, META_CHORD, META_PIE.
enum class ArcKind : std::uint8_t { Arc, ArcTo, Chord, Pie };
struct Arc {
  ArcKind kind;
  Rect box;
  Point start;
  Point end;
};

// EMR_ANGLEARC.
struct AngleArc {
  Point center;
  std::uint32_t radius;
  float startAngle;
  float sweepAngle;
};

// EMR_SETPIXELV, META_SETPIXEL.
struct SetPixel {
  Point point;
  ColorRef color;
};

// EMR_BEGINPATH ... EMR_ABORTPATH.
enum class PathOp : std::uint8_t { Begin, End, CloseFigure, Fill, Stroke, StrokeAndFill, Abort };
struct PathRecord {
  PathOp op;
};

// EMR_SELECTCLIPPATH: a RegionMode.
struct SelectClipPath {
  std::uint32_t mode;
};

// EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT, META_INTERSECTCLIPRECT,
// META_EXCLUDECLIPRECT: a rectangle in logical units.
enum class ClipRectKind : std::uint8_t { Intersect, Exclude };
struct ClipRect {
  ClipRectKind kind;
  Rect rect;
};

// EMR_EXTSELECTCLIPRGN: rectangles (slicing `rects`) in device units combined
// by a RegionMode; RGN_COPY with no rectangles restores the default clip.
// META_SELECTCLIPREGION: a region object's rectangles, in logical units, that
// replace the clip.
struct SelectClipRegion {
  std::uint32_t mode;
  Span rects;
  bool logical;
};

// EMR_OFFSETCLIPRGN, META_OFFSETCLIPRGN: logical units.
struct OffsetClipRegion {
  Point offset;
};

// EMR_FILLRGN (with its brush), EMR_PAINTRGN (the selected brush),
// EMR_FRAMERGN (a border of `frame` logical units inside the region, in its
// brush), EMR_INVERTRGN: device units, like every RegionData. The META_
// records of the same names: a region object's rectangles, in logical units.
enum class RegionPaint : std::uint8_t { Fill, Frame, Invert };
struct FillRegion {
  Span rects;
  std::int32_t brush;  // an id into `objects`, or -1 for the selected brush
  bool logical;
  RegionPaint paint = RegionPaint::Fill;
  Size frame{};
};

// EMR_EXTTEXTOUTW, EMR_EXTTEXTOUTA, META_TEXTOUT, META_EXTTEXTOUT: `text`
// slices `text` (UTF-16; 8-bit strings were widened as Windows-1252), `dx`
// slices `dx` and is empty or holds one value per character (two with
// ETO_PDY).
struct TextOut {
  Point reference;
  std::uint32_t options;  // ExtTextOutOptions
  Rect rect;              // the clipping or opaquing rectangle, when options say so
  Span text;
  Span dx;
};

// EMR_BITBLT, EMR_STRETCHBLT, EMR_STRETCHDIBITS, EMR_SETDIBITSTODEVICE,
// META_DIBBITBLT, META_DIBSTRETCHBLT, META_STRETCHDIB, META_SETDIBTODEV,
// META_PATBLT. The source rectangle is in the bitmap's pixels counted from
// its top row; without a bitmap the operation uses the brush alone.
struct StretchBlt {
  Area dest;            // logical units
  Area source;          // source pixels
  std::uint32_t rop;    // TernaryRasterOperation
  std::int32_t bitmap;  // index into `bitmaps`, or -1
};

// EMR_ALPHABLEND: `blend` is the BLENDFUNCTION (BlendOp, BlendFlags,
// SourceConstantAlpha, AlphaFormat from the low byte up).
struct AlphaBlend {
  Area dest;
  Area source;
  std::uint32_t blend;
  std::int32_t bitmap;
};

// EMR_TRANSPARENTBLT: a bit-block transfer that leaves out the source pixels
// of one colour.
struct TransparentBlt {
  Area dest;
  Area source;
  ColorRef transparent;
  std::int32_t bitmap;
};

// EMR_MASKBLT, EMR_PLGBLT: the source rectangle drawn onto the parallelogram
// whose top-left, top-right and bottom-left corners (logical units) are
// `corners`; where the monochrome `mask` (an id into `bitmaps`, or -1 for
// none) has a set pixel, counted from `maskOrigin` as the source is from its
// corner, `foreRop` applies, elsewhere `backRop` (both ternary raster
// operations).
struct MaskedBlt {
  Point corners[3];
  Area source;
  std::uint32_t foreRop;
  std::uint32_t backRop;
  std::int32_t bitmap;
  std::int32_t mask;
  Point maskOrigin;
};

// EMR_GRADIENTFILL: rectangles shaded from one vertex's colour to the
// other's (GRADIENT_FILL_RECT_H, _V) or triangles (GRADIENT_FILL_TRIANGLE);
// `indices` slices `vertexIndices`, two or three per figure, each below
// `vertices.count`.
struct TriVertex {
  Point point;
  std::uint16_t red = 0;  // 16 bits per channel, 0xFF00 full
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};
enum class GradientMode : std::uint8_t { RectH, RectV, Triangle };
struct GradientFill {
  GradientMode mode;
  Span vertices;
  Span indices;
};

using MetafileRecord =
    std::variant<SetMode, SetOrigin, SetExtent, ScaleExtent, ModifyWorldTransform, SaveDC, RestoreDC, SelectObject,
                 MoveTo, LineTo, Poly, PolyPoly, PolyDraw, Box, RoundRect, Arc, AngleArc, SetPixel, PathRecord,
                 SelectClipPath, ClipRect, SelectClipRegion, OffsetClipRegion, FillRegion, TextOut, StretchBlt,
                 AlphaBlend, TransparentBlt, MaskedBlt, GradientFill>;

enum class MetafileKind : std::uint8_t { Enhanced, Placeable };

struct MetafileContent {
  MetafileKind kind = MetafileKind::Enhanced;
  // The picture's rectangle as the file gives it: the EMF header's frame in
  // 0.01 mm, or the placeable header's bounding box in metafile units.
  Rect frame;
  // Device units per millimetre: the reference device's pixels for an EMF,
  // the metafile units (`inch` per inch) for a placeable WMF.
  double deviceUnitsPerMmX = 1;
  double deviceUnitsPerMmY = 1;
  std::uint16_t unitsPerInch = 0;  // the placeable header's Inch; 0 for an EMF
  // The size of the file the content was read from: the more real drawing
  // a file can hold, the more work playing it may take.
  std::uint64_t fileBytes = 0;

  std::vector<MetafileRecord> records;
  // The first gdi::kStockObjectCount entries are the stock objects.
  std::vector<GdiObject> objects;
  std::vector<MetafileBitmap> bitmaps;

  std::vector<Point> points;
  std::vector<std::uint32_t> polyCounts;
  std::vector<std::uint8_t> pointTypes;
  std::vector<Rect> rects;
  std::vector<char16_t> text;
  std::vector<std::int32_t> dx;
  std::vector<std::uint32_t> dashes;
  std::vector<TriVertex> vertices;
  std::vector<std::uint32_t> vertexIndices;
};

}  // namespace rgbhist::metafile
