#include "player/MetafileClipping.h"

#include <cmath>
#include <span>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"
#include "player/OutlineCost.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

namespace {

// Combining regions takes each region's rectangles, and the result's.
bool AffordCombining(PlaybackContext& c, double rects) {
  const double current = (c.dc.clip ? *c.dc.clip : c.clipper.Target()).rectCount();
  return c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::regionRect, 2 * current + rects));
}

// Making a region of a record's rectangles, `copies` times.
bool AffordRegion(PlaybackContext& c, metafile::Span rects, double copies = 1) {
  return c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::regionRect, copies * rects.count));
}

}  // namespace

void Play(PlaybackContext& c, const metafile::ClipRect& r) {
  if (!c.Drawable() || !AffordCombining(c, 1)) return;
  const QRegion region = c.clipper.Mapped(std::span(&r.rect, 1), c.LogicalToPainter());
  c.CombineClip(region, r.kind == metafile::ClipRectKind::Intersect ? metafile::gdi::RGN_AND : metafile::gdi::RGN_DIFF);
}

void Play(PlaybackContext& c, const metafile::SelectClipRegion& r) {
  if (r.mode == metafile::gdi::RGN_COPY && r.rects.count == 0) {
    c.dc.clip.reset();
    c.painterState.Forget(PainterStateCache::kClip);
    return;
  }
  if (!AffordRegion(c, r.rects) || !AffordCombining(c, r.rects.count)) return;
  c.CombineClip(c.RegionOfRects(r.rects, r.logical), r.mode);
}

void Play(PlaybackContext& c, const metafile::OffsetClipRegion& r) {
  if (!c.dc.clip) return;
  const QTransform& full = c.LogicalToPainter();
  const QPointF offset = full.map(ToQ(r.offset)) - full.map(QPointF(0, 0));
  if (!c.Drawable() || std::fabs(offset.x()) > 1e6 || std::fabs(offset.y()) > 1e6) return;
  if (!AffordCombining(c, 0)) return;
  c.dc.clip = c.clipper.Offset(*c.dc.clip, offset.toPoint());
  c.painterState.Forget(PainterStateCache::kClip);
}

void Play(PlaybackContext& c, const metafile::SelectClipPath& r) {
  if (c.path.Defining() || c.path.Empty()) return;  // GDI needs a closed path
  // The path becomes a polygon cut to the clip, whose region has as many
  // rectangles as the polygon's edges cross rows, at most.
  OutlineCost outline(c.clipper.Bounds(), c.rows);
  outline.AddPath(c.path.Device(), QTransform());
  PlaybackWork polygon = c.Work();
  polygon.Add(&PlaybackPrices::point, static_cast<double>(outline.Points()));
  outline.AddRaster(polygon);
  if (!c.Charge(polygon) || !AffordCombining(c, outline.Crossings())) return;
  c.CombineClip(c.clipper.OfPath(c.path.Device(), c.FillRule()), r.mode);
  c.path.Clear();
}

void Play(PlaybackContext& c, const metafile::FillRegion& r) {
  if (c.path.Defining() || !c.PrepareRaster()) return;
  QBrush brush;
  if (r.paint == metafile::RegionPaint::Invert) {
    // Every pixel of the region turned to its inverse, whatever the mix mode.
    c.painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    brush = QBrush(Qt::black);
  } else {
    const Rop2Drawing rop = Rop2(c.dc.rop2);
    if (!rop.draws) return;
    c.painter.setCompositionMode(rop.mode);
    brush = c.Brush(r.brush < 0 ? c.dc.brush : static_cast<std::uint32_t>(r.brush), c.DeviceToPainter());
    if (brush.style() == Qt::NoBrush) return;
  }
  // The rectangles are mapped, united, filled one by one, and for a frame
  // shifted four times and intersected.
  if (!AffordRegion(c, r.rects, r.paint == metafile::RegionPaint::Frame ? 10 : 2)) return;
  QRegion region = c.RegionOfRects(r.rects, r.logical);
  const QRect bounds = region.boundingRect().intersected(c.clipper.Bounds().toAlignedRect());
  if (!c.Charge(c.Work().Fill(brush, double(bounds.width()) * bounds.height()))) return;
  if (r.paint == metafile::RegionPaint::Frame)
    region -= MetafileClipper::Inside(region, c.clipper.FrameInPixels(r.frame, c.LogicalToPainter()));
  c.painterState.UseOwnTransform(QTransform());
  for (const QRect& rect : region) c.painter.fillRect(rect, brush);
}

}  // namespace rgbhist::player
