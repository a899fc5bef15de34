#include "chart/HistogramChart.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "chart/AxisScale.h"
#include "chart/ChartFonts.h"
#include "chart/HistogramBars.h"
#include "chart/NumberFormat.h"

namespace rgbhist::chart {

namespace {

constexpr int kValues = 256;
constexpr int kRampHeight = 10;
constexpr int kTick = 4;
constexpr int kLabelledValues[] = {0, 64, 128, 192, 255};
constexpr int kOverlayAlpha = 110;

}  // namespace

THistogramChart::THistogramChart(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void THistogramChart::SetLayers(std::vector<HistogramLayer> layers, QColor rampFull) {
  layers_ = std::move(layers);
  rampFull_ = rampFull;
  update();
}

void THistogramChart::SetLogarithmic(bool logarithmic) {
  logarithmic_ = logarithmic;
  update();
}

void THistogramChart::SetRange(std::optional<histogram::ValueRange> range) {
  range_ = range;
  update();
}

QRect THistogramChart::PlotRect(QSize size) const {
  const QFontMetrics metrics(ChartLabelFont());
  const int left = metrics.horizontalAdvance(QStringLiteral("00,000,000")) + kTick + 6;
  const int bottom = kRampHeight + kTick + metrics.height() + 6;
  return QRect(QPoint(left, 8), QPoint(size.width() - 12, size.height() - bottom));
}

int THistogramChart::ValueAt(QPoint position) const {
  const QRect plot = PlotRect(size());
  if (!plot.adjusted(0, 0, 0, kRampHeight + 2).contains(position)) return -1;
  const double at = (position.x() - plot.left()) * static_cast<double>(kValues) / (plot.width());
  return std::clamp(static_cast<int>(at), 0, kValues - 1);
}

QPoint THistogramChart::PositionOf(int value) const {
  const QRect plot = PlotRect(size());
  const double column = plot.width() / static_cast<double>(kValues);
  return {plot.left() + static_cast<int>((value + 0.5) * column), plot.center().y()};
}

double THistogramChart::Height(double count) const { return logarithmic_ ? LogarithmicHeight(count) : count; }

double THistogramChart::TopHeight() const {
  double top = 0;
  for (const HistogramLayer& layer : layers_) {
    for (const double count : layer.counts) top = std::max(top, Height(count));
  }
  return top > 0 ? top : 1;
}

void THistogramChart::Paint(QPainter& painter, QSize size) const {
  PaintBackdrop(painter, size);
  PaintSeries(painter, size);
}

void THistogramChart::PaintBackdrop(QPainter& painter, QSize size) const {
  painter.save();
  const QPalette& colours = palette();
  painter.fillRect(QRect(QPoint(0, 0), size), colours.base());
  const QRect plot = PlotRect(size);
  const double column = plot.width() / static_cast<double>(kValues);

  // The value axis: the ramp, ticks and labels.
  const QRect ramp(plot.left(), plot.bottom() + 2, plot.width(), kRampHeight);
  QLinearGradient gradient(ramp.topLeft(), ramp.topRight());
  gradient.setColorAt(0, Qt::black);
  gradient.setColorAt(1, rampFull_);
  painter.fillRect(ramp, gradient);
  painter.setPen(colours.text().color());
  painter.setFont(ChartLabelFont());
  const QFontMetrics metrics(ChartLabelFont());
  for (const int value : kLabelledValues) {
    const int x = static_cast<int>(std::lround(plot.left() + (value + 0.5) * column));
    painter.drawLine(x, ramp.bottom() + 1, x, ramp.bottom() + kTick);
    const QRect box(x - 30, ramp.bottom() + kTick + 1, 60, metrics.height());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::number(value));
  }
  painter.restore();
}

void THistogramChart::PaintSeries(QPainter& painter, QSize size) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPalette& colours = palette();
  const QRect plot = PlotRect(size);
  const double top = TopHeight();
  const auto yOf = [&](double height) { return plot.bottom() + 1 - height / top * plot.height(); };
  const std::array<int, 257> columns = ValueColumns(plot);

