/*
 * Turns data values into axis spans and tick positions, for linear and logarithmic axes. On a
 * linear axis the span from AutomaticSpan goes into TickStep, and span and step together into
 * TickValues. A logarithmic axis works in heights, which ValueScale and PowerOfTenTicks both get
 * from LogarithmicHeight.
 */
#include "chart/AxisScale.h"

#include <algorithm>
#include <cmath>

namespace rgbhist::chart {

AxisSpan AutomaticSpan(std::span<const double> values) {
  if (values.empty()) {
    return {0.0, 1.0};
  }
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  if (!(*high > *low)) {
    return {*low, *low + 1.0};
  }
  return {*low, *high};
}

double TickStep(AxisSpan span, double pixelLength, double minSpacing) {
  const double range = span.max - span.min;
  if (!(range > 0.0) || !std::isfinite(range)) {
    return 1.0;
  }
  // At least one interval is kept, however short the axis. For 0 to 255 over 200 pixels with
  // spacing 30, 6 intervals fit, raw is 42.5 and magnitude 10; 10 and 20 are too small, so the
  // step is 50.
  const double intervals = std::max(1.0, std::floor(pixelLength / std::max(minSpacing, 1.0)));
  const double raw = range / intervals;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double factor : {1.0, 2.0, 5.0}) {
    // A little slack so that exact multiples like 0.2 are not lost to rounding.
    if (factor * magnitude >= raw * (1.0 - 1e-9)) {
      return factor * magnitude;
    }
  }
  return 10.0 * magnitude;
}

std::vector<double> TickValues(AxisSpan span, double step) {
  constexpr double kSlack = 1e-9;
  constexpr double kMaxTicks = 1000.0;  // a guard against absurd steps
  std::vector<double> ticks;
  if (!(step > 0.0) || !std::isfinite(span.min) || !std::isfinite(span.max)) {
    return ticks;
  }
  // The slack is a fraction of a step: 0.3 / 0.1 comes out just below 3, and floor alone would
  // lose the last tick.
  const double first = std::ceil(span.min / step - kSlack);
  const double last = std::floor(span.max / step + kSlack);
  if (last - first > kMaxTicks) {
    return ticks;
  }
  // Multiplying rather than summing keeps round values round.
  for (double k = first; k <= last; k += 1.0) {
    const double value = k * step;
    // Turns the negative zero that ceil yields for a quotient like -0.5 into plain 0.
    ticks.push_back(value == 0.0 ? 0.0 : value);
  }
  return ticks;
}

double LogarithmicHeight(double value) { return value > 0.0 ? std::log10(1.0 + value) : 0.0; }

ValueScale::ValueScale(std::span<const double> values, bool logarithmic) : logarithmic_(logarithmic) {
  if (!logarithmic) {
    span_ = AutomaticSpan(values);
    return;
  }
  const double top = values.empty() ? 0.0 : LogarithmicHeight(*std::max_element(values.begin(), values.end()));
  span_ = {0.0, top > 0.0 ? top : 1.0};
}

std::vector<double> PowerOfTenTicks(AxisSpan heights, double pixelLength, double minSpacing) {
  constexpr double kSlack = 1e-9;
  const double range = heights.max - heights.min;
  std::vector<double> ticks;
  if (!(range > 0.0) || !std::isfinite(range) || !(pixelLength > 0.0)) {
    return ticks;
  }
  // Heights 0 to 3 over 60 pixels give 20 pixels per height. With minSpacing 30, step 1 fails
  // because 1 and 10 lie about 15 pixels apart; step 2 passes with 1 and 100, about 34 apart.
  const double pixelsPerHeight = pixelLength / range;
  // Up to the largest power of ten a double holds; no span is taller.
  for (int step = 1; step <= 308; ++step) {
    ticks.clear();
    bool roomy = true;
    for (int exponent = 0; exponent <= 308; exponent += step) {
      const double value = std::pow(10.0, exponent);
      const double height = LogarithmicHeight(value);
      if (height < heights.min - kSlack) {
        continue;
      }
      if (height > heights.max + kSlack) {
        break;
      }
      if (!ticks.empty() && (height - LogarithmicHeight(ticks.back())) * pixelsPerHeight < minSpacing) {
        roomy = false;
        break;
      }
      ticks.push_back(value);
    }
    if (roomy) {
      return ticks;
    }
  }
  return ticks;
}

}  // namespace rgbhist::chart
