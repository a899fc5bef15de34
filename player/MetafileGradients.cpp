#include "player/MetafileGradients.h"

#include <QImage>
#include <QLinearGradient>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "player/MetafileGeometry.h"
#include "player/PlaybackContext.h"

using namespace metafile;
using namespace metafile_geometry;

namespace {

// A triangle shaded from its corners' colours, as GDI fills it: each pixel
// whose centre lies inside gets the corners' colours mixed by its
// barycentric weights. `box` is the part of the painter's pixels to cover;
// the result is transparent outside the triangle.
QImage ShadedTriangle(const QPointF (&corner)[3], const TriVertex* const (&vertex)[3], const QRect& box) {
  const double area = (corner[1].x() - corner[0].x()) * (corner[2].y() - corner[0].y()) -
                      (corner[2].x() - corner[0].x()) * (corner[1].y() - corner[0].y());
  if (box.isEmpty() || !std::isfinite(area) || std::fabs(area) < 1e-9) return {};
  QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  image.fill(Qt::transparent);
  // Weight of corner k at p: the area of the triangle p makes with the other
  // two corners, over the whole area.
  auto weight = [&](int k, double x, double y) {
    const QPointF& a = corner[(k + 1) % 3];
    const QPointF& b = corner[(k + 2) % 3];
    return ((a.x() - x) * (b.y() - y) - (b.x() - x) * (a.y() - y)) / area;
  };
  constexpr double kEdge = -1e-9;
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
    const double y = box.top() + row + 0.5;
    for (int column = 0; column < image.width(); ++column) {
      const double x = box.left() + column + 0.5;
      const double w0 = weight(0, x, y), w1 = weight(1, x, y), w2 = weight(2, x, y);
      if (w0 < kEdge || w1 < kEdge || w2 < kEdge) continue;
      auto mix = [&](std::uint16_t TriVertex::*channel) {
        const double v = w0 * (vertex[0]->*channel) + w1 * (vertex[1]->*channel) + w2 * (vertex[2]->*channel);
        return static_cast<int>(std::clamp(v, 0.0, 65535.0)) >> 8;
      };
      line[column] = qRgb(mix(&TriVertex::red), mix(&TriVertex::green), mix(&TriVertex::blue));
    }
  }
  return image;
}

}  // namespace

void Play(PlaybackContext& c, const GradientFill& r) {
  if (c.path.Defining() || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(full);
  auto vertex = [&](std::uint32_t i) -> const TriVertex& {
    return c.content.vertices[r.vertices.offset + c.content.vertexIndices[r.indices.offset + i]];
  };
  // TriVertex channels are 16 bits wide, of which the top 8 count.
  auto color = [](const TriVertex& v) { return QColor(v.red >> 8, v.green >> 8, v.blue >> 8); };
  if (r.mode == GradientMode::Triangle) {
    // QPainter has no three-colour shading: each triangle is shaded into an
    // image of the pixels it covers, drawn untransformed.
    c.painterState.UseOwnTransform(QTransform());
    for (std::uint32_t i = 0; i + 2 < r.indices.count; i += 3) {
      const TriVertex* const corners[3] = {&vertex(i), &vertex(i + 1), &vertex(i + 2)};
      QPointF device[3];
      QPolygonF triangle, onDevice;
      for (int k = 0; k < 3; ++k) {
        device[k] = full.map(ToQ(corners[k]->point));
        triangle << ToQ(corners[k]->point);
        onDevice << device[k];
      }
      if (!c.budget.Afford(c.DeviceArea(triangle.boundingRect()))) return;
      const QRect box = (onDevice.boundingRect() & c.clipper.Bounds()).toAlignedRect() & c.clipper.Bounds().toAlignedRect();
      const QImage shaded = ShadedTriangle(device, corners, box);
      if (!shaded.isNull()) c.painter.drawImage(box.topLeft(), shaded);
    }
  } else {
    for (std::uint32_t i = 0; i + 1 < r.indices.count; i += 2) {
      const TriVertex& from = vertex(i);
      const TriVertex& to = vertex(i + 1);
      const QRectF rect = QRectF(ToQ(from.point), ToQ(to.point)).normalized();
      if (!c.budget.Afford(c.DeviceArea(rect))) return;
      const QPointF end =
          r.mode == GradientMode::RectH ? QPointF(to.point.x, from.point.y) : QPointF(from.point.x, to.point.y);
      QLinearGradient gradient(ToQ(from.point), end);
      gradient.setColorAt(0, color(from));
      gradient.setColorAt(1, color(to));
      c.painter.fillRect(rect, gradient);
    }
  }
  c.painterState.Forget(PainterStateCache::kPen | PainterStateCache::kBrush);
}
