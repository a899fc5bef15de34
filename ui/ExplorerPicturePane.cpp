/*
 * Shows a raster fitted into the widget, or a note when there is none, and lets the user drag out
 * a region. PictureRect() places the picture in the widget, and PicturePixelAt() turns a mouse
 * position back into picture coordinates. The raster is sampled into shown_ when it or the
 * widget's size changes, so painting only draws that image. The region is kept in picture pixels
 * and so outlasts a resize.
 */
#include "ui/ExplorerPicturePane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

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
  // The byte offset of each output column, worked out once for all rows. With a raster 1000 wide
  // shown 250 wide, x = 10 reads column 40, byte 160 at four bytes a pixel. The product is 64-bit
  // so that it cannot overflow.
  for (int x = 0; x < size.width(); ++x) {
    columns[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * raster.width / size.width()) * bytes;
  }
  for (int y = 0; y < size.height(); ++y) {
    const std::uint8_t* row = raster.Row(static_cast<int>(std::int64_t{y} * raster.height / size.height()));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const std::uint8_t* p = row + columns[static_cast<std::size_t>(x)];
      // The bytes lie in the order blue, green, red; the fourth is read as alpha only for a
      // painted raster.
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

// The raster is not copied, so it must live until the next SetRaster(). One without pixels counts
// as none, which keeps zero out of the later divisions. The old region and drag go, as they were
// measured in the old raster.
void TExplorerPicturePane::SetRaster(const histogram::TPixelRaster* raster, const QString& note) {
  raster_ = raster != nullptr && raster->width > 0 && raster->height > 0 ? raster : nullptr;
  note_ = note;
  region_.reset();
  dragFrom_.reset();
  Resample();
  update();
}

void TExplorerPicturePane::SetRegion(std::optional<histogram::TPixelRect> region) {
  region_ = region;
  update();
  emit regionChanged(region_);
}

QRect TExplorerPicturePane::PictureRect() const {
  if (raster_ == nullptr) return {};
  // Leaves four pixels on each side: a 1000 by 500 picture in a 408 by 308 pane gets 400 by 200 at
  // (4, 54). The next line keeps a very thin picture or tiny pane from giving an empty rectangle.
  const QSize fitted = QSize(raster_->width, raster_->height).scaled(size() - QSize(8, 8), Qt::KeepAspectRatio);
  const QSize shown = fitted.expandedTo(QSize(1, 1));
  return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

QPoint TExplorerPicturePane::PicturePixelAt(QPoint position) const {
  const QRect shown = PictureRect();
  if (raster_ == nullptr || shown.isEmpty()) return {};
  const auto x = static_cast<int>(std::int64_t{position.x() - shown.left()} * raster_->width / shown.width());
  const auto y = static_cast<int>(std::int64_t{position.y() - shown.top()} * raster_->height / shown.height());
  // The upper bounds are width and height themselves, as the result marks an edge between pixels:
  // a drag to the right border then takes in the last column.
  return {std::clamp(x, 0, raster_->width), std::clamp(y, 0, raster_->height)};
}

void TExplorerPicturePane::Resample() {
  shown_ = raster_ != nullptr ? Sample(*raster_, PictureRect().size()) : QImage();
}

void TExplorerPicturePane::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (raster_ == nullptr) {
    painter.setPen(palette().text().color());
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, note_);
    return;
  }
  const QRect shown = PictureRect();
  painter.drawImage(shown.topLeft(), shown_);
  if (!region_ || region_->Empty()) return;
  const double sx = shown.width() / static_cast<double>(raster_->width);
  const double sy = shown.height() / static_cast<double>(raster_->height);
  const QRectF box(shown.left() + region_->left * sx, shown.top() + region_->top * sy, region_->width * sx,
                   region_->height * sy);
  // Outside the region the picture is dimmed; the region keeps its colours.
  QPainterPath outside;
  // The path's odd-even fill leaves out what both rectangles cover, which is the region.
  outside.addRect(shown);
  outside.addRect(box);
  painter.fillPath(outside, QColor(0, 0, 0, 110));
  painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
  painter.drawRect(box);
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
  // Each signal makes the Explorer recount, so moves that leave the region the same are dropped. A
  // drag without width or height keeps the earlier region.
  if (region.Empty() || (region_ && *region_ == region)) return;
  SetRegion(region);
}

void TExplorerPicturePane::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_.reset();
  QWidget::mouseReleaseEvent(event);
}

void TExplorerPicturePane::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  // The base class passes a double click on to mousePressEvent(), which starts a drag, so this
  // reset must come after that call.
  dragFrom_.reset();
  if (region_) SetRegion(std::nullopt);
}

}  // namespace rgbhist::ui