  std::array<QColor, 256> beneath;
  beneath.fill(colours.base().color());
  if (range_) {
    const QColor shade = colours.highlight().color().lighter(170);
    const int left = columns[static_cast<std::size_t>(range_->low)];
    painter.fillRect(QRect(left, plot.top(), columns[static_cast<std::size_t>(range_->high) + 1] - left, plot.height()),
                     shade);
    std::fill(beneath.begin() + range_->low, beneath.begin() + range_->high + 1, shade);
  }

  // The count axis: grid lines and labels.
  painter.setFont(ChartLabelFont());
  const QFontMetrics metrics(ChartLabelFont());
  std::vector<double> ticks;
  if (logarithmic_) {
    ticks = PowerOfTenTicks({0, top}, plot.height(), metrics.height() * 2.0);
  } else {
    const AxisSpan span{0, top};
    ticks = TickValues(span, TickStep(span, plot.height(), metrics.height() * 2.0));
  }
  const QColor grid = colours.mid().color();
  const QColor text = colours.text().color();
  if (labels_.size() > 512) labels_.clear();  // new counts bring new labels; keep the cache small
  for (const double tick : ticks) {
    const double height = logarithmic_ ? LogarithmicHeight(tick) : tick;
    const int y = static_cast<int>(std::lround(yOf(height)));
    painter.setPen(QPen(grid, 1, Qt::DotLine));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(text);
    painter.drawLine(plot.left() - kTick, y, plot.left(), y);
    const QString number = FormatNumber(tick, locale());
    auto label = labels_.find(number);
    if (label == labels_.end()) {
      label = labels_.insert(number, QStaticText(number));
      label->setTextFormat(Qt::PlainText);
      label->prepare(QTransform(), ChartLabelFont());
    }
    const QSizeF extent = label->size();
    painter.drawStaticText(QPointF(plot.left() - kTick - 3 - extent.width(), y - extent.height() / 2), *label);
  }

  // The histograms: one opaque, several translucent so that each shows.
  std::vector<BarLayer> layers(layers_.size());
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    layers[i].color = layers_[i].color;
    for (std::size_t v = 0; v < kValues; ++v) layers[i].top[v] = yOf(Height(layers_[i].counts[v]));
  }
  const HistogramBars bars = BuildHistogramBars(plot, layers, beneath, kOverlayAlpha);
  for (const BarFill& fill : bars.fills) painter.fillRect(fill.rect, fill.color);
  painter.setBrush(Qt::NoBrush);
  for (std::size_t i = 0; i < bars.outlines.size(); ++i) {
    painter.setPen(QPen(layers_[i].color, 1));
    painter.drawPolygon(bars.outlines[i]);
  }

  painter.setPen(text);
  painter.drawRect(plot.adjusted(0, 0, -1, 0));
  painter.restore();
}

void THistogramChart::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  // The backdrop only changes with the size and the colours; the series with
  // every count, so only it is drawn each time.
  const qreal ratio = devicePixelRatioF();
  const BackdropKey key{size(), ratio, rampFull_.rgba(), palette().base().color().rgba(),
                        palette().text().color().rgba()};
  if (backdrop_.isNull() || key != backdropKey_) {
    backdrop_ = QPixmap(size() * ratio);
    backdrop_.setDevicePixelRatio(ratio);
    QPainter onBackdrop(&backdrop_);
    PaintBackdrop(onBackdrop, size());
    backdropKey_ = key;
  }
  painter.drawPixmap(0, 0, backdrop_);
  PaintSeries(painter, size());
}

void THistogramChart::mousePressEvent(QMouseEvent* event) {
  const int value = ValueAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || value < 0) return QWidget::mousePressEvent(event);
  dragFrom_ = value;
  range_ = histogram::ValueRange{value, value};
  update();
  emit rangeChanged(range_);
}

void THistogramChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  int value = ValueAt(at);
  if (dragFrom_) {
    // While dragging, the range follows the mouse beyond the plot's ends.
    if (value < 0) value = at.x() < PlotRect(size()).left() ? 0 : kValues - 1;
    const histogram::ValueRange range{std::min(*dragFrom_, value), std::max(*dragFrom_, value)};
    if (range != range_) {
      range_ = range;
      update();
      emit rangeChanged(range_);
    }
  }
  emit hovered(ValueAt(at));
}

void THistogramChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_.reset();
  QWidget::mouseReleaseEvent(event);
}

void THistogramChart::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit hovered(-1);
}

}  // namespace rgbhist::chart
