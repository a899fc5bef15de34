#pragma once

#include <QColor>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

#include "histogram/RangeStats.h"

class QPainter;

namespace rgbhist::chart {

// One histogram on the large chart: 256 counts and the colour they are
// drawn in.
struct HistogramLayer {
  std::array<double, 256> counts{};
  QColor color;
};

// The Explorer's chart: one histogram as filled bars, or several overlaid
// translucently, over value axis 0..255 labelled at 0, 64, 128, 192 and 255
// with a ramp beneath it from black to the channel's full colour. The count
// axis starts at 0; logarithmically it shows log10(1 + count). Dragging
// across the plot selects a range of values, which is shaded.
class THistogramChart : public QWidget {
  Q_OBJECT

 public:
  explicit THistogramChart(QWidget* parent = nullptr);

  void SetLayers(std::vector<HistogramLayer> layers, QColor rampFull);
  const std::vector<HistogramLayer>& Layers() const { return layers_; }
  bool Logarithmic() const { return logarithmic_; }
  void SetLogarithmic(bool logarithmic);
  const std::optional<histogram::ValueRange>& Range() const { return range_; }
  // Does not tell rangeChanged.
  void SetRange(std::optional<histogram::ValueRange> range);

  // The value under `position` (in the chart's pixels) when it lies over the
  // plot, else -1.
  int ValueAt(QPoint position) const;
  // Where value v is drawn: the middle of its column.
  QPoint PositionOf(int value) const;

  // Draws the chart onto any device: the screen, a picture, an SVG.
  void Paint(QPainter& painter, QSize size) const;

  QSize sizeHint() const override { return {600, 360}; }
  QSize minimumSizeHint() const override { return {300, 180}; }

 signals:
  void hovered(int value);  // -1 when the mouse leaves the plot
  void rangeChanged(const std::optional<histogram::ValueRange>& range);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QRect PlotRect(QSize size) const;
  double Height(double count) const;

  std::vector<HistogramLayer> layers_;
  QColor rampFull_{Qt::white};
  bool logarithmic_ = false;
  std::optional<histogram::ValueRange> range_;
  std::optional<int> dragFrom_;
};

}  // namespace rgbhist::chart
