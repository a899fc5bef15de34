#include "player/MetafilePlayback.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "metafile/GdiConstants.h"
#include "player/MetafileGdiObjects.h"
#include "player/MetafileGeometry.h"

using namespace metafile;
using namespace metafile_geometry;

namespace {

// The metafile's picture rectangle in its device units.
QRectF DeviceFrame(const MetafileContent& content) {
  const QRectF frame = ToQ(content.frame);
  if (content.kind == MetafileKind::Placeable) return frame;
  // The EMF frame is in 0.01 mm.
  const double sx = content.deviceUnitsPerMmX / 100;
  const double sy = content.deviceUnitsPerMmY / 100;
  return QRectF(QPointF(frame.left() * sx, frame.top() * sy), QPointF(frame.right() * sx, frame.bottom() * sy));
}

}  // namespace

MetafilePlayback::MetafilePlayback(QPainter& painter, const MetafileContent& content, const QRectF& target)
    : painter_(painter), content_(content), mapping_(content.deviceUnitsPerMmX, content.deviceUnitsPerMmY) {
  painter_.save();
  antialiasing_ = painter_.testRenderHint(QPainter::Antialiasing);
  const QTransform base = painter_.worldTransform();
  const QRectF frame = DeviceFrame(content);
  if (!(frame.width() > 0 && frame.height() > 0 && target.width() > 0 && target.height() > 0)) {
    playable_ = false;
    return;
  }
  deviceToPainter_ = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                     QTransform::fromScale(target.width() / frame.width(), target.height() / frame.height()) *
                     QTransform::fromTranslate(target.left(), target.top()) * base;
  defaultClip_ = QRegion(PixelRect(base.mapRect(target)));
  if (painter_.hasClipping()) defaultClip_ &= base.map(painter_.clipRegion());
  clipBounds_ = defaultClip_.boundingRect();
  budget_ = kBudgetPerTargetPixel * clipBounds_.width() * clipBounds_.height() + kBudgetAllowance;
  fonts_.resize(content.objects.size());

  if (content.kind == MetafileKind::Placeable) {
    // A placeable metafile's window starts as its bounding box: the box
    // fills the picture whatever window the records go on to set.
    dc_.mapMode = gdi::MM_ANISOTROPIC;
    dc_.windowOrg = dc_.viewportOrg = frame.topLeft();
    dc_.windowExt = dc_.viewportExt = QPointF(frame.width(), frame.height());
  }
}

MetafilePlayback::~MetafilePlayback() { painter_.restore(); }

void MetafilePlayback::Play() {
  if (!playable_) return;
  for (const MetafileRecord& record : content_.records) {
    std::visit(*this, record);
    if (budget_ < 0) break;
  }
}

// ---- State to painter -------------------------------------------------

void MetafilePlayback::MappingChanged() {
  fullValid_ = false;
  transformApplied_ = false;
  penApplied_ = false;
  brushApplied_ = false;
}

void MetafilePlayback::StateChanged() {
  MappingChanged();
  clipApplied_ = false;
  modeApplied_ = false;
}

const QTransform& MetafilePlayback::Full() {
  if (!fullValid_) {
    full_ = MetafileMapping::LogicalToDevice(dc_) * deviceToPainter_;
    const double det = full_.determinant();
    drawable_ = Finite(full_) && std::isfinite(det) && det != 0;
    pixelsPerUnit_ = drawable_ ? std::sqrt(std::fabs(det)) : 0;
    fullValid_ = true;
  }
  return full_;
}

void MetafilePlayback::UseTransform(const QTransform& transform) {
  painter_.setWorldTransform(transform);
  transformApplied_ = false;
}

void MetafilePlayback::ApplyClip() {
  if (clipApplied_) return;
  painter_.setWorldTransform(QTransform());
  painter_.setClipRegion(dc_.clip ? *dc_.clip : defaultClip_);
  transformApplied_ = false;
  clipApplied_ = true;
}

QPen MetafilePlayback::CurrentPen() {
  const auto* pen = std::get_if<LogPen>(&content_.objects[dc_.pen]);
  if (!pen) return QPen(Qt::NoPen);
  QPen out = MakePen(*pen, content_, pixelsPerUnit_, dc_.miterLimit);
  if (auto color = Rop2(dc_.rop2).color; color && out.style() != Qt::NoPen) out.setColor(*color);
  return out;
}

QBrush MetafilePlayback::Brush(std::uint32_t object, const QTransform& logicalToDevice) {
  const auto* brush = std::get_if<LogBrush>(&content_.objects[object]);
  if (!brush) return QBrush(Qt::NoBrush);
  QBrush out = MakeBrush(*brush, content_, logicalToDevice);
  if (auto color = Rop2(dc_.rop2).color; color && out.style() != Qt::NoBrush) out = QBrush(*color);
  return out;
}

