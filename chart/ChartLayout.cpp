/*
 * Works out label styles, legend rows, view depth and label choice from plain numbers and texts,
 * keeping no state between calls. The longest part, PickNonOverlappingLabels, goes left to right,
 * remembers where free space begins and jumps there by binary search.
 */
#include "chart/ChartLayout.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

#include "chart/NumberFormat.h"

namespace rgbhist::chart {

AxisLabelStyle ResolveBottomLabelStyle(std::size_t pointCount, const QString& firstLabel) {
  return pointCount > 0 && !firstLabel.isEmpty() ? AxisLabelStyle::Text : AxisLabelStyle::Value;
}

bool LegendShown(std::size_t pointCount) { return pointCount > 0; }

int ViewDepth(int plotWidth) {
  // Integer arithmetic: 0.015 * width in doubles would round 1.5 down to 1.
  return plotWidth <= 0 ? 0 : (plotWidth * 15 + 500) / 1000;
}

// Adding 5 rounds to the nearest pixel: 124 gives 12, 125 gives 13.
int LegendTop(int chartHeight) { return (chartHeight + 5) / 10; }

int LegendRowsThatFit(int top, int bottom, int rowHeight, int padding, std::size_t pointCount) {
  if (rowHeight <= 0) {
    return 0;
  }
  // The lower limit of 0 matters for the cast below, where a negative count would become a huge
  // unsigned one. From 12 to 110 with padding 3, 92 pixels hold 7 rows of 13.
  const int room = std::max(0, bottom - top - 2 * padding) / rowHeight;
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(room), pointCount));
}

std::vector<std::size_t> PickNonOverlappingLabels(std::span<const double> centres, std::span<const QString> texts,
                                                  const std::function<double(const QString&)>& widthOf, double gap,
                                                  double minLeft, double maxRight) {
  std::vector<std::size_t> written;
  QHash<QString, double> widths;  // labels repeat: "0".."255" once per run
  const auto measure = [&](const QString& text) {
    auto found = widths.constFind(text);
    if (found == widths.constEnd()) {
      found = widths.insert(text, widthOf(text));
    }
    return *found;
  };

  const std::size_t count = std::min(centres.size(), texts.size());
  const auto end = centres.begin() + static_cast<std::ptrdiff_t>(count);
  // A label centred before `from` also starts before it, so the search for the
  // next label can jump straight past those points.
  const auto firstFrom = [&](std::size_t start, double from) {
    // The binary search relies on ascending centres; unsorted ones could make it skip labels that
    // fit.
    return static_cast<std::size_t>(std::lower_bound(centres.begin() + static_cast<std::ptrdiff_t>(start), end, from) -
                                    centres.begin());
  };

  double freeFrom = minLeft;  // where the next label may start
  for (std::size_t i = firstFrom(0, freeFrom); i < count && centres[i] <= maxRight;) {
    const QString& text = texts[i];
    if (!text.isEmpty()) {
      const double half = measure(text) / 2.0;
      if (centres[i] - half >= freeFrom && centres[i] + half <= maxRight) {
        written.push_back(i);
        // A label 20 wide centred at 50 ends at 60; with gap 4 the next may start at 64. One
        // equally wide at 70 would start at 60 and is left out, while one at 74 fits.
        freeFrom = centres[i] + half + gap;
        i = firstFrom(i + 1, freeFrom);
        continue;
      }
    }
    // A label that is empty or does not fit reserves no space, so the next point is tried against
    // the same freeFrom.
    ++i;
  }
  return written;
}

QString LegendRowText(double value, const QString& label, const QLocale& locale) {
  return FormatNumber(value, locale) + QLatin1Char(' ') + label;
}

}  // namespace rgbhist::chart
