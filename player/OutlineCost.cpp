#include "player/OutlineCost.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rgbhist::player {

namespace {

// The smallest whole number at least v, for v well inside an int's range
// (std::ceil is a library call on plain x86-64, and this runs per edge).
int Ceil(double v) {
  const int i = static_cast<int>(v);
  return i + (v > i ? 1 : 0);
}

// The part of the segment from a to b inside `clip`, as parameters along
// it (Liang and Barsky's clipping); false when none is.
bool ClipSegment(QPointF a, QPointF b, const QRectF& clip, double& t0, double& t1) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  t0 = 0;
  t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - clip.left(), clip.right() - a.x(), a.y() - clip.top(), clip.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace

OutlineCost::Rows::Rows(const QRectF& clip)
    : steps_(static_cast<std::size_t>(std::max(0.0, std::ceil(clip.bottom()) - std::floor(clip.top()))) + 1, 0),
      strokeSteps_(steps_.size(), 0) {}

OutlineCost::OutlineCost(const QRectF& clip, Rows& rows, const std::optional<WidePen>& pen)
    : clip_(clip),
      top_(static_cast<int>(std::floor(clip.top()))),
      rowSteps_(rows.steps_),
      firstRow_(rowSteps_.size()),
      pen_(pen),
      strokeSteps_(rows.strokeSteps_),
      strokeFirst_(strokeSteps_.size()),
      minX_(std::numeric_limits<double>::infinity()),
      maxX_(-std::numeric_limits<double>::infinity()),
      minY_(std::numeric_limits<double>::infinity()),
      maxY_(-std::numeric_limits<double>::infinity()) {}

OutlineCost::~OutlineCost() {
  for (std::size_t row = firstRow_; row <= lastRow_ && row < rowSteps_.size(); ++row) rowSteps_[row] = 0;
  for (std::size_t row = strokeFirst_; row <= strokeLast_ && row < strokeSteps_.size(); ++row) strokeSteps_[row] = 0;
}

void OutlineCost::AddPolygon(std::span<const QPointF> logical, const QTransform& toDevice, bool strokeCloses) {
  for (std::size_t i = 0; i < logical.size(); ++i) {
    const QPointF p = toDevice.map(logical[i]);
    if (i == 0) {
      MoveTo(p);
    } else {
      LineTo(p);
    }
  }
  Close(strokeCloses);
}

void OutlineCost::AddPolygon(std::span<const metafile::Point> logical, const QPointF* first, const QTransform& toDevice,
                             bool strokeCloses) {
  if (first) MoveTo(toDevice.map(*first));
  for (const metafile::Point& point : logical) {
    const QPointF p = toDevice.map(QPointF(point.x, point.y));
    if (open_) {
      LineTo(p);
    } else {
      MoveTo(p);
    }
  }
  Close(strokeCloses);
}

void OutlineCost::AddPath(const QPainterPath& path, const QTransform& toDevice) {
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    const QPointF p = toDevice.map(QPointF(e.x, e.y));
    if (e.isMoveTo()) {
      MoveTo(p);
    } else {
      LineTo(p);  // line and curve points alike: the control polygon
    }
  }
  Close();
}

void OutlineCost::MoveTo(QPointF device) {
  Close();
  start_ = last_ = device;
  open_ = true;
  Count(device);
}

void OutlineCost::LineTo(QPointF device) {
  if (!open_) return MoveTo(device);
  AddLength(last_, device);
  Edge(last_, device);
  if (pen_) StrokeEdge(last_, device);
  last_ = device;
  Count(device);
}

void OutlineCost::Count(QPointF device) {
  ++points_;
  minX_ = std::min(minX_, device.x());
  maxX_ = std::max(maxX_, device.x());
  minY_ = std::min(minY_, device.y());
  maxY_ = std::max(maxY_, device.y());
}

void OutlineCost::Close(bool stroked) {
  if (!open_) return;
  if (stroked) AddLength(last_, start_);
  Edge(last_, start_);
  if (stroked && pen_) StrokeEdge(last_, start_);
  open_ = false;
}

void OutlineCost::AddLength(QPointF a, QPointF b) {
  // Most edges lie wholly inside the clip, or wholly beyond one of its sides.
  const double l = clip_.left(), r = clip_.right(), t = clip_.top(), d = clip_.bottom();
  if ((a.x() < l && b.x() < l) || (a.x() > r && b.x() > r) || (a.y() < t && b.y() < t) || (a.y() > d && b.y() > d))
    return;
  const double along = std::max(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y()));
  if (a.x() >= l && a.x() <= r && b.x() >= l && b.x() <= r && a.y() >= t && a.y() <= d && b.y() >= t && b.y() <= d) {
    length_ += along;
    return;
  }
  double t0 = 0, t1 = 0;
  if (ClipSegment(a, b, clip_, t0, t1)) length_ += along * (t1 - t0);
}

