#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class QLocale;

namespace rgbhist::chart {

// The small rules that decide where the parts of a chart go, kept free of any
// painting so they can be checked on their own.

// What the labels of an axis show: the points' own labels or numbers.
enum class AxisLabelStyle { Value, Text };

// The bottom axis shows the points' labels while there are points and the
// first of them is labelled; otherwise it shows numbers.
AxisLabelStyle ResolveBottomLabelStyle(std::size_t pointCount, const QString& firstLabel);

// The legend lists the points, so an empty series has none.
bool LegendShown(std::size_t pointCount);

// Depth of the 3D view: 15 thousandths of the plot width, to the nearest pixel.
int ViewDepth(int plotWidth);

// Where the legend's box starts: a tenth of the chart's height down.
int LegendTop(int chartHeight);

// How many legend rows of rowHeight fit between top and bottom, with padding
// inside the box above and below the rows; never more than there are points.
int LegendRowsThatFit(int top, int bottom, int rowHeight, int padding, std::size_t pointCount);

// The labels written along an axis, left to right. centres are the labels'
// pixel positions in ascending order; a label is left out when it would start
// less than gap pixels after the end of the label written before it, when it
// would stick out of [minLeft, maxRight], or when it is empty. widthOf is
// asked once per distinct text, and the points hidden under a written label
// are skipped without being looked at.
std::vector<std::size_t> PickNonOverlappingLabels(std::span<const double> centres, std::span<const QString> texts,
                                                  const std::function<double(const QString&)>& widthOf, double gap,
                                                  double minLeft, double maxRight);

// One legend row's text: the value in the number format, a blank, the label.
QString LegendRowText(double value, const QString& label, const QLocale& locale);

}  // namespace rgbhist::chart
