#include "chart/LineSeries.h"

#include <QWidget>

#include <algorithm>
#include <climits>
#include <new>

#include "base/Exception.h"

TLineSeries::TLineSeries(QWidget* chart) : chart_(chart) {}

int TLineSeries::AddY(double value, const QString& label, QColor color) {
  try {
    ReserveOneMore();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  // With room reserved in every list, none of these appends can throw, so the
  // lists never disagree in length.
  const int index = Count();
  xValues_.push_back(static_cast<double>(index));
  yValues_.push_back(value);
  labels_.push_back(label);
  colors_.push_back(color);
  MarkStale();
  return index;
}

QColor TLineSeries::PointColor(int index) const {
  const QColor& own = colors_[static_cast<std::size_t>(index)];
  return own.isValid() ? own : seriesColor_;
}

void TLineSeries::SetSeriesColor(QColor color) {
  seriesColor_ = color;
  MarkStale();
}

void TLineSeries::ReserveOneMore() {
  const std::size_t size = yValues_.size();
  if ((pointLimit_ && size >= *pointLimit_) || size >= static_cast<std::size_t>(INT_MAX)) {
    throw std::bad_alloc();
  }
  if (size < yValues_.capacity() && size < xValues_.capacity() && size < labels_.capacity() &&
      size < colors_.capacity()) {
    return;
  }
  // Geometric growth keeps the appends amortised O(1).
  const std::size_t capacity = std::min<std::size_t>(std::max<std::size_t>(16, size * 2), INT_MAX);
  xValues_.reserve(capacity);
  yValues_.reserve(capacity);
  labels_.reserve(capacity);
  colors_.reserve(capacity);
}

void TLineSeries::MarkStale() {
  if (chart_ != nullptr) {
    chart_->update();
  }
}
