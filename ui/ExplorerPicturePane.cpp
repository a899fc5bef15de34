#include "ui/ExplorerPicturePane.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace rgbhist::ui {

namespace {

// Nearest-pixel sampling straight from the raster's rows: only the pixels
// shown are read, so a large picture costs what the pane holds.
QImage Sample(const histogram::TPixelRaster& raster, QSize size) {
  const bool painted = raster.layout == histogram::TPixelRaster::Layout::PaintedBgra32;
  QImage image(size, painted ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return image;
  const int bytes = raster.BytesPerPixel();
  std::vector<int> columns(static_cast<std::size_t>(size.width()));
  for (int x = 0; x < size.width(); ++x) {
    columns[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * raster.width / size.width()) * bytes;
  }
  for (int y = 0; y < size.height(); ++y) {
    const std::uint8_t* row = raster.Row(static_cast<int>(std::int64_t{y} * raster.height / size.height()));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const std::uint8_t* p = row + columns[static_cast<std::size_t>(x)];
      out[x] = qRgba(p[2], p[1], p[0], painted ? p[3] : 255);
    }
  }
  return image;
}

}  // namespace

TExplorerPicturePane::TExplorerPicturePane(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setCursor(Qt::CrossCursor);
}

void TExplorerPicturePane::SetRaster(const histogram::TPixelRaster* raster, const QString& note) {
  raster_ = raster != nullptr && raster->width > 0 && raster->height > 0 ? raster : nullptr;
  note_ = note;
  region_.reset();
  dragFrom_.reset();
  Resample();
  update();
}

void TExplorerPicturePane::SetRegion(std::optional<histogram::TPixelRect> region) {
  const std::optional<QRect> before = BoxRect(region_);
  region_ = region;
  const std::optional<QRect> after = BoxRect(region_);
  if (before && after) {
    // Only what the step changes: the strip between the two boxes, where the
    // dimming comes or goes, and both dashed outlines.
    const auto outline = [](const QRect& box) { return QRegion(box).subtracted(QRegion(box.adjusted(1, 1, -1, -1))); };
    update(QRegion(*before).xored(QRegion(*after)).united(outline(*before)).united(outline(*after)));
  } else if (before || after) {
    update(PictureRect());
  }
  emit regionChanged(region_);
}

std::optional<QRect> TExplorerPicturePane::BoxRect(const std::optional<histogram::TPixelRect>& region) const {
  if (raster_ == nullptr || !region || region->Empty()) return std::nullopt;
  const QRect shown = PictureRect();
  const auto x = [&](int column) {
    return shown.left() + static_cast<int>(std::int64_t{column} * shown.width() / raster_->width);
  };
  const auto y = [&](int row) {
    return shown.top() + static_cast<int>(std::int64_t{row} * shown.height() / raster_->height);
  };
  const int left = x(region->left);
  const int top = y(region->top);
  return QRect(left, top, std::max(1, x(region->Right()) - left), std::max(1, y(region->Bottom()) - top));
}

QRect TExplorerPicturePane::PictureRect() const {
  if (raster_ == nullptr) return {};
  const QSize fitted = QSize(raster_->width, raster_->height).scaled(size() - QSize(8, 8), Qt::KeepAspectRatio);
  const QSize shown = fitted.expandedTo(QSize(1, 1));
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPoint TExplorerPicturePane::PicturePixelAt(QPoint position) const {
  const QRect shown = PictureRect();
  if (raster_ == nullptr || shown.isEmpty()) return {};
  const auto x = static_cast<int>(std::int64_t{position.x() - shown.left()} * raster_->width / shown.width());
  const auto y = static_cast<int>(std::int64_t{position.y() - shown.top()} * raster_->height / shown.height());
  return {std::clamp(x, 0, raster_->width), std::clamp(y, 0, raster_->height)};
}

void TExplorerPicturePane::Resample() {
  if (raster_ == nullptr) {
    shown_ = dimmed_ = QImage();
    return;
  }
  shown_ = Sample(*raster_, PictureRect().size());
  if (shown_.hasAlphaChannel()) {
    // Transparent pixels show the pane's background, laid under once here.
    QImage opaque(shown_.size(), QImage::Format_RGB32);
    opaque.fill(palette().window().color());
    QPainter(&opaque).drawImage(0, 0, shown_);
    shown_ = opaque;
  }
  // Outside the region the picture is dimmed; the region keeps its colours.
  dimmed_ = shown_.copy();
  QPainter(&dimmed_).fillRect(dimmed_.rect(), QColor(0, 0, 0, 110));
}

void TExplorerPicturePane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // One rectangle of what changed at a time: the raster engine copies an
  // image into a plain rectangle directly, while under a clip of many
  // rectangles it sends every row through its span blender, and a tall strip
  // through its thread pool.
  for (const QRect& part : event->region()) {
    painter.setClipRect(part);
    Paint(painter);
  }
}

void TExplorerPicturePane::Paint(QPainter& painter) const {
  painter.fillRect(rect(), palette().window());
  if (raster_ == nullptr) {
    painter.setPen(palette().text().color());
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  // Both images are opaque and unscaled, so drawing them is a copy.
  const QRect shown = PictureRect();
  const std::optional<QRect> box = BoxRect(region_);
  if (!box) {
    painter.drawImage(shown.topLeft(), shown_);
    return;
  }
  painter.drawImage(shown.topLeft(), dimmed_);
  painter.drawImage(box->topLeft(), shown_, box->translated(-shown.topLeft()));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(box->adjusted(0, 0, -1, -1));
}

void TExplorerPicturePane::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) Resample();
}

void TExplorerPicturePane::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Resample();
}

void TExplorerPicturePane::mousePressEvent(QMouseEvent* event) {
  if (raster_ == nullptr || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  dragFrom_ = PicturePixelAt(event->position().toPoint());
}

void TExplorerPicturePane::mouseMoveEvent(QMouseEvent* event) {
  if (!dragFrom_) return QWidget::mouseMoveEvent(event);
  const QPoint to = PicturePixelAt(event->position().toPoint());
  const histogram::TPixelRect region{std::min(dragFrom_->x(), to.x()), std::min(dragFrom_->y(), to.y()),
                                     std::abs(to.x() - dragFrom_->x()), std::abs(to.y() - dragFrom_->y())};
  if (region.Empty() || (region_ && *region_ == region)) return;
  SetRegion(region);
}

void TExplorerPicturePane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_.reset();
  QWidget::mouseReleaseEvent(event);
}

void TExplorerPicturePane::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  dragFrom_.reset();
  if (region_) SetRegion(std::nullopt);
}

}  // namespace rgbhist::ui
