#pragma once

#include <QLocale>
#include <QString>

namespace rgbhist::chart {

// Formats a number as "#,##0.###": thousands grouped with the locale's group
// separator, rounded to at most three decimals, and no decimal part at all for
// whole numbers. The axes and the legend share it.
QString FormatNumber(double value, const QLocale& locale = QLocale());

}  // namespace rgbhist::chart
