/*
 * Turns the device context into painter state for each drawing. The constructor fits the
 * metafile's frame onto the target, and Map joins that fit to the context's own mapping, keeping
 * the result until a mapping or state change discards it. Prepare and PrepareRaster bring the
 * painter up to date through the state cache and tell the caller whether to draw. Clips and new
 * pattern images are charged to the budget before they are used, so a false result can also mean
 * that it ran out.
 */
#include "player/PlaybackContext.h"

#include <cmath>
#include <variant>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"

namespace rgbhist::player {

namespace {

// The metafile's picture rectangle in its device units.
QRectF DeviceFrame(const metafile::MetafileContent& content) {
  const QRectF frame = ToQ(content.frame);
  if (content.kind == metafile::MetafileKind::Placeable) return frame;
  // The EMF frame is in 0.01 mm.
  const double sx = content.deviceUnitsPerMmX / 100;
  // With 4 device units per mm the factor is 0.04, so a frame edge at 10000 (100 mm) lands at 400.
  const double sy = content.deviceUnitsPerMmY / 100;
  return QRectF(QPointF(frame.left() * sx, frame.top() * sy), QPointF(frame.right() * sx, frame.bottom() * sy));
}

// The target rectangle in the painter's device pixels, within its own clip.
QRegion TargetClip(const QPainter& painter, const QRectF& target) {
  const QTransform& base = painter.worldTransform();
  QRegion clip(PixelRect(base.mapRect(target)));
  // QPainter gives its clip region in logical coordinates, so it goes through the same transform
  // as the target before the two are intersected.
  if (painter.hasClipping()) clip &= base.map(painter.clipRegion());
  return clip;
}

}  // namespace

// Members are initialised in the order they are declared, so the clipper exists before the rows,
// prices and budget that read its bounds. It takes the caller's transform and clip before any
// drawing changes them.
PlaybackContext::PlaybackContext(QPainter& into, const metafile::MetafileContent& played, const QRectF& target,
                                 std::optional<PlaybackBudget> given)
    : painter(into),
      content(played),
      mapping(played.deviceUnitsPerMmX, played.deviceUnitsPerMmY),
      painterState(into, played.objects.size()),
      clipper(TargetClip(into, target)),
      rows(clipper.Bounds()),
      prices_(PricesForTarget(into.testRenderHint(QPainter::Antialiasing) ? kAntialiasedPrices : kAliasedPrices,
                              clipper.Bounds().width() * clipper.Bounds().height())),
      budget_(given ? *given
                    : PlaybackBudget::For(played.fileBytes, clipper.Bounds().width() * clipper.Bounds().height())) {
  // Comes before the early return below, because the destructor restores even when nothing is
  // playable.
  painter.save();
  antialiasing_ = painter.testRenderHint(QPainter::Antialiasing);
  const QRectF frame = DeviceFrame(content);
  playable_ = frame.width() > 0 && frame.height() > 0 && target.width() > 0 && target.height() > 0;
  if (!playable_) return;
  // Factors apply from left to right. With a frame from 100 to 300 and a target 50 wide at 10, x =
  // 200 becomes 100, then 25, then 35, before the caller's own transform.
  deviceToPainter_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                     QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                     QTransform::fromTranslate(target.left(), target.top()) * painter.worldTransform();
  if (content.kind == metafile::MetafileKind::Placeable) {
    // A placeable metafile's window starts as its bounding box: the box
    // fills the picture whatever window the records go on to set.
    dc.mapMode = metafile::gdi::MM_ANISOTROPIC;
    dc.windowOrg = dc.viewportOrg = frame.topLeft();
    dc.windowExt = dc.viewportExt = QPointF(frame.width(), frame.height());
  }
}

PlaybackContext::~PlaybackContext() { painter.restore(); }

// The clip stays held because it is kept in device pixels; pen and brush are forgotten because
// their width and pattern depend on the mapping.
void PlaybackContext::MappingChanged() {
  mapped_.reset();
  painterState.Forget(PainterStateCache::kMappingParts);
}

void PlaybackContext::StateChanged() {
  mapped_.reset();
  painterState.Forget(PainterStateCache::kAllParts);
}

const PlaybackContext::Mapped& PlaybackContext::Map() {
  if (!mapped_) {
    const QTransform full = MetafileMapping::LogicalToDevice(dc) * deviceToPainter_;
    const double det = full.determinant();
    // A zero determinant flattens the picture to a line or point and has no inverse; it is stored
    // as a scale of 0, which Drawable tests.
    const bool drawable = Finite(full) && std::isfinite(det) && det != 0;
    // Scales of 2 and 8 give a determinant of 16 and so 4 pixels per unit. The absolute value is
    // for mirrored axes, whose determinant is negative.
    mapped_ = Mapped{full, drawable ? std::sqrt(std::fabs(det)) : 0};
  }
  return *mapped_;
}

const QTransform& PlaybackContext::LogicalToPainter() { return Map().toPainter; }

bool PlaybackContext::Drawable() { return Map().pixelsPerUnit > 0; }

double PlaybackContext::PixelsPerUnit() { return Map().pixelsPerUnit; }

QPen PlaybackContext::CurrentPen() {
  const auto* pen = std::get_if<metafile::LogPen>(&content.objects[dc.pen]);
  if (!pen) return QPen(Qt::NoPen);
  QPen out = MakePen(*pen, content, PixelsPerUnit(), dc.miterLimit);
  // A fixed ROP2 colour replaces the pen's own, but a pen that draws nothing must stay that way.
  if (auto color = Rop2(dc.rop2).color; color && out.style() != Qt::NoPen) out.setColor(*color);
  return out;
}

QBrush PlaybackContext::BrushAsItIs(std::uint32_t object, const QTransform& logicalToDevice) {
  const auto* brush = std::get_if<metafile::LogBrush>(&content.objects[object]);
  if (!brush) return QBrush(Qt::NoBrush);
  QImage pattern;
  if (brush->style == metafile::gdi::BS_DIBPATTERNPT || brush->style == metafile::gdi::BS_MONOPATTERN) {
    // Its image is copied once a playing (a monochrome one once for each
    // text and background colour), when it is first used.
    std::optional<PainterStateCache::MonoColors> colors;
    if (brush->style == metafile::gdi::BS_MONOPATTERN) colors.emplace(dc.textColor, dc.bkColor);
    const metafile::MetafileBitmap& bitmap = content.bitmaps[static_cast<std::size_t>(brush->bitmap)];
    const double pixels = double(bitmap.width) * bitmap.height;
    // HasPattern is asked first so that only the first use of an image is charged. The charge
    // precedes the copy, and when it fails the brush draws nothing.
    if (!painterState.HasPattern(brush->bitmap, colors) && !Charge(Work().Add(&PlaybackPrices::copiedPixel, pixels)))
      return QBrush(Qt::NoBrush);
    pattern = painterState.Pattern(brush->bitmap, bitmap, colors);
  }
  return MakeBrush(*brush, pattern, logicalToDevice);
}

QBrush PlaybackContext::Brush(std::uint32_t object, const QTransform& logicalToDevice) {
  QBrush out = BrushAsItIs(object, logicalToDevice);
  // The fixed colour makes a solid brush, dropping any hatch or pattern; an empty brush stays
  // empty.
  if (auto color = Rop2(dc.rop2).color; color && out.style() != Qt::NoBrush) out = QBrush(*color);
  return out;
}

Qt::FillRule PlaybackContext::FillRule() const {
  return dc.polyFillMode == metafile::gdi::WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

bool PlaybackContext::UseClip() {
  const QRegion& clip = dc.clip ? *dc.clip : clipper.Target();
  // NeedsClip must be asked before the cache's UseClip, which marks the clip held. The price grows
  // with the number of rectangles, and a clip the painter already has costs nothing.
  if (painterState.NeedsClip(clip) && !Charge(Work().Add(&PlaybackPrices::clipRect, clip.rectCount()))) return false;
  painterState.UseClip(clip);
  return true;
}

bool PlaybackContext::PrepareRaster() {
  if (!Drawable() || !UseClip()) return false;
  // The caller is about to set its own composition mode, so the next Prepare has to apply the
  // context's again.
  painterState.Forget(PainterStateCache::kMode);
  painter.setOpacity(1);
  return true;
}

bool PlaybackContext::Prepare(Paint paint) {
  if (!Drawable()) return false;
  const Rop2Drawing rop = Rop2(dc.rop2);
  if (!rop.draws) return false;
  if (!UseClip()) return false;
  const QTransform& full = LogicalToPainter();
  // Has to follow UseClip, which may leave the identity on the painter and forget the transform.
  painterState.UseTransform(full);
  // Runs only when the mode is not held, so a change to the ROP2 mode or the background must
  // forget kMode to take effect.
  painterState.UseMode([&](QPainter& p) {
    p.setCompositionMode(rop.mode);
    // A raster operation applied twice must cancel out (producers draw
    // clipped gradients with XOR, a mask, and XOR again): its edges cannot
    // be antialiased.
    p.setRenderHint(QPainter::Antialiasing, antialiasing_ && rop.mode == QPainter::CompositionMode_SourceOver);
    p.setBackgroundMode(dc.bkMode == metafile::gdi::OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(ToQColor(dc.bkColor));
    p.setOpacity(1);
  });
  painterState.UsePen([&] { return CurrentPen(); });
  painterState.UseBrush([&] { return Brush(dc.brush, full); });
  // Asks the painter rather than the context, since a pen or brush still held from an earlier
  // drawing was not made again above.
  if (paint == Paint::Stroke) return painter.pen().style() != Qt::NoPen;
  if (paint == Paint::Fill) return painter.brush().style() != Qt::NoBrush;
  return painter.pen().style() != Qt::NoPen || painter.brush().style() != Qt::NoBrush;
}

void PlaybackContext::CombineClip(const QRegion& region, std::uint32_t mode) {
  dc.clip = clipper.Combine(dc.clip, region, mode);
  painterState.Forget(PainterStateCache::kClip);
}

QRegion PlaybackContext::RegionOfRects(metafile::Span rects, bool logical) {
  // Region data are in the metafile's device units, which map onto the
  // painter's device without turning; a Windows metafile's region objects
  // are in logical units, which the world transform may turn.
  if (logical && !Drawable()) return {};
  const QTransform& map = logical ? LogicalToPainter() : deviceToPainter_;
  return clipper.Mapped(std::span(content.rects).subspan(rects.offset, rects.count), map);
}

double PlaybackContext::DeviceArea(const QRectF& logical) {
  // Under a rotation this is the area of the rectangle's upright bounds, which is more than the
  // rectangle itself covers; outside the clip bounds it is 0.
  const QRectF device = LogicalToPainter().mapRect(logical).intersected(clipper.Bounds());
  return device.width() * device.height();
}

}  // namespace rgbhist::player
