/*
 * A widget that paints histograms over a value axis and turns mouse movement into hovered values
 * and a selected range. PlotRect is the one source of geometry: painting and hit testing both
 * start from it, so they agree as long as they are given the same size. The setters store their
 * state and ask for a repaint, and Paint draws from that state alone. A left press starts a drag,
 * moves widen or narrow the range, and the release ends the drag but keeps the range.
 */
#include "chart/HistogramChart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "chart/AxisScale.h"
#include "chart/ChartFonts.h"
#include "chart/NumberFormat.h"

namespace rgbhist::chart {

namespace {

constexpr int kValues = 256;
constexpr int kRampHeight = 10;
constexpr int kTick = 4;
constexpr int kLabelledValues[] = {0, 64, 128, 192, 255};

}  // namespace

THistogramChart::THistogramChart(QWidget* parent) : QWidget(parent) {
  // Without tracking, move events arrive only while a button is held, and hovering would go
  // unreported.
  setMouseTracking(true);
  // Qt no longer clears the background before painting, so Paint has to cover the whole widget,
  // which its first fill does.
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

// The left margin is sized for a fixed sample text rather than the actual labels, so the plot does
// not shift when the counts change. The bottom margin holds the ramp, the ticks and one line of
// labels.
QRect THistogramChart::PlotRect(QSize size) const {
  const QFontMetrics metrics(ChartLabelFont());
  const int left = metrics.horizontalAdvance(QStringLiteral("00,000,000")) + kTick + 6;
  const int bottom = kRampHeight + kTick + metrics.height() + 6;
  return QRect(QPoint(left, 8), QPoint(size.width() - 12, size.height() - bottom));
}

int THistogramChart::ValueAt(QPoint position) const {
  const QRect plot = PlotRect(size());
  // The ramp below the plot counts as a target too.
  if (!plot.adjusted(0, 0, 0, kRampHeight + 2).contains(position)) return -1;
  // On a plot 512 pixels wide, a mouse 5 pixels from the left gives 5 * 256 / 512 = 2.5, so value
  // 2.
  const double at = (position.x() - plot.left()) * static_cast<double>(kValues) / (plot.width());
  return std::clamp(static_cast<int>(at), 0, kValues - 1);
}

// The half step aims at the column's middle: on a 512-pixel plot value 3 lies 7 pixels in, which
// ValueAt turns back into 3.
QPoint THistogramChart::PositionOf(int value) const {
  const QRect plot = PlotRect(size());
  const double column = plot.width() / static_cast<double>(kValues);
  return {plot.left() + static_cast<int>((value + 0.5) * column), plot.center().y()};
}

double THistogramChart::Height(double count) const { return logarithmic_ ? LogarithmicHeight(count) : count; }

void THistogramChart::Paint(QPainter& painter, QSize size) const {
  painter.save();
  const QPalette& colours = palette();
  painter.fillRect(QRect(QPoint(0, 0), size), colours.base());
  const QRect plot = PlotRect(size);
  const double column = plot.width() / static_cast<double>(kValues);
  const auto xOf = [&](double value) { return plot.left() + value * column; };

  double top = 0;
  for (const HistogramLayer& layer : layers_) {
    for (const double count : layer.counts) top = std::max(top, Height(count));
  }
  // With no layers, or with nothing but zero counts, this avoids a division by zero in yOf.
  if (top <= 0) top = 1;
  // Height 0 lands on the edge just below the plot's last row, and the greatest height on
  // plot.top().
  const auto yOf = [&](double height) { return plot.bottom() + 1 - height / top * plot.height(); };

  // Painted before the grid and the bars so that it stays behind them. The range includes its high
  // value, hence the + 1: it reaches to the end of that value's column.
  if (range_) {
    painter.fillRect(QRectF(QPointF(xOf(range_->low), plot.top()), QPointF(xOf(range_->high + 1), plot.bottom() + 1)),
                     colours.highlight().color().lighter(170));
  }

  // The count axis: grid lines and labels.
  painter.setFont(ChartLabelFont());
  const QFontMetrics metrics(ChartLabelFont());
  std::vector<double> ticks;
  if (logarithmic_) {
    // The span is in heights, but the ticks come back as counts. They are labelled as they are and
    // turned into heights again for drawing.
    ticks = PowerOfTenTicks({0, top}, plot.height(), metrics.height() * 2.0);
  } else {
    const AxisSpan span{0, top};
    ticks = TickValues(span, TickStep(span, plot.height(), metrics.height() * 2.0));
  }
  const QColor grid = colours.mid().color();
  for (const double tick : ticks) {
    const double height = logarithmic_ ? LogarithmicHeight(tick) : tick;
    const int y = static_cast<int>(std::lround(yOf(height)));
    painter.setPen(QPen(grid, 1, Qt::DotLine));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(colours.text().color());
    painter.drawLine(plot.left() - kTick, y, plot.left(), y);
    // Two text heights tall with y in the middle, so that the vertically centred label lines up
    // with its tick.
    painter.drawText(QRect(0, y - metrics.height(), plot.left() - kTick - 3, 2 * metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, FormatNumber(tick, locale()));
  }

  // The histograms: one opaque, several translucent so that each shows.
  const bool overlaid = layers_.size() > 1;
  painter.setRenderHint(QPainter::Antialiasing, false);
  for (const HistogramLayer& layer : layers_) {
    QColor fill = layer.color;
    if (overlaid) fill.setAlpha(110);
    QPainterPath bars;
    // The outline starts on the baseline, takes two points per value for the flat top of its bar,
    // and returns to the baseline before it closes.
    bars.moveTo(xOf(0), plot.bottom() + 1);
    for (int v = 0; v < kValues; ++v) {
      const double y = yOf(Height(layer.counts[static_cast<std::size_t>(v)]));
      bars.lineTo(xOf(v), y);
      bars.lineTo(xOf(v + 1), y);
    }
    bars.lineTo(xOf(kValues), plot.bottom() + 1);
    bars.closeSubpath();
    painter.fillPath(bars, fill);
    if (overlaid) painter.strokePath(bars, QPen(layer.color, 1));
  }

  painter.setPen(colours.text().color());
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws a rectangle one pixel wider and higher than its size. Taking 1 off the
  // width puts the right side on the plot's last column, while the lower side falls on the
  // baseline, just above the ramp.
  painter.drawRect(plot.adjusted(0, 0, -1, 0));

  // The value axis: the ramp, ticks and labels.
  const QRect ramp(plot.left(), plot.bottom() + 2, plot.width(), kRampHeight);
  QLinearGradient gradient(ramp.topLeft(), ramp.topRight());
  gradient.setColorAt(0, Qt::black);
  gradient.setColorAt(1, rampFull_);
  painter.fillRect(ramp, gradient);
  for (const int value : kLabelledValues) {
    // The half step puts the tick under the middle of the value's column rather than at its start.
    const int x = static_cast<int>(std::lround(xOf(value + 0.5)));
    painter.drawLine(x, ramp.bottom() + 1, x, ramp.bottom() + kTick);
    const QRect box(x - 30, ramp.bottom() + kTick + 1, 60, metrics.height());
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, QString::number(value));
  }
  painter.restore();
}

void THistogramChart::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  Paint(painter, size());
}

void THistogramChart::mousePressEvent(QMouseEvent* event) {
  const int value = ValueAt(event->position().toPoint());
  // Presses of other buttons or outside the target area go on to QWidget and leave the range as it
  // was.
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
    // Ordering the ends lets a drag go either way: from 100 back to 60 selects 60 to 100.
    const histogram::ValueRange range{std::min(*dragFrom_, value), std::max(*dragFrom_, value)};
    // Several pixels can belong to one value, so listeners are told only when the range really
    // changes.
    if (range != range_) {
      range_ = range;
      update();
      emit rangeChanged(range_);
    }
  }
  // Asks again instead of using value, which the drag may have replaced; off the plot the signal
  // carries -1 even while dragging.
  emit hovered(ValueAt(at));
}

void THistogramChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) dragFrom_.reset();
  QWidget::mouseReleaseEvent(event);
}

void THistogramChart::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // No move event follows once the mouse has left, so the hover is ended here.
  emit hovered(-1);
}

}  // namespace rgbhist::chart
