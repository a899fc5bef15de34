#include "player/MetafileTextOut.h"

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafileText.h"
#include "player/PlaybackContext.h"

using namespace metafile;
using namespace metafile_geometry;

void Play(PlaybackContext& c, const TextOut& r) {
  if (!c.Drawable()) return;
  const QTransform& full = c.LogicalToPainter();
  const bool updateCp = c.dc.textAlign & gdi::TA_UPDATECP;
  const QPointF reference = updateCp ? c.dc.currentPosition : ToQ(r.reference);
  const auto* font = std::get_if<LogFont>(&c.content.objects[c.dc.font]);
  if (!font) return;
  const QFont& qfont = c.painterState.Font(c.dc.font, *font);
  const auto layout = LayOutText(r, c.content, *font, qfont, reference, c.dc.textAlign, full);

  if (c.path.Defining()) {
    if (!layout || (r.options & gdi::ETO_GLYPH_INDEX)) return;
    QPainterPath glyphs;
    for (std::size_t i = 0; i < layout->pieces.size(); ++i)
      glyphs.addText(layout->positions[i], layout->font, layout->pieces[i]);
    c.path.Add(layout->glyphToDevice.map(glyphs));
    if (updateCp) c.dc.currentPosition = layout->end;
    return;
  }

  c.painterState.UseClip(c.dc.clip ? *c.dc.clip : c.clipper.Target());
  const QRectF rect = ToQ(r.rect).normalized();
  if (r.options & gdi::ETO_OPAQUE) {
    if (!c.budget.Afford(c.DeviceArea(rect))) return;
    c.painterState.UseOwnTransform(full);
    c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    c.painter.fillRect(rect, ToQColor(c.dc.bkColor));
    c.painterState.Forget(PainterStateCache::kMode);
  }
  if (!layout || (r.options & gdi::ETO_GLYPH_INDEX)) return;  // glyph indices name no characters here
  if (updateCp) c.dc.currentPosition = layout->end;
  const QRectF glyphBox = layout->glyphToDevice.mapRect(layout->box).intersected(c.clipper.Bounds());
  const double glyphs = static_cast<double>(layout->pieces.size());
  if (!c.budget.Afford(glyphBox.width() * glyphBox.height() + PlaybackBudget::kCostPerGlyph * glyphs)) return;

  c.painter.save();
  if (r.options & gdi::ETO_CLIPPED) {
    c.painter.setWorldTransform(full);
    c.painter.setClipRect(rect, Qt::IntersectClip);
  }
  c.painter.setWorldTransform(layout->glyphToDevice);
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painter.setBackgroundMode(Qt::TransparentMode);
  c.painter.setOpacity(1);
  if (c.dc.bkMode == gdi::OPAQUE) c.painter.fillRect(layout->box, ToQColor(c.dc.bkColor));
  c.painter.setFont(layout->font);
  c.painter.setPen(ToQColor(c.dc.textColor));
  for (std::size_t i = 0; i < layout->pieces.size(); ++i) c.painter.drawText(layout->positions[i], layout->pieces[i]);
  c.painter.restore();
  c.painterState.Forget(PainterStateCache::kTransform);
}
