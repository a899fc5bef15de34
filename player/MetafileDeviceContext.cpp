#include "player/MetafileDeviceContext.h"

#include <algorithm>
#include <cmath>

namespace rgbhist::player {

namespace {

// Millimetres per logical unit of the fixed mapping modes.
double MmPerUnit(std::uint32_t mode) {
  switch (mode) {
    case metafile::gdi::MM_LOMETRIC:
      return 0.1;
    case metafile::gdi::MM_HIMETRIC:
      return 0.01;
    case metafile::gdi::MM_LOENGLISH:
      return 0.254;
    case metafile::gdi::MM_HIENGLISH:
      return 0.0254;
    case metafile::gdi::MM_TWIPS:
      return 25.4 / 1440;
    default:
      return 0;
  }
}

bool Scalable(std::uint32_t mode) {
  return mode == metafile::gdi::MM_ISOTROPIC || mode == metafile::gdi::MM_ANISOTROPIC;
}

}  // namespace

void MetafileMapping::SetMapMode(MetafileDcState& dc, std::uint32_t mode) const {
  dc.mapMode = mode;
  // The scalable modes keep the extents they find; the fixed ones bring
  // their own, with y growing upwards for the metric and English modes.
  if (Scalable(mode)) return;
  dc.windowExt = QPointF(1, 1);
  if (mode == metafile::gdi::MM_TEXT) {
    dc.viewportExt = QPointF(1, 1);
  } else {
    const double mm = MmPerUnit(mode);
    dc.viewportExt = QPointF(perMmX_ * mm, -perMmY_ * mm);
  }
}

void MetafileMapping::SetExtent(MetafileDcState& dc, metafile::ExtentKind kind, QPointF extent) const {
  if (!Scalable(dc.mapMode)) return;  // GDI ignores extents in the fixed modes
  (kind == metafile::ExtentKind::Window ? dc.windowExt : dc.viewportExt) = extent;
}

void MetafileMapping::ScaleExtent(MetafileDcState& dc, const metafile::ScaleExtent& scale) const {
  if (!Scalable(dc.mapMode)) return;
  QPointF& extent = scale.kind == metafile::ExtentKind::Window ? dc.windowExt : dc.viewportExt;
  const QPointF scaled(extent.x() * scale.xNum / scale.xDenom, extent.y() * scale.yNum / scale.yDenom);
  if (scaled.x() != 0 && scaled.y() != 0) extent = scaled;  // a zero extent would fail in GDI
}

void MetafileMapping::SetOrigin(MetafileDcState& dc, const metafile::SetOrigin& origin) {
  const QPointF p(origin.point.x, origin.point.y);
  switch (origin.kind) {
    case metafile::OriginKind::SetWindow:
      dc.windowOrg = p;
      break;
    case metafile::OriginKind::SetViewport:
      dc.viewportOrg = p;
      break;
    case metafile::OriginKind::OffsetWindow:
      dc.windowOrg += p;
      break;
    case metafile::OriginKind::OffsetViewport:
      dc.viewportOrg += p;
      break;
  }
}

void MetafileMapping::ModifyWorld(MetafileDcState& dc, const metafile::XForm& x, std::uint32_t mode) {
  // XForm and QTransform both map row vectors: x' = m11 x + m21 y + dx.
  const QTransform xform(x.m11, x.m12, x.m21, x.m22, x.dx, x.dy);
  switch (mode) {
    case metafile::gdi::MWT_IDENTITY:
      dc.world = QTransform();
      break;
    case metafile::gdi::MWT_LEFTMULTIPLY:
      dc.world = xform * dc.world;
      break;
    case metafile::gdi::MWT_RIGHTMULTIPLY:
      dc.world = dc.world * xform;
      break;
    case metafile::gdi::MWT_SET:
      dc.world = xform;
      break;
    default:
      break;
  }
}

QTransform MetafileMapping::LogicalToDevice(const MetafileDcState& dc) {
  double sx = dc.viewportExt.x() / dc.windowExt.x();
  double sy = dc.viewportExt.y() / dc.windowExt.y();
  if (dc.mapMode == metafile::gdi::MM_ISOTROPIC) {
    // Equal units on both axes: the larger scale shrinks to the smaller.
    const double m = std::min(std::fabs(sx), std::fabs(sy));
    sx = std::copysign(m, sx);
    sy = std::copysign(m, sy);
  }
  const QTransform page = QTransform::fromTranslate(-dc.windowOrg.x(), -dc.windowOrg.y()) *
                          QTransform::fromScale(sx, sy) *
                          QTransform::fromTranslate(dc.viewportOrg.x(), dc.viewportOrg.y());
  return dc.world * page;
}

}  // namespace rgbhist::player
