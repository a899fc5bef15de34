#include "player/MetafileGradients.h"

#include <QImage>
#include <QLinearGradient>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "player/MetafileGeometry.h"
#include "player/PlaybackContext.h"

namespace rgbhist::player {

namespace {

// Rows of a triangle's box shaded and drawn at a time: some 256 KB of the
// widest box, which stay in the processor's cache.
constexpr int kBandRows = 16;

// A triangle shaded from its corners' colours, as GDI fills it: each pixel
// whose centre lies inside gets the corners' colours mixed by its
// barycentric weights. Only the pixels of each row's span are looked at,
// so the work follows the pixels shaded, which the budget is charged for
// first.
class ShadedTriangle {
 public:
  // `box`: the part of the painter's pixels to cover.
  ShadedTriangle(const QPointF (&corner)[3], const metafile::TriVertex* const (&vertex)[3], const QRect& box)
      : corner_(corner), vertex_(vertex), box_(box) {
    area_ = (corner[1].x() - corner[0].x()) * (corner[2].y() - corner[0].y()) -
            (corner[2].x() - corner[0].x()) * (corner[1].y() - corner[0].y());
    if (box.isEmpty() || !std::isfinite(area_) || std::fabs(area_) < 1e-9) return;
    spans_.reserve(static_cast<std::size_t>(box.height()));
    for (int row = 0; row < box.height(); ++row) {
      spans_.push_back(Span(box.top() + row + 0.5));
      shaded_ += std::max(0, spans_.back().second - spans_.back().first + 1);
    }
  }

  // The pixels whose centres lie inside, about.
  double Shaded() const { return shaded_; }

  // The shaded pixels of the box's rows from `firstRow` on, as many as
  // `band` has, transparent elsewhere. A band of rows stays in the
  // processor's cache while it is shaded and drawn, however large the box.
  void Band(int firstRow, QImage& band) const {
    band.fill(Qt::transparent);
    // Along a row each weight, and so each channel, grows by the same step
    // from pixel to pixel.
    double step[3];
    for (int channel = 0; channel < 3; ++channel) {
      step[channel] = 0;
      for (int k = 0; k < 3; ++k) step[channel] += Slope(k) * Channel(k, channel);
    }
    for (int bandRow = 0; bandRow < band.height(); ++bandRow) {
      const int row = firstRow + bandRow;
      if (row >= box_.height()) break;
      auto* line = reinterpret_cast<QRgb*>(band.scanLine(bandRow));
      const double y = box_.top() + row + 0.5;
      const auto [first, last] = spans_[static_cast<std::size_t>(row)];
      if (first > last) continue;
      // The span's two end pixels, and the one beyond each, are tested
      // again pixel by pixel, as the weights there decide; between them
      // every pixel is inside.
      auto exact = [&](int from, int to) {
        for (int column = std::max(from, 0); column <= std::min(to, box_.width() - 1); ++column) {
          const double x = box_.left() + column + 0.5;
          if (Inside(x, y)) line[column] = Shade(x, y);
        }
      };
      exact(first - 1, first);
      exact(std::max(last, first + 1), last + 1);
      if (first + 1 > last - 1) continue;
      double value[3];
      const double x = box_.left() + first + 1 + 0.5;
      for (int channel = 0; channel < 3; ++channel) {
        value[channel] = 0;
        for (int k = 0; k < 3; ++k) value[channel] += Weight(k, x, y) * Channel(k, channel);
      }
      for (int column = first + 1; column < last; ++column) {
        line[column] = qRgb(Byte(value[0]), Byte(value[1]), Byte(value[2]));
        for (int channel = 0; channel < 3; ++channel) value[channel] += step[channel];
      }
    }
  }

 private:
  static constexpr double kEdge = -1e-9;

  bool Inside(double x, double y) const {
    return Weight(0, x, y) >= kEdge && Weight(1, x, y) >= kEdge && Weight(2, x, y) >= kEdge;
  }

  QRgb Shade(double x, double y) const {
    const double w[3] = {Weight(0, x, y), Weight(1, x, y), Weight(2, x, y)};
    auto mix = [&](int channel) {
      return Byte(w[0] * Channel(0, channel) + w[1] * Channel(1, channel) + w[2] * Channel(2, channel));
    };
    return qRgb(mix(0), mix(1), mix(2));
  }

  // TriVertex channels are 16 bits wide, of which the top 8 count.
  static int Byte(double value) { return static_cast<int>(std::clamp(value, 0.0, 65535.0)) >> 8; }

  double Channel(int k, int channel) const {
    const metafile::TriVertex& v = *vertex_[k];
    return channel == 0 ? v.red : channel == 1 ? v.green : v.blue;
  }

  // How much the weight of corner k grows from one pixel to the next along
  // a row.
  double Slope(int k) const {
    const QPointF& a = corner_[(k + 1) % 3];
    const QPointF& b = corner_[(k + 2) % 3];
    return (a.y() - b.y()) / area_;
  }

