#pragma once

#include <vector>

// The span an automatic axis covers, and the mapping of values onto pixels.
struct AxisSpan {
  double min = 0.0;
  double max = 1.0;

  friend bool operator==(const AxisSpan&, const AxisSpan&) = default;
};

// Smallest to largest of the values. A span without width (no values, or all
// of them equal) is widened upwards by one so the axis still has a scale.
AxisSpan AutomaticSpan(const std::vector<double>& values);

// Maps a span linearly onto the pixel interval [from, to]; from may be larger
// than to, as on a vertical axis whose values grow upwards.
class AxisMap {
 public:
  AxisMap(AxisSpan span, double from, double to) : span_(span), from_(from), to_(to) {}
  double ToPixel(double value) const {
    return from_ + (value - span_.min) * (to_ - from_) / (span_.max - span_.min);
  }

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
