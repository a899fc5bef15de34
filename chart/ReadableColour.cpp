/*
 * Lightens a designed colour only as far as a dark background demands. Candidate tints are turned
 * into luminance and compared with the background while a bisection narrows the share of white.
 */
#include "chart/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace rgbhist::chart {

namespace {

constexpr double kReadableRatio = 4.5;

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(QColor colour) {
  return 0.2126 * Linear(colour.redF()) + 0.7152 * Linear(colour.greenF()) + 0.0722 * Linear(colour.blueF());
}

// At a share of 0.5 a channel of 0 becomes 127.5, rounded to 128, while 255 stays at 255. The
// result is opaque, whatever the alpha of `colour`.
QColor Mixed(QColor colour, double towardsWhite) {
  const auto mix = [towardsWhite](int channel) {
    return static_cast<int>(std::lround(channel + (255 - channel) * towardsWhite));
  };
  return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

}  // namespace

double ContrastRatio(QColor a, QColor b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::ButtonText).lightness() > palette.color(QPalette::Button).lightness();
}

QColor TintForContrast(QColor designed, QColor background, double ratio) {
  if (ContrastRatio(designed, background) >= ratio) return designed;
  // The contrast grows with the share of white; find the least share that
  // is enough, to a 1/256 step.
  double low = 0;
  double high = 1;
  for (int step = 0; step < 8; ++step) {
    const double middle = (low + high) / 2;
    (ContrastRatio(Mixed(designed, middle), background) >= ratio ? high : low) = middle;
  }
  // `low` is 0 or a share that fell short; `high` is a share that met the ratio, or still 1. White
  // itself comes back when no share tried was enough.
  return Mixed(designed, high);
}

QColor ChartInkColour(QColor designed, const QPalette& palette) {
  if (!IsDarkPalette(palette)) return designed;
  return TintForContrast(designed, palette.color(QPalette::Button), kReadableRatio);
}

}  // namespace rgbhist::chart
