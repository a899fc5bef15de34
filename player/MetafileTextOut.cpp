#include "player/MetafileTextOut.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/MetafileText.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

namespace {

// The elements a glyph's outline takes in a path, about: a letter's curves.
constexpr double kPathElementsPerGlyph = 64;

// Making the font of an object, its face looked up in the font database
// the first time the face is met, and the font made at each pixel size.
bool AffordFont(PlaybackContext& c, const metafile::LogFont& font) {
  if (c.painterState.HasFont(c.dc.font) || c.painterState.KnowsFace(FaceName(font))) return true;
  return c.Charge(c.Work().Add(&PlaybackPrices::fontSize));
}

// The pieces whose cells may show inside the clip, with what drawing them
// costs: a glyph's ink may reach an em beyond its place along the
// baseline, and half an em above and below its cell. Qt draws a glyph
// larger than its caches hold from its outline, made and filled at the
// glyph's size on the device, however little of it shows.
std::vector<std::size_t> VisiblePieces(PlaybackContext& c, const MetafileTextLayout& layout, PlaybackWork& work) {
  std::vector<std::size_t> visible;
  const double em = layout.font.pixelSize();
  const QTransform& toDevice = layout.glyphToDevice;
  const double deviceEm =
      em * std::max(std::hypot(toDevice.m11(), toDevice.m12()), std::hypot(toDevice.m21(), toDevice.m22()));
  const QRectF& clip = c.clipper.Bounds();
  for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
    const double x = layout.positions[i].x();
    const QRectF reach(x - em, layout.box.top() - em / 2, 3 * em, layout.box.height() + em);
    if (!layout.glyphToDevice.mapRect(reach).intersects(clip)) continue;
    const QRectF cell = layout.glyphToDevice.mapRect(QRectF(x, layout.box.top(), em, layout.box.height()));
    const QRectF shown = cell.intersected(clip);
    work.Add(&PlaybackPrices::glyph)
        .Add(&PlaybackPrices::glyphSize, deviceEm)
        .Add(&PlaybackPrices::glyphPixel, shown.width() * shown.height());
    visible.push_back(i);
  }
  return visible;
}

}  // namespace

void Play(PlaybackContext& c, const metafile::TextOut& r) {
  if (!c.Drawable()) return;
  const QTransform& full = c.LogicalToPainter();
  const bool updateCp = c.dc.textAlign & metafile::gdi::TA_UPDATECP;
  const QPointF reference = updateCp ? c.dc.currentPosition : ToQ(r.reference);
  const auto* font = std::get_if<metafile::LogFont>(&c.content.objects[c.dc.font]);
  if (!font) return;
  // Laying out costs each character, drawn or not.
  if (!AffordFont(c, *font) ||
      !c.Charge(c.Work().Add(&PlaybackPrices::text).Add(&PlaybackPrices::character, r.text.count)))
    return;
  const QFont& qfont = c.painterState.Font(c.dc.font, *font);
  const auto layout = LayOutText(r, c.content, *font, qfont, reference, c.dc.textAlign, full);
  if (layout && c.painterState.NewFont(layout->font) && !c.Charge(c.Work().Add(&PlaybackPrices::fontSize))) return;

  if (c.path.Defining()) {
    if (!layout || (r.options & metafile::gdi::ETO_GLYPH_INDEX)) return;
    const auto glyphs = static_cast<double>(layout->pieces.size());
    if (!c.path.Fits(glyphs * kPathElementsPerGlyph) || !c.Charge(c.Work().Add(&PlaybackPrices::pathGlyph, glyphs))) {
      c.Stop();
      return;
    }
    QPainterPath outlines;
    for (std::size_t i = 0; i < layout->pieces.size(); ++i)
      outlines.addText(layout->positions[i], layout->font, layout->pieces[i]);
    c.path.Add(layout->glyphToDevice.map(outlines));
    if (updateCp) c.dc.currentPosition = layout->end;
    return;
  }

  if (!c.UseClip()) return;
  const QRectF rect = ToQ(r.rect).normalized();
  if (r.options & metafile::gdi::ETO_OPAQUE) {
    if (!c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::fillPixel, c.DeviceArea(rect)))) return;
    c.painterState.UseOwnTransform(full);
    c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    c.painter.fillRect(rect, ToQColor(c.dc.bkColor));
    c.painterState.Forget(PainterStateCache::kMode);
  }
  if (!layout || (r.options & metafile::gdi::ETO_GLYPH_INDEX)) return;  // glyph indices name no characters here
  if (updateCp) c.dc.currentPosition = layout->end;
  const bool opaque = c.dc.bkMode == metafile::gdi::OPAQUE;
  PlaybackWork work = c.Work();
  if (opaque) {
    const QRectF background = layout->glyphToDevice.mapRect(layout->box).intersected(c.clipper.Bounds());
    work.Add(&PlaybackPrices::call).Add(&PlaybackPrices::fillPixel, background.width() * background.height());
  }
  const std::vector<std::size_t> visible = VisiblePieces(c, *layout, work);
  if (!c.Charge(work)) return;

  c.painter.save();
  if (r.options & metafile::gdi::ETO_CLIPPED) {
    c.painter.setWorldTransform(full);
    c.painter.setClipRect(rect, Qt::IntersectClip);
  }
  c.painter.setWorldTransform(layout->glyphToDevice);
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painter.setBackgroundMode(Qt::TransparentMode);
  c.painter.setOpacity(1);
  if (opaque) c.painter.fillRect(layout->box, ToQColor(c.dc.bkColor));
  c.painter.setFont(layout->font);
  c.painter.setPen(ToQColor(c.dc.textColor));
  for (std::size_t i : visible) c.painter.drawText(layout->positions[i], layout->pieces[i]);
  c.painter.restore();
  c.painterState.Forget(PainterStateCache::kTransform);
}

}  // namespace rgbhist::player
