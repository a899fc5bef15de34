#include "chart/LineSeries.h"

#include <algorithm>
#include <climits>
#include <new>

#include "base/Exception.h"

namespace rgbhist::chart {

TLineSeries::TLineSeries(std::pmr::memory_resource* memory)
    : xValues_(memory), yValues_(memory), labels_(memory), colors_(memory) {}

int TLineSeries::AddY(double value, const QString& label, QColor color) {
  try {
    ReserveOneMore();
  } catch (const std::bad_alloc&) {
    throw base::EOutOfMemory();
  }
  // With room reserved in every list, none of these appends can throw, so the
  // lists never disagree in length.
  const int index = Count();
  xValues_.push_back(static_cast<double>(index));
  yValues_.push_back(value);
  labels_.push_back(label);
  colors_.push_back(color);
  Changed();
  return index;
}

void TLineSeries::Clear() {
  // Swapping with empty lists frees the memory, which clear() would keep.
  std::pmr::vector<double>(xValues_.get_allocator()).swap(xValues_);
  std::pmr::vector<double>(yValues_.get_allocator()).swap(yValues_);
  std::pmr::vector<QString>(labels_.get_allocator()).swap(labels_);
  std::pmr::vector<QColor>(colors_.get_allocator()).swap(colors_);
  Changed();
}

QColor TLineSeries::PointColor(int index) const {
  const QColor& own = colors_[static_cast<std::size_t>(index)];
  return own.isValid() ? own : seriesColor_;
}

void TLineSeries::SetSeriesColor(QColor color) {
  seriesColor_ = color;
  Changed();
}

void TLineSeries::ReserveOneMore() {
  const std::size_t size = yValues_.size();
  // Indices and X values are ints.
  if (size >= static_cast<std::size_t>(INT_MAX)) {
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

void TLineSeries::Changed() {
  if (onChange_) {
    onChange_();
  }
}

}  // namespace rgbhist::chart