  // Weight of corner k at (x, y): the area of the triangle the point makes
  // with the other two corners, over the whole area.
  double Weight(int k, double x, double y) const {
    const QPointF& a = corner_[(k + 1) % 3];
    const QPointF& b = corner_[(k + 2) % 3];
    return ((a.x() - x) * (b.y() - y) - (b.x() - x) * (a.y() - y)) / area_;
  }

  // The box columns whose centres lie inside on the row at y: each weight
  // is linear in x along the row. Empty when first > last.
  std::pair<int, int> Span(double y) const {
    double low = box_.left() + 0.5, high = box_.right() + 0.5;
    for (int k = 0; k < 3; ++k) {
      const QPointF& a = corner_[(k + 1) % 3];
      const QPointF& b = corner_[(k + 2) % 3];
      const double slope = Slope(k);
      const double offset = (a.x() * (b.y() - y) - b.x() * (a.y() - y)) / area_;
      if (slope == 0) {
        if (offset < kEdge) return {0, -1};
      } else if (slope > 0) {
        low = std::max(low, (kEdge - offset) / slope);
      } else {
        high = std::min(high, (kEdge - offset) / slope);
      }
    }
    if (!(low <= high)) return {0, -1};
    const double first = std::ceil(low - 0.5) - box_.left(), last = std::floor(high - 0.5) - box_.left();
    return {static_cast<int>(std::max(first, 0.0)), static_cast<int>(std::min(last, box_.width() - 1.0))};
  }

  const QPointF (&corner_)[3];
  const metafile::TriVertex* const (&vertex_)[3];
  QRect box_;
  double area_ = 0;
  std::vector<std::pair<int, int>> spans_;
  double shaded_ = 0;
};

}  // namespace

void Play(PlaybackContext& c, const metafile::GradientFill& r) {
  if (c.path.Defining() || !c.PrepareRaster()) return;
  const QTransform& full = c.LogicalToPainter();
  c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.painterState.UseOwnTransform(full);
  auto vertex = [&](std::uint32_t i) -> const metafile::TriVertex& {
    return c.content.vertices[r.vertices.offset + c.content.vertexIndices[r.indices.offset + i]];
  };
  // TriVertex channels are 16 bits wide, of which the top 8 count.
  auto color = [](const metafile::TriVertex& v) { return QColor(v.red >> 8, v.green >> 8, v.blue >> 8); };
  if (r.mode == metafile::GradientMode::Triangle) {
    // QPainter has no three-colour shading: each triangle is shaded into an
    // image of the pixels it covers, drawn untransformed.
    c.painterState.UseOwnTransform(QTransform());
    for (std::uint32_t i = 0; i + 2 < r.indices.count; i += 3) {
      const metafile::TriVertex* const corners[3] = {&vertex(i), &vertex(i + 1), &vertex(i + 2)};
      QPointF device[3];
      QPolygonF onDevice;
      for (int k = 0; k < 3; ++k) {
        device[k] = full.map(ToQ(corners[k]->point));
        onDevice << device[k];
      }
      const QRect box =
          (onDevice.boundingRect() & c.clipper.Bounds()).toAlignedRect() & c.clipper.Bounds().toAlignedRect();
      const ShadedTriangle shaded(device, corners, box);
      // The box's image is made, cleared and drawn; its pixels inside are
      // shaded.
      const double boxPixels = shaded.Shaded() > 0 ? double(box.width()) * box.height() : 0;
      PlaybackWork work = c.Work();
      work.Add(&PlaybackPrices::call)
          .Add(&PlaybackPrices::point, box.height())
          .Add(&PlaybackPrices::fillPixel, boxPixels)
          .Add(&PlaybackPrices::shadedPixel, shaded.Shaded());
      if (!c.Charge(work)) return;
      if (shaded.Shaded() == 0) continue;
      QImage band(box.width(), std::min(box.height(), kBandRows), QImage::Format_ARGB32_Premultiplied);
      if (band.isNull()) return;
      for (int row = 0; row < box.height(); row += kBandRows) {
        shaded.Band(row, band);
        const int rows = std::min(kBandRows, box.height() - row);
        c.painter.drawImage(QPoint(box.left(), box.top() + row), band, QRect(0, 0, box.width(), rows));
      }
    }
  } else {
    for (std::uint32_t i = 0; i + 1 < r.indices.count; i += 2) {
      const metafile::TriVertex& from = vertex(i);
      const metafile::TriVertex& to = vertex(i + 1);
      const QRectF rect = QRectF(ToQ(from.point), ToQ(to.point)).normalized();
      if (!c.Charge(c.Work().Add(&PlaybackPrices::call).Add(&PlaybackPrices::gradientPixel, c.DeviceArea(rect))))
        return;
      const QPointF end = r.mode == metafile::GradientMode::RectH ? QPointF(to.point.x, from.point.y)
                                                                  : QPointF(from.point.x, to.point.y);
      QLinearGradient gradient(ToQ(from.point), end);
      gradient.setColorAt(0, color(from));
      gradient.setColorAt(1, color(to));
      c.painter.fillRect(rect, gradient);
    }
  }
  c.painterState.Forget(PainterStateCache::kPen | PainterStateCache::kBrush);
}

}  // namespace rgbhist::player
