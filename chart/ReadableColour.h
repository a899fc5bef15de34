#pragma once

#include <QColor>
#include <QPalette>

namespace rgbhist::chart {

// The contrast ratio of two colours as WCAG defines it, 1 to 21.
double ContrastRatio(QColor a, QColor b);

// A palette whose text is lighter than its button face: a dark theme.
bool IsDarkPalette(const QPalette& palette);

// The designed colour itself where it reads on `background` with at least
// `ratio`, else the least tint of it towards white (same hue) that does.
QColor TintForContrast(QColor designed, QColor background, double ratio);

// What the charts draw a designed title or line colour in: exactly the
// designed colour under a light palette; under a dark one a tint that reads
// at 4.5:1 on the chart's face.
QColor ChartInkColour(QColor designed, const QPalette& palette);

}  // namespace rgbhist::chart
