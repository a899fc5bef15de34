#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class QWidget;

// The points of one line: parallel lists of X values, Y values, labels and
// colours, one entry per point, in ascending X order. The series only stores;
// adding a point marks the owning chart stale and leaves the drawing to its
// next paint.
class TLineSeries {
 public:
  explicit TLineSeries(QWidget* chart = nullptr);
  TLineSeries(const TLineSeries&) = delete;
  TLineSeries& operator=(const TLineSeries&) = delete;

  // Appends a point at X = Count() and returns its index. An invalid colour
  // stands for the series colour. Throws EOutOfMemory when the lists cannot
  // grow; the series then holds exactly the points it held before.
  int AddY(double value, const QString& label = QString(), QColor color = QColor());

  int Count() const { return static_cast<int>(yValues_.size()); }
  const std::vector<double>& XValues() const { return xValues_; }
  const std::vector<double>& YValues() const { return yValues_; }
  const std::vector<QString>& Labels() const { return labels_; }
  const std::vector<QColor>& Colors() const { return colors_; }

  // The colour a point is drawn in: its own, or the series colour.
  QColor PointColor(int index) const;

  QColor SeriesColor() const { return seriesColor_; }
  void SetSeriesColor(QColor color);

  // Test seam: from this many points on, growing the lists fails as if memory
  // had run out. std::nullopt lifts the limit.
  void SetPointLimitForTesting(std::optional<std::size_t> limit) { pointLimit_ = limit; }

 private:
  void ReserveOneMore();
  void MarkStale();

  QWidget* chart_;
  QColor seriesColor_{Qt::red};
  std::vector<double> xValues_;
  std::vector<double> yValues_;
  std::vector<QString> labels_;
  std::vector<QColor> colors_;
  std::optional<std::size_t> pointLimit_;
};
