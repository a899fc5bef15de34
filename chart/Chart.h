#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "chart/ChartScene.h"
#include "chart/LineSeries.h"

class QLabel;

namespace rgbhist::chart {

// A line chart of one series in a shallow 3D view: title, pale walls, value
// and label axes with a dotted grid, and a legend listing the points. Its
// settings are properties so a Designer form can hold them as data. Changing
// a setting or adding a point only schedules a repaint.
//
// Given a point readout, the chart shows a tooltip that follows the mouse over
// the plot with the readout's text for the point under the cursor; the
// tooltip is a window of its own, so moving it repaints nothing here. It goes
// when the mouse leaves the plot, and on a click or a context menu.
class TChart : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString titleText READ titleText WRITE setTitleText)
  Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
  Q_PROPERTY(QColor seriesColor READ seriesColor WRITE setSeriesColor)
  Q_PROPERTY(bool logarithmic READ logarithmic WRITE setLogarithmic)

 public:
  // The text shown for the point at `index` of the series.
  using PointReadout = std::function<QString(int index)>;

  explicit TChart(QWidget* parent = nullptr);

  TLineSeries& Series() { return series_; }
  const TLineSeries& Series() const { return series_; }

  QString titleText() const { return titleText_; }
  void setTitleText(const QString& text);
  QColor titleColor() const { return titleColor_; }
  void setTitleColor(QColor color);
  QColor seriesColor() const { return series_.SeriesColor(); }
  void setSeriesColor(QColor color) { series_.SetSeriesColor(color); }
  // Off: the left axis spans the values linearly. On: a value v is drawn at
  // log10(1 + v) above a floor that stands for 0, and the axis is labelled
  // at powers of ten.
  bool logarithmic() const { return logarithmic_; }
  void setLogarithmic(bool logarithmic);

  // None set (the default), no tooltip.
  void SetPointReadout(PointReadout readout);
  // The point under `position` (in the chart's pixels) when it lies over the
  // plot, else -1.
  int PointAt(QPoint position);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ChartScene BuildScene() const;
  void Changed();
  void ShowReadout(const QString& text, QPoint globalPosition);
  void HideReadout();

  QString titleText_;
  QColor titleColor_{Qt::black};
  bool logarithmic_ = false;
  TLineSeries series_;
  // The plot of the last layout, kept for hovering until something changes.
  std::optional<PlotBox> plot_;
  PointReadout readout_;
  QLabel* readoutLabel_ = nullptr;
};

}  // namespace rgbhist::chart
