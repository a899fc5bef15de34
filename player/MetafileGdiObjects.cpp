/*
 * Translates GDI pen and brush descriptions, bitmap pixels and raster-operation codes into the
 * pens, brushes, images and composition modes that QPainter takes. The functions keep no state:
 * each result follows from the arguments alone. MakePen first settles whether the line is one
 * device pixel wide or scales with the drawing, since that decides the unit of the dash lengths.
 * Rop2 and TernaryRop turn a code into a small description of what to draw and how to mix it, and
 * leave the drawing to the caller.
 */
#include "player/MetafileGdiObjects.h"

#include <QList>
#include <algorithm>
#include <cmath>

#include "metafile/GdiConstants.h"

namespace rgbhist::player {

using Mode = QPainter::CompositionMode;

namespace {

// The dash patterns GDI draws one-pixel pens with, in pixels.
QList<qreal> CosmeticDashes(std::uint32_t style) {
  // Styles without an entry give an empty list, on which MakePen sets no pattern and the line
  // stays solid.
  switch (style) {
    case metafile::gdi::PS_DASH:
      return {18, 6};
    case metafile::gdi::PS_DOT:
      return {3, 3};
    case metafile::gdi::PS_DASHDOT:
      return {9, 6, 3, 6};
    case metafile::gdi::PS_DASHDOTDOT:
      return {9, 3, 3, 3, 3, 3};
    case metafile::gdi::PS_ALTERNATE:
      return {1, 1};
    default:
      return {};
  }
}

// The dash patterns of wider pens, in pen widths.
QList<qreal> GeometricDashes(std::uint32_t style) {
  // PS_DASH on a pen 4 units wide gives dashes of 12 units and gaps of 4. PS_ALTERNATE has no
  // entry here and so comes out solid.
  switch (style) {
    case metafile::gdi::PS_DASH:
      return {3, 1};
    case metafile::gdi::PS_DOT:
      return {1, 1};
    case metafile::gdi::PS_DASHDOT:
      return {3, 1, 1, 1};
    case metafile::gdi::PS_DASHDOTDOT:
      return {3, 1, 1, 1, 1, 1};
    default:
      return {};
  }
}

// Dash entries are in logical units for geometric pens and in pixels for
// cosmetic ones; QPen wants them in pen widths, an even number of them.
QList<qreal> UserDashes(const metafile::LogPen& pen, const metafile::MetafileContent& content,
                        double widthInEntryUnits) {
  QList<qreal> dashes;
  for (std::uint32_t i = 0; i < pen.dashes.count; ++i) {
    // Entries below a tenth of a width would only make the stroker work.
    dashes.push_back(std::max(0.1, content.dashes[pen.dashes.offset + i] / widthInEntryUnits));
  }
  // An odd list is repeated once, which swaps dashes and gaps the second time round: entries 6, 2,
  // 4 on a width of 2 become 3, 1, 2 and then 3, 1, 2, 3, 1, 2.
  if (dashes.size() % 2 != 0) dashes.append(QList<qreal>(dashes));
  return dashes;
}

Qt::PenCapStyle Cap(std::uint32_t style) {
  switch (style & metafile::gdi::PS_ENDCAP_MASK) {
    case metafile::gdi::PS_ENDCAP_SQUARE:
      return Qt::SquareCap;
    case metafile::gdi::PS_ENDCAP_FLAT:
      return Qt::FlatCap;
    default:
      return Qt::RoundCap;
  }
}

Qt::PenJoinStyle Join(std::uint32_t style) {
  switch (style & metafile::gdi::PS_JOIN_MASK) {
    case metafile::gdi::PS_JOIN_BEVEL:
      return Qt::BevelJoin;
    case metafile::gdi::PS_JOIN_MITER:
      return Qt::MiterJoin;
    default:
      return Qt::RoundJoin;
  }
}

Qt::BrushStyle Hatch(std::uint32_t hatch) {
  switch (hatch) {
    case metafile::gdi::HS_HORIZONTAL:
      return Qt::HorPattern;
    case metafile::gdi::HS_VERTICAL:
      return Qt::VerPattern;
    case metafile::gdi::HS_FDIAGONAL:
      return Qt::FDiagPattern;  // "\\\\"
    case metafile::gdi::HS_BDIAGONAL:
      return Qt::BDiagPattern;  // "////"
    case metafile::gdi::HS_CROSS:
      return Qt::CrossPattern;
    default:
      return Qt::DiagCrossPattern;
  }
}

}  // namespace

QPen MakePen(const metafile::LogPen& pen, const metafile::MetafileContent& content, double pixelsPerUnit,
             std::uint32_t miterLimit) {
  const std::uint32_t style = pen.style & metafile::gdi::PS_STYLE_MASK;
  if (style == metafile::gdi::PS_NULL) return QPen(Qt::NoPen);
  QPen out(ToQColor(pen.color));
  // A geometric pen narrower than a pixel still draws one, like a cosmetic
  // pen; a cosmetic pen is always one pixel wide.
  const bool geometric = (pen.style & metafile::gdi::PS_GEOMETRIC) && pen.width > 0 && pen.width * pixelsPerUnit >= 1.0;
  // Width 3 at 0.5 pixels per unit covers 1.5 pixels and is drawn here; at 0.25 it covers 0.75 and
  // falls through to the one-pixel pen, losing its own cap and join. A width of zero or less falls
  // through too.
  if (geometric) {
    // QPen takes widths below 32768 units.
    out.setWidthF(std::min(pen.width, 32767));
    out.setCapStyle(Cap(pen.style));
    out.setJoinStyle(Join(pen.style));
    // A limit of 0 becomes 1 and one of 500 becomes 100, which bounds the spike a sharp corner can
    // throw out.
    out.setMiterLimit(std::clamp<qreal>(miterLimit, 1, 100));
    if (style == metafile::gdi::PS_USERSTYLE) {
      out.setDashPattern(UserDashes(pen, content, pen.width));
    } else if (auto dashes = GeometricDashes(style); !dashes.isEmpty()) {
      out.setDashPattern(dashes);
    }
    return out;
  }
  out.setWidth(0);
  out.setCosmetic(true);
  // QPen's default square cap would lengthen each dash by half a pixel at either end, so that a 3,
  // 3 pattern would show about 4 pixels on and 2 off.
  out.setCapStyle(Qt::FlatCap);
  if (style == metafile::gdi::PS_USERSTYLE) {
    out.setDashPattern(UserDashes(pen, content, 1));
  } else if (auto dashes = CosmeticDashes(style); !dashes.isEmpty()) {
    out.setDashPattern(dashes);
  }
  return out;
}

QBrush MakeBrush(const metafile::LogBrush& brush, const QImage& pattern, const QTransform& logicalToDevice) {
  QBrush out;
  switch (brush.style) {
    case metafile::gdi::BS_NULL:
      return QBrush(Qt::NoBrush);
    case metafile::gdi::BS_HATCHED:
      out = QBrush(ToQColor(brush.color), Hatch(brush.hatch));
      break;
    case metafile::gdi::BS_DIBPATTERNPT:
    case metafile::gdi::BS_MONOPATTERN:
      out = QBrush(pattern);
      break;
    default:
      return QBrush(ToQColor(brush.color));
  }
  // Undo the painter's scaling and rotation, so that the pattern stays in
  // device pixels.
  const QTransform linear(logicalToDevice.m11(), logicalToDevice.m12(), logicalToDevice.m21(), logicalToDevice.m22(), 0,
                          0);
  // Under a scale of 2 the brush gets a scale of 0.5, and the two cancel out. The translation is
  // left out of the inverse, so the pattern still shifts with the logical origin. A mapping that
  // flattens an axis has no inverse, and the brush then keeps its identity transform.
  bool invertible = false;
  const QTransform inverse = linear.inverted(&invertible);
  if (invertible) out.setTransform(inverse);
  return out;
}

// Rows are taken as tightly packed, 4 bytes a pixel: a width of 3 makes a stride of 12. QImage
// does not check the buffer, which must hold stride times height bytes. Without per-pixel alpha
// the image counts as opaque.
QImage BitmapImage(const metafile::MetafileBitmap& bitmap, bool premultipliedAlpha) {
  return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                static_cast<qsizetype>(bitmap.width) * 4,
                premultipliedAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// In the composition modes the source is the pen or brush. An empty colour means that the pen or
// brush keeps its own; black and white replace it and are painted plainly, since those two modes
// ignore the pen.
Rop2Drawing Rop2(std::uint32_t rop2) {
  switch (rop2) {
    case metafile::gdi::R2_NOP:
      return {false, std::nullopt, Mode::CompositionMode_SourceOver};
    case metafile::gdi::R2_BLACK:
      return {true, QColor(Qt::black), Mode::CompositionMode_SourceOver};
    case metafile::gdi::R2_WHITE:
      return {true, QColor(Qt::white), Mode::CompositionMode_SourceOver};
    case metafile::gdi::R2_NOTMERGEPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSourceAndNotDestination};
    case metafile::gdi::R2_MASKNOTPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSourceAndDestination};
    case metafile::gdi::R2_NOTCOPYPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSource};
    // The NOT applies to the word after it, or to the destination when it comes last. With pen
    // 0xF0 and destination 0xCC, MASKPENNOT gives 0x30, while MASKNOTPEN gives 0x0C.
    case metafile::gdi::R2_MASKPENNOT:
      return {true, std::nullopt, Mode::RasterOp_SourceAndNotDestination};
    case metafile::gdi::R2_NOT:
      return {true, std::nullopt, Mode::RasterOp_NotDestination};
    case metafile::gdi::R2_XORPEN:
      return {true, std::nullopt, Mode::RasterOp_SourceXorDestination};
    case metafile::gdi::R2_NOTMASKPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSourceOrNotDestination};
    case metafile::gdi::R2_MASKPEN:
      return {true, std::nullopt, Mode::RasterOp_SourceAndDestination};
    case metafile::gdi::R2_NOTXORPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSourceXorDestination};
    case metafile::gdi::R2_MERGENOTPEN:
      return {true, std::nullopt, Mode::RasterOp_NotSourceOrDestination};
    case metafile::gdi::R2_MERGEPENNOT:
      return {true, std::nullopt, Mode::RasterOp_SourceOrNotDestination};
    case metafile::gdi::R2_MERGEPEN:
      return {true, std::nullopt, Mode::RasterOp_SourceOrDestination};
    default:
      return {};  // R2_COPYPEN
  }
}

