/*
 * Works out in pixels where the parts of a line chart go, without drawing them. BuildChartScene
 * settles the layout from the outside in: title, legend, vertical extent, left labels, then the
 * plot's left edge, depth and right edge. That order matters, since each step uses up room that
 * later ones read. The bottom labels and the line come last because they are mapped into the
 * finished plot box. NearestPoint goes the other way, from a pixel column back to a point, and
 * relies on the same X span as the line.
 */
#include "chart/ChartScene.h"

#include <algorithm>
#include <cmath>

#include "chart/AxisScale.h"
#include "chart/LineSeries.h"
#include "chart/NumberFormat.h"

namespace rgbhist::chart {

namespace {

// Spacing in pixels, chosen to suit a chart a couple of hundred pixels wide.
constexpr int kBevel = 1;
constexpr int kMargin = 3;    // inside the bevel, all round
constexpr int kTitleGap = 2;  // below the title
constexpr int kTick = kChartTickLength;
constexpr int kLabelGap = 2;      // between a tick and its label
constexpr int kLabelSpacing = 3;  // least room between two bottom labels
constexpr int kLegendGap = 6;     // between the plot and the legend
constexpr int kLegendShadow = kLegendShadowSize;
constexpr int kLegendPadding = 2;  // above and below the rows
constexpr int kLegendInset = 4;    // left and right of the rows
constexpr int kMarkWidth = 10;
constexpr int kMarkGap = 4;  // between a mark and its text

// Text sizes come in fractions of a pixel; rounding up keeps a text inside its box, so a width of
// 20.2 becomes 21.
int Ceil(double value) { return static_cast<int>(std::ceil(value)); }
int Round(double value) { return static_cast<int>(std::lround(value)); }

int TextWidth(const QFontMetricsF& metrics, const QString& text) { return Ceil(metrics.horizontalAdvance(text)); }

// contentRight and contentBottom are the last usable pixels, hence the + 1 where an edge is
// needed. Without a result, because no legend is wanted or not one row fits, the plot keeps the
// full width.
std::optional<LegendScene> BuildLegend(const ChartSceneInput& in, int contentRight, int contentBottom) {
  const TLineSeries& series = in.series;
  if (!LegendShown(static_cast<std::size_t>(series.Count()))) {
    return std::nullopt;
  }
  LegendScene legend;
  legend.rowHeight = Ceil(in.labelMetrics.height());
  const int top = LegendTop(in.size.height());
  // The shadow's rows come off the bottom limit. When not every point fits, the legend shows the
  // first ones.
  const int rows = LegendRowsThatFit(top, contentBottom + 1 - kLegendShadow, legend.rowHeight, kLegendPadding,
                                     static_cast<std::size_t>(series.Count()));
  if (rows == 0) {
    return std::nullopt;
  }
  std::vector<QString> texts;
  int textWidth = 0;
  // The texts come first, since the widest one decides the box's width and so its left edge.
  for (int i = 0; i < rows; ++i) {
    const auto at = static_cast<std::size_t>(i);
    texts.push_back(LegendRowText(series.YValues()[at], series.Labels()[at], in.locale));
    textWidth = std::max(textWidth, TextWidth(in.labelMetrics, texts.back()));
  }
  const int width = 2 * kLegendInset + kMarkWidth + kMarkGap + textWidth;
  // With contentRight at 195 and a width of 60 the box starts at 195 + 1 - 3 - 60 = 133 and covers
  // columns 133 to 192, which leaves 193 to 195 for the shadow.
  const int left = contentRight + 1 - kLegendShadow - width;
  legend.box = QRect(left, top, width, 2 * kLegendPadding + rows * legend.rowHeight);

  // A row 13 pixels high gets a mark of 6, set (13 - 6) / 2 = 3 pixels below the row's top.
  const int markHeight = std::max(2, legend.rowHeight / 2);
  for (int i = 0; i < rows; ++i) {
    const int rowTop = top + kLegendPadding + i * legend.rowHeight;
    legend.marks.emplace_back(left + kLegendInset, rowTop + (legend.rowHeight - markHeight) / 2, kMarkWidth,
                              markHeight);
    // marks, colors and rows are filled in step: entry i of each belongs to point i.
    legend.colors.push_back(series.PointColor(i));
    legend.rows.push_back({QRect(left + kLegendInset + kMarkWidth + kMarkGap, rowTop, textWidth, legend.rowHeight),
                           Qt::AlignLeft | Qt::AlignVCenter, texts[static_cast<std::size_t>(i)]});
  }
  return legend;
}

// Numbers at the multiples of a round step, for either axis.
struct ValueLabels {
  std::vector<double> values;
  std::vector<QString> texts;
  // In pixels, rounded up; 0 when there are no labels.
  int widest = 0;
};

// Appends to texts and only raises widest, so it expects labels that hold nothing but their
// values.
void WriteValueLabels(const ChartSceneInput& in, ValueLabels& labels) {
  for (const double value : labels.values) {
    labels.texts.push_back(FormatNumber(value, in.locale));
    labels.widest = std::max(labels.widest, TextWidth(in.labelMetrics, labels.texts.back()));
  }
}

ValueLabels BuildValueLabels(const ChartSceneInput& in, AxisSpan span, double pixelLength, double minSpacing) {
  ValueLabels labels;
  labels.values = TickValues(span, TickStep(span, pixelLength, minSpacing));
  WriteValueLabels(in, labels);
  return labels;
}

// The left axis's labels: round values, or on a logarithmic scale the powers
// of ten. The values stay counts; the scale gives their heights.
ValueLabels BuildLeftLabels(const ChartSceneInput& in, const ValueScale& scale, double pixelLength, double minSpacing) {
  if (!scale.Logarithmic()) {
    return BuildValueLabels(in, scale.Span(), pixelLength, minSpacing);
  }
  ValueLabels labels;
  labels.values = PowerOfTenTicks(scale.Span(), pixelLength, minSpacing);
  WriteValueLabels(in, labels);
  return labels;
}

// Needs the plot's left, right and bottom to be final. A tick is added only together with its
// label, so a point whose label is dropped gets no tick either.
void BuildBottomLabels(const ChartSceneInput& in, ChartScene& scene) {
  const TLineSeries& series = in.series;
  const PlotBox& plot = scene.plot;
  const AxisSpan span = AutomaticSpan(series.XValues());
  const AxisMap map(span, plot.left, plot.right);
  const int labelHeight = Ceil(in.labelMetrics.height());
  const int labelTop = plot.bottom + kTick + kLabelGap;
  // Tick and label share one rounded centre: a centre of 50 and a width of 15 give a box over
  // columns 43 to 57.
  const auto place = [&](double x, const QString& text, int width) {
    const int centre = Round(x);
    scene.bottomTicks.push_back(centre);
    scene.bottomLabels.push_back(
        {QRect(centre - width / 2, labelTop, width, labelHeight), Qt::AlignHCenter | Qt::AlignTop, text});
  };

  const auto count = static_cast<std::size_t>(series.Count());
  // front() on an empty list is undefined, so a series without points passes an empty text
  // instead.
  scene.bottomStyle = ResolveBottomLabelStyle(count, count > 0 ? series.Labels().front() : QString());
  if (scene.bottomStyle == AxisLabelStyle::Text) {
    // Rounded just as place rounds them, so that the overlap check sees the positions the labels
    // will really have.
    std::vector<double> centres(count);
    std::transform(series.XValues().begin(), series.XValues().end(), centres.begin(),
                   [&](double x) { return static_cast<double>(Round(map.ToPixel(x))); });
    const auto widthOf = [&](const QString& text) { return static_cast<double>(TextWidth(in.labelMetrics, text)); };
    for (const std::size_t i :
         PickNonOverlappingLabels(centres, series.Labels(), widthOf, kLabelSpacing, kBevel, in.size.width() - kBevel)) {
      place(centres[i], series.Labels()[i], TextWidth(in.labelMetrics, series.Labels()[i]));
    }
    return;
  }
  // Numbers: space them by the wider end of the span, then, should a value in
  // between come out wider (0.2 between 0 and 1), by that.
  int widest = std::max(TextWidth(in.labelMetrics, FormatNumber(span.min, in.locale)),
                        TextWidth(in.labelMetrics, FormatNumber(span.max, in.locale)));
  ValueLabels labels;
  // If 0 and 1 are 6 pixels wide, the first pass asks for a spacing of 12; should a 0.2 of 15
  // pixels turn up, the second asks for 21. New spacing can bring new texts, so the width is
  // checked again. Three passes bound the loop, and the last labels built are used even if they
  // are wider still.
  for (int attempt = 0; attempt < 3; ++attempt) {
    labels = BuildValueLabels(in, span, plot.Width(), widest + 2 * kLabelSpacing);
    if (labels.widest <= widest) {
      break;
    }
    widest = labels.widest;
  }
  for (std::size_t i = 0; i < labels.values.size(); ++i) {
    place(map.ToPixel(labels.values[i]), labels.texts[i], TextWidth(in.labelMetrics, labels.texts[i]));
  }
}

void BuildLine(const TLineSeries& series, const ValueScale& yScale, ChartScene& scene) {
  if (series.Count() < 2) {
    return;  // a line needs two points
  }
  const PlotBox& plot = scene.plot;
  const AxisMap xMap(AutomaticSpan(series.XValues()), plot.left, plot.right);
  // Bottom is given before top because pixel rows grow downwards while values grow upwards.
  const AxisMap yMap(yScale.Span(), plot.bottom, plot.top);
  QPolygonF points;
  points.reserve(series.Count());
  for (std::size_t i = 0; i < series.YValues().size(); ++i) {
    points.append(QPointF(xMap.ToPixel(series.XValues()[i]), yMap.ToPixel(yScale.Height(series.YValues()[i]))));
  }
  scene.line = BuildLineRuns(points, [&](int i) { return series.PointColor(i); });
}

}  // namespace

// The corners run round the outline, front bottom, front top, back top, back bottom, so that its
// sides do not cross.
QPolygon PlotBox::LeftWall() const {
  return QPolygon({QPoint(left, bottom), QPoint(left, top), QPoint(left + depth, top - depth),
                   QPoint(left + depth, bottom - depth)});
}

// With left 30, right 150, bottom 120 and depth 10 the corners are (30, 120), (150, 120), (160,
// 110) and (40, 110). The edge from (30, 120) to (40, 110) is shared with the left wall.
QPolygon PlotBox::Floor() const {
  return QPolygon({QPoint(left, bottom), QPoint(right, bottom), QPoint(right + depth, bottom - depth),
                   QPoint(left + depth, bottom - depth)});
}

ChartScene BuildChartScene(const ChartSceneInput& in) {
  ChartScene scene;
  scene.size = in.size;
  const int contentLeft = kBevel + kMargin;
  const int contentTop = kBevel + kMargin;
  // The last pixel inside the margin: a width of 200 gives 200 - 1 - 1 - 3 = 195.
  const int contentRight = in.size.width() - 1 - kBevel - kMargin;
  const int contentBottom = in.size.height() - 1 - kBevel - kMargin;

  int top = contentTop;
  if (!in.title.isEmpty()) {
    const int height = Ceil(in.titleMetrics.height());
    scene.title = ChartText{QRect(0, top, in.size.width(), height), Qt::AlignHCenter | Qt::AlignTop, in.title};
    top += height + kTitleGap;
  }

  scene.legend = BuildLegend(in, contentRight, contentBottom);
  const int right = scene.legend ? scene.legend->box.left() - kLegendGap : contentRight;

  // Vertical extent first: the left labels' width depends on their number.
  const int labelHeight = Ceil(in.labelMetrics.height());
  PlotBox& plot = scene.plot;
  // This clamp and the one on plot.top keep the top from passing the bottom, so on a very low
  // chart the plot's height shrinks to 0 but does not turn negative.
  plot.bottom = std::max(top, contentBottom - labelHeight - kTick - kLabelGap);
  // Room above for the back face (the depth cannot exceed this bound) and for
  // the upper half of the top label.
  plot.top = std::min(plot.bottom, top + std::max(ViewDepth(right - contentLeft), (labelHeight + 1) / 2));

  const ValueScale yScale(in.series.YValues(), in.logarithmic);
  const ValueLabels left = BuildLeftLabels(in, yScale, plot.bottom - plot.top, labelHeight + 2);
  // Label, gap and tick stand side by side left of the plot: a widest label of 20 puts it at 4 +
  // 20 + 2 + 3 = 29. The front face then stops depth pixels short of right, which is where the
  // back face ends, but stays at least 1 wide.
  plot.left = contentLeft + left.widest + kLabelGap + kTick;
  plot.depth = ViewDepth(right - plot.left);
  plot.right = std::max(plot.left + 1, right - plot.depth);

  const AxisMap yMap(yScale.Span(), plot.bottom, plot.top);
  for (std::size_t i = 0; i < left.values.size(); ++i) {
    // Labels hold counts, so they go through the scale's Height just as the line's points do;
    // otherwise ticks and line would disagree on a logarithmic axis.
    const int y = Round(yMap.ToPixel(yScale.Height(left.values[i])));
    scene.leftTicks.push_back(y);
    scene.leftLabels.push_back({QRect(contentLeft, y - labelHeight / 2, left.widest, labelHeight),
                                Qt::AlignRight | Qt::AlignVCenter, left.texts[i]});
  }
  BuildBottomLabels(in, scene);
  BuildLine(in.series, yScale, scene);
  return scene;
}

int NearestPoint(const TLineSeries& series, const PlotBox& plot, double x) {
  const std::span<const double> xs = series.XValues();
  if (xs.empty()) {
    return -1;
  }
  // The X values ascend, so their ends span them.
  const double ends[] = {xs.front(), xs.back()};
  const AxisSpan span = AutomaticSpan(ends);
  // Undoes the mapping from X value to pixel. The lower bound of 1 avoids dividing by zero on a
  // plot without width.
  const double value = span.min + (x - plot.left) * (span.max - span.min) / std::max(1, plot.Width());
  const auto after = std::lower_bound(xs.begin(), xs.end(), value);
  if (after == xs.begin()) {
    return 0;
  }
  // after is the first point at or past value. On a tie the left point wins: with points at 0, 10
  // and 20 and a value of 15, both neighbours are 5 away and the result is 1. The end is tested
  // first because it must not be dereferenced.
  if (after == xs.end() || value - *(after - 1) <= *after - value) {
    return static_cast<int>(after - xs.begin()) - 1;
  }
  return static_cast<int>(after - xs.begin());
}

}  // namespace rgbhist::chart
