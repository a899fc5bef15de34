#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <vector>

#include "metafile/MetafileRecords.h"

namespace rgbhist::player {

// A LogFont's face name.
QString FaceName(const metafile::LogFont& font);
// The nearest available family for a LogFont: `installedFace`, what
// InstalledFace gives for its FaceName, when there is one, otherwise the
// generic family its name or PitchAndFamily suggests.
QFont MetafileFont(const metafile::LogFont& font, const QString& installedFace);

// One text record laid out for drawing: glyph coordinates are in device
// pixels along the baseline, the origin at the aligned reference point.
struct MetafileTextLayout {
  QFont font;                      // its pixel size in glyph units
  QTransform glyphToDevice;        // glyph units to the painter's device
  std::vector<QPointF> positions;  // of each piece, in glyph units
  std::vector<QString> pieces;     // the characters (a surrogate pair stays whole)
  QRectF box;                      // the text's cell, in glyph units
  QPointF end;                     // where the current position moves with TA_UPDATECP, logical units
};

// Lays out `text` drawn at `reference` (logical units) with `font` under
// `logicalToDevice`, aligned by `textAlign`. Nothing when the mapping cannot
// place text (degenerate or not finite) or the text would be too small to see.
std::optional<MetafileTextLayout> LayOutText(const metafile::TextOut& text, const metafile::MetafileContent& content,
                                             const metafile::LogFont& font, const QFont& qfont, QPointF reference,
                                             std::uint32_t textAlign, const QTransform& logicalToDevice);

}  // namespace rgbhist::player