// The byte in bits 16..23 is the operation's result for P = 0xF0, S = 0xCC and D = 0xAA, so a case
// can be checked by computing it: S | D is 0xEE, P ^ D is 0x5A. For Kind::Brush the brush takes
// the source's place in the composition mode.
BltDrawing TernaryRop(std::uint32_t rop, bool hasSource) {
  using Kind = BltDrawing::Kind;
  // Operations on the destination alone, or with the brush (P).
  switch ((rop >> 16) & 0xFF) {
    case 0x00:
      return {Kind::Color, Mode::CompositionMode_SourceOver, QColor(Qt::black)};  // BLACKNESS
    case 0xFF:
      return {Kind::Color, Mode::CompositionMode_SourceOver, QColor(Qt::white)};  // WHITENESS
    case 0x55:
      // The mode reads only the destination, so the colour does not affect the result.
      return {Kind::Color, Mode::RasterOp_NotDestination, QColor(Qt::black)};  // DSTINVERT
    case 0xAA:
      return {};  // D: nothing
    case 0xF0:
      return {Kind::Brush, Mode::CompositionMode_SourceOver, {}};  // PATCOPY
    case 0x5A:
      return {Kind::Brush, Mode::RasterOp_SourceXorDestination, {}};  // PATINVERT
    case 0x0F:
      return {Kind::Brush, Mode::RasterOp_NotSource, {}};  // ~P
    case 0xA0:
      return {Kind::Brush, Mode::RasterOp_SourceAndDestination, {}};  // P & D
    case 0xFA:
      return {Kind::Brush, Mode::RasterOp_SourceOrDestination, {}};  // P | D
    default:
      break;
  }
  // The first switch needs no bitmap and so comes before this test. A code such as 0xCC that gets
  // here without one draws nothing, rather than falling to the SRCCOPY default below.
  if (!hasSource) return {};
  // Operations with the source bitmap (S); the rest are drawn as SRCCOPY.
  switch ((rop >> 16) & 0xFF) {
    case 0xEE:
      return {Kind::Source, Mode::RasterOp_SourceOrDestination, {}};  // SRCPAINT
    case 0x88:
      return {Kind::Source, Mode::RasterOp_SourceAndDestination, {}};  // SRCAND
    case 0x66:
      return {Kind::Source, Mode::RasterOp_SourceXorDestination, {}};  // SRCINVERT
    case 0x44:
      return {Kind::Source, Mode::RasterOp_SourceAndNotDestination, {}};  // SRCERASE
    case 0x33:
      return {Kind::Source, Mode::RasterOp_NotSource, {}};  // NOTSRCCOPY
    case 0x11:
      return {Kind::Source, Mode::RasterOp_NotSourceAndNotDestination, {}};  // NOTSRCERASE
    case 0xBB:
      return {Kind::Source, Mode::RasterOp_NotSourceOrDestination, {}};  // MERGEPAINT
    case 0x99:
      return {Kind::Source, Mode::RasterOp_NotSourceXorDestination, {}};  // ~(S ^ D)
    case 0x22:
      return {Kind::Source, Mode::RasterOp_NotSourceAndDestination, {}};  // ~S & D
    case 0xDD:
      return {Kind::Source, Mode::RasterOp_SourceOrNotDestination, {}};  // S | ~D
    case 0x77:
      return {Kind::Source, Mode::RasterOp_NotSourceOrNotDestination, {}};  // ~(S & D)
    default:
      return {Kind::Source, Mode::CompositionMode_SourceOver, {}};  // SRCCOPY
  }
}

}  // namespace rgbhist::player
