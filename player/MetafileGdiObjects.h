#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cstdint>
#include <optional>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// GDI's objects and raster operations in QPainter's terms.

inline QColor ToQColor(metafile::ColorRef c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// A pen for drawing in logical units under a transform that makes one
// logical unit `pixelsPerUnit` device pixels wide.
QPen MakePen(const metafile::LogPen& pen, const metafile::MetafileContent& content, double pixelsPerUnit,
             std::uint32_t miterLimit);

// A brush for filling in logical units under `logicalToDevice`; `pattern`
// is a DIB pattern brush's image. Hatches and patterns keep their device
// size, as GDI draws them, whatever the mapping.
QBrush MakeBrush(const metafile::LogBrush& brush, const QImage& pattern, const QTransform& logicalToDevice);

// A bitmap record's pixels as an image, without copying them: the image
// lives no longer than the content. `premultipliedAlpha` reads the fourth
// byte as EMR_ALPHABLEND's per-pixel alpha.
QImage BitmapImage(const metafile::MetafileBitmap& bitmap, bool premultipliedAlpha);

// How a SetROP2 mode draws: not at all (R2_NOP), in one fixed colour
// (R2_BLACK, R2_WHITE) or with the pen or brush through a composition mode.
struct Rop2Drawing {
  bool draws = true;
  std::optional<QColor> color;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
};
Rop2Drawing Rop2(std::uint32_t rop2);

// How a bit-block transfer draws, from the truth table in bits 16..23 of
// its TernaryRasterOperation.
struct BltDrawing {
  enum class Kind { Nothing, Source, Brush, Color } kind = Kind::Nothing;
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  QColor color;  // for Kind::Color
};
BltDrawing TernaryRop(std::uint32_t rop, bool hasSource);

}  // namespace rgbhist::player
