#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafilePlayback.h"
#include "player/MetafileText.h"

using namespace metafile;
using namespace metafile_geometry;

void MetafilePlayback::operator()(const TextOut& r) {
  const QTransform& full = Full();
  if (!drawable_) return;
  const bool updateCp = dc_.textAlign & gdi::TA_UPDATECP;
  const QPointF reference = updateCp ? dc_.currentPosition : ToQ(r.reference);
  const auto* font = std::get_if<LogFont>(&content_.objects[dc_.font]);
  if (!font) return;
  if (!fonts_[dc_.font]) fonts_[dc_.font] = MetafileFont(*font);
  const auto layout = LayOutText(r, content_, *font, *fonts_[dc_.font], reference, dc_.textAlign, full);

  if (inPath_) {
    if (!layout || (r.options & gdi::ETO_GLYPH_INDEX)) return;
    QPainterPath glyphs;
    for (std::size_t i = 0; i < layout->pieces.size(); ++i)
      glyphs.addText(layout->positions[i], layout->font, layout->pieces[i]);
    path_.addPath(layout->glyphToDevice.map(glyphs));
    if (updateCp) dc_.currentPosition = layout->end;
    return;
  }

  ApplyClip();
  const QRectF rect = ToQ(r.rect).normalized();
  if (r.options & gdi::ETO_OPAQUE) {
    if (!Afford(DeviceArea(rect))) return;
    UseTransform(full);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.fillRect(rect, ToQColor(dc_.bkColor));
    modeApplied_ = false;
  }
  if (!layout || (r.options & gdi::ETO_GLYPH_INDEX)) return;  // glyph indices name no characters here
  if (updateCp) dc_.currentPosition = layout->end;
  const QRectF glyphBox = layout->glyphToDevice.mapRect(layout->box).intersected(clipBounds_);
  if (!Afford(glyphBox.width() * glyphBox.height() + kCostPerGlyph * static_cast<double>(layout->pieces.size())))
    return;

  painter_.save();
  if (r.options & gdi::ETO_CLIPPED) {
    painter_.setWorldTransform(full);
    painter_.setClipRect(rect, Qt::IntersectClip);
  }
  painter_.setWorldTransform(layout->glyphToDevice);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter_.setBackgroundMode(Qt::TransparentMode);
  painter_.setOpacity(1);
  if (dc_.bkMode == gdi::OPAQUE) painter_.fillRect(layout->box, ToQColor(dc_.bkColor));
  painter_.setFont(layout->font);
  painter_.setPen(ToQColor(dc_.textColor));
  for (std::size_t i = 0; i < layout->pieces.size(); ++i) painter_.drawText(layout->positions[i], layout->pieces[i]);
  painter_.restore();
  transformApplied_ = false;
}