Qt::FillRule MetafilePlayback::FillRule() const {
  return dc_.polyFillMode == gdi::WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

bool MetafilePlayback::PrepareRaster() {
  Full();
  if (!drawable_) return false;
  ApplyClip();
  // The caller sets its own composition mode and opacity.
  modeApplied_ = false;
  painter_.setOpacity(1);
  return true;
}

bool MetafilePlayback::Prepare(Paint paint) {
  const QTransform& full = Full();
  if (!drawable_) return false;
  const Rop2Drawing rop = Rop2(dc_.rop2);
  if (!rop.draws) return false;
  ApplyClip();
  if (!transformApplied_) {
    painter_.setWorldTransform(full);
    transformApplied_ = true;
  }
  if (!modeApplied_) {
    painter_.setCompositionMode(rop.mode);
    // A raster operation applied twice must cancel out (producers draw
    // clipped gradients with XOR, a mask, and XOR again): its edges cannot
    // be antialiased.
    painter_.setRenderHint(QPainter::Antialiasing, antialiasing_ && rop.mode == QPainter::CompositionMode_SourceOver);
    painter_.setBackgroundMode(dc_.bkMode == gdi::OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(ToQColor(dc_.bkColor));
    painter_.setOpacity(1);
    modeApplied_ = true;
  }
  if (!penApplied_) {
    painter_.setPen(CurrentPen());
    penApplied_ = true;
  }
  if (!brushApplied_) {
    painter_.setBrush(Brush(dc_.brush, full));
    brushApplied_ = true;
  }
  if (paint == Paint::Stroke) return painter_.pen().style() != Qt::NoPen;
  if (paint == Paint::Fill) return painter_.brush().style() != Qt::NoBrush;
  return painter_.pen().style() != Qt::NoPen || painter_.brush().style() != Qt::NoBrush;
}

// ---- The budget -------------------------------------------------------

bool MetafilePlayback::Afford(double cost) {
  budget_ -= cost;
  return budget_ >= 0;
}

double MetafilePlayback::DeviceArea(const QRectF& logical) {
  const QRectF device = Full().mapRect(logical).intersected(clipBounds_);
  return device.width() * device.height();
}

double MetafilePlayback::StrokeCost() {
  const QPen& pen = painter_.pen();
  if (pen.style() == Qt::NoPen) return 0;
  const double width = pen.isCosmetic() ? 1 : std::max(1.0, pen.widthF() * pixelsPerUnit_);
  return std::min(pointLength_ * pixelsPerUnit_, 4 * (clipBounds_.width() + clipBounds_.height())) * width;
}

// ---- Mapping and state records ------------------------------------------

void MetafilePlayback::operator()(const SetMode& r) {
  switch (r.kind) {
    case ModeKind::MapMode:
      mapping_.SetMapMode(dc_, r.value);
      MappingChanged();
      break;
    case ModeKind::BkMode: dc_.bkMode = r.value; break;
    case ModeKind::BkColor: dc_.bkColor = r.value; break;
    case ModeKind::TextColor: dc_.textColor = r.value; break;
    case ModeKind::TextAlign: dc_.textAlign = r.value; break;
    case ModeKind::PolyFillMode: dc_.polyFillMode = r.value; break;
    case ModeKind::Rop2:
      dc_.rop2 = r.value;
      penApplied_ = brushApplied_ = false;
      break;
    case ModeKind::StretchBltMode: dc_.stretchBltMode = r.value; break;
    case ModeKind::ArcDirection: dc_.arcDirection = r.value; break;
    case ModeKind::MiterLimit:
      dc_.miterLimit = r.value;
      penApplied_ = false;
      break;
  }
  modeApplied_ = false;
}

void MetafilePlayback::operator()(const SetOrigin& r) {
  MetafileMapping::SetOrigin(dc_, r);
  MappingChanged();
}

void MetafilePlayback::operator()(const SetExtent& r) {
  mapping_.SetExtent(dc_, r.kind, QPointF(r.extent.cx, r.extent.cy));
  MappingChanged();
}

void MetafilePlayback::operator()(const ScaleExtent& r) {
  mapping_.ScaleExtent(dc_, r);
  MappingChanged();
}

void MetafilePlayback::operator()(const ModifyWorldTransform& r) {
  MetafileMapping::ModifyWorld(dc_, r.xform, r.mode);
  MappingChanged();
}

void MetafilePlayback::operator()(const SaveDC&) { saved_.push_back(dc_); }

void MetafilePlayback::operator()(const RestoreDC& r) {
  // The reader pairs every RestoreDC with states it saved.
  const std::size_t pops = std::min<std::size_t>(r.count, saved_.size());
  if (pops == 0) return;
  dc_ = saved_[saved_.size() - pops];
  saved_.resize(saved_.size() - pops);
  StateChanged();
}

void MetafilePlayback::operator()(const SelectObject& r) {
  const GdiObject& object = content_.objects[r.object];
  if (std::holds_alternative<LogPen>(object)) {
    dc_.pen = r.object;
    penApplied_ = false;
  } else if (std::holds_alternative<LogBrush>(object)) {
    dc_.brush = r.object;
    brushApplied_ = false;
  } else if (std::holds_alternative<LogFont>(object)) {
    dc_.font = r.object;
  } else if (const auto* region = std::get_if<RegionObject>(&object)) {
    // Selecting a region selects it as the clipping region.
    if (!Afford(kCostPerPoint * region->rects.count)) return;
    CombineClip(RegionOfRects(region->rects, true), gdi::RGN_COPY);
  }
}
