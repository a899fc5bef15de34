#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory_resource>
#include <span>
#include <vector>

namespace rgbhist::chart {

// The points of one line: parallel lists of X values, Y values, labels and
// colours, one entry per point, in ascending X order. The series only stores;
// a change tells its owner (the chart marks itself stale) and leaves the
// drawing to the owner's next paint.
class TLineSeries {
 public:
  // The lists take their memory from `memory`; its failure to give more is
  // the series' out-of-memory failure.
  explicit TLineSeries(std::pmr::memory_resource* memory = std::pmr::get_default_resource());
  TLineSeries(const TLineSeries&) = delete;
  TLineSeries& operator=(const TLineSeries&) = delete;

  // Appends a point at X = Count() and returns its index. An invalid colour
  // stands for the series colour. Throws EOutOfMemory when the lists cannot
  // grow; the series then holds exactly the points it held before.
  int AddY(double value, const QString& label = QString(), QColor color = QColor());

  // Removes every point and gives their memory back; the next point added
  // has X = 0 again.
  void Clear();

  int Count() const { return static_cast<int>(yValues_.size()); }
  std::span<const double> XValues() const { return xValues_; }
  std::span<const double> YValues() const { return yValues_; }
  std::span<const QString> Labels() const { return labels_; }
  std::span<const QColor> Colors() const { return colors_; }

  // The colour a point is drawn in: its own, or the series colour.
  QColor PointColor(int index) const;

  QColor SeriesColor() const { return seriesColor_; }
  void SetSeriesColor(QColor color);

  // Called after every change of the points or the colour.
  void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  void ReserveOneMore();
  void Changed();

  QColor seriesColor_{Qt::red};
  std::pmr::vector<double> xValues_;
  std::pmr::vector<double> yValues_;
  std::pmr::vector<QString> labels_;
  std::pmr::vector<QColor> colors_;
  std::function<void()> onChange_;
};

}  // namespace rgbhist::chart
