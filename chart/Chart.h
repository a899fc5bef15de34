#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "chart/LineSeries.h"

// A line chart of one series in a shallow 3D view: title, pale walls, value
// and label axes with a dotted grid, and a legend listing the points. Its
// settings are properties so a Designer form can hold them as data. Changing
// a setting or adding a point only schedules a repaint.
class TChart : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString titleText READ titleText WRITE setTitleText)
  Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
  Q_PROPERTY(QColor seriesColor READ seriesColor WRITE setSeriesColor)

 public:
  explicit TChart(QWidget* parent = nullptr);

  TLineSeries& Series() { return series_; }
  const TLineSeries& Series() const { return series_; }

  QString titleText() const { return titleText_; }
  void setTitleText(const QString& text);
  QColor titleColor() const { return titleColor_; }
  void setTitleColor(QColor color);
  QColor seriesColor() const { return series_.SeriesColor(); }
  void setSeriesColor(QColor color) { series_.SetSeriesColor(color); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString titleText_;
  QColor titleColor_{Qt::black};
  TLineSeries series_{this};
};
