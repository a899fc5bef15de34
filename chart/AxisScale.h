#pragma once

#include <span>
#include <vector>

namespace rgbhist::chart {

// The span an automatic axis covers, and the mapping of values onto pixels.
struct AxisSpan {
  double min = 0.0;
  double max = 1.0;

  friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// Smallest to largest of the values. A span without width (no values, or all
// of them equal) is widened upwards by one so the axis still has a scale.
AxisSpan AutomaticSpan(std::span<const double> values);

// Maps a span linearly onto the pixel interval [from, to]; from may be larger
// than to, as on a vertical axis whose values grow upwards.
class AxisMap {
 public:
  AxisMap(AxisSpan span, double from, double to) : span_(span), from_(from), to_(to) {}
  double ToPixel(double value) const { return from_ + (value - span_.min) * (to_ - from_) / (span_.max - span_.min); }

 private:
  AxisSpan span_;
  double from_;
  double to_;
};

// The distance between labelled values: 1, 2 or 5 times a power of ten, the
// smallest that keeps neighbouring labels at least minSpacing pixels apart.
double TickStep(AxisSpan span, double pixelLength, double minSpacing);

// The multiples of step inside the span, in ascending order.
std::vector<double> TickValues(AxisSpan span, double step);

// Height of a value on a logarithmic axis: log10(1 + value), so that 0 stays
// at 0 and 9 reaches 1. Values below 0 count as 0.
double LogarithmicHeight(double value);

// How the values of a vertical axis become heights: unchanged over their
// automatic span, or logarithmically over the heights from 0 (where a value
// of 0 lies) to that of the largest value.
class ValueScale {
 public:
  ValueScale(std::span<const double> values, bool logarithmic);

  bool Logarithmic() const { return logarithmic_; }
  AxisSpan Span() const { return span_; }  // in heights
  double Height(double value) const { return logarithmic_ ? LogarithmicHeight(value) : value; }

 private:
  bool logarithmic_;
  AxisSpan span_;
};

// The values labelled on a logarithmic axis of `heights`: the powers of ten
// 1, 10^s, 10^2s... whose heights lie inside the span, for the smallest
// whole s that keeps neighbouring labels at least minSpacing pixels apart
// when the span covers pixelLength pixels.
std::vector<double> PowerOfTenTicks(AxisSpan heights, double pixelLength, double minSpacing);

}  // namespace rgbhist::chart