void OutlineCost::RowsBetween(double y0, double y1, int& low, int& high) const {
  const auto rows = static_cast<double>(rowSteps_.size() - 1);
  low = Ceil(std::clamp(std::min(y0, y1) - 0.5 - top_, -1.0, rows));
  high = Ceil(std::clamp(std::max(y0, y1) - 0.5 - top_, -1.0, rows));
}

void OutlineCost::Edge(QPointF a, QPointF b) {
  // The rows whose centres lie between the two ends, within the clip.
  int low = 0, high = 0;
  RowsBetween(a.y(), b.y(), low, high);
  if (low >= high) return;
  const auto first = static_cast<std::size_t>(std::max(low, 0)), last = static_cast<std::size_t>(high);
  ++rowSteps_[first];
  --rowSteps_[last];
  firstRow_ = std::min(firstRow_, first);
  lastRow_ = std::max(lastRow_, last);
}

void OutlineCost::StrokeEdge(QPointF a, QPointF b) {
  const WidePen& pen = *pen_;
  // Only the part of the edge whose pieces can reach into the clip is
  // dashed and rasterised; the rest is passed over.
  const QRectF reach = clip_.adjusted(-pen.halfWidth, -pen.halfHeight, pen.halfWidth, pen.halfHeight);
  double t0 = 0, t1 = 0;
  if (!ClipSegment(a, b, reach, t0, t1)) return;
  const QPointF from = a + (b - a) * t0, to = a + (b - a) * t1;
  double pieces = 1;
  if (pen.dashPeriod > 0) {
    const QPointF along = pen.deviceToPen.map(to - from);
    const double dashes = std::hypot(along.x(), along.y()) / pen.dashPeriod * pen.dashesPerPeriod;
    dashes_ += dashes;
    pieces = std::max(1.0, dashes);
  }
  // Each piece's outline crosses each row it spans twice, and the pieces
  // together span the edge's own rise and the pen's reach around each.
  const double rise = std::fabs(to.y() - from.y());
  const double crossings = 2 * (rise + 2 * pen.halfHeight * pieces);
  const double perRow = crossings / std::max(1.0, rise + 2 * pen.halfHeight);
  int low = 0, high = 0;
  RowsBetween(std::min(from.y(), to.y()) - pen.halfHeight, std::max(from.y(), to.y()) + pen.halfHeight, low, high);
  if (low >= high) return;
  const auto first = static_cast<std::size_t>(std::max(low, 0)), last = static_cast<std::size_t>(high);
  strokeSteps_[first] += perRow;
  strokeSteps_[last] -= perRow;
  strokeFirst_ = std::min(strokeFirst_, first);
  strokeLast_ = std::max(strokeLast_, last);
}

double OutlineCost::BoundsPixels() const {
  // A line's bounds have no area, yet it sets a row or a column of pixels.
  const double left = std::max(minX_, clip_.left()), right = std::min(maxX_, clip_.right());
  const double top = std::max(minY_, clip_.top()), bottom = std::min(maxY_, clip_.bottom());
  if (!(left <= right && top <= bottom)) return 0;
  return std::min(right - left + 1, clip_.width()) * std::min(bottom - top + 1, clip_.height());
}

double OutlineCost::Crossings() const {
  double total = 0;
  std::int64_t crossings = 0;
  for (std::size_t row = firstRow_; row < lastRow_; ++row) {
    crossings += rowSteps_[row];
    total += static_cast<double>(crossings);
  }
  return total;
}

void OutlineCost::AddRaster(PlaybackWork& work, double times) const {
  // A row's crossings sort among as many others as the row has, and at most
  // as many as there are distinct pixel columns they can fall in.
  const double columns =
      std::clamp(std::min(maxX_, clip_.right()) - std::max(minX_, clip_.left()), 0.0, clip_.width()) + 2;
  double all = 0, orderings = 0;
  std::int64_t crossings = 0;
  for (std::size_t row = firstRow_; row < lastRow_; ++row) {
    crossings += rowSteps_[row];
    const auto k = static_cast<double>(crossings);
    all += k;
    orderings += k * std::min(k, columns);
  }
  work.Add(&PlaybackPrices::crossing, times * all).Add(&PlaybackPrices::crossingOrder, times * orderings);
}

void OutlineCost::AddStrokeRaster(PlaybackWork& work) const {
  if (!pen_) return;
  const double columns =
      std::clamp(std::min(maxX_ + pen_->halfWidth, clip_.right()) - std::max(minX_ - pen_->halfWidth, clip_.left()),
                 0.0, clip_.width()) +
      2;
  double all = 0, orderings = 0;
  double crossings = 0;
  for (std::size_t row = strokeFirst_; row < strokeLast_; ++row) {
    crossings += strokeSteps_[row];
    // The running sum of fractions may dip a hair below zero.
    const double k = std::max(0.0, crossings);
    all += k;
    orderings += k * std::min(k, columns);
  }
  work.Add(&PlaybackPrices::crossing, all).Add(&PlaybackPrices::crossingOrder, orderings);
}

}  // namespace rgbhist::player
