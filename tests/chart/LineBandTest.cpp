/*
 * Checks the geometry that turns a list of points into a drawn line and the slanted band behind
 * it. BuildLineRuns splits the line by colour, DecimateToColumns thins it before drawing, and
 * BandQuads sweeps its segments up and to the right. The run and band cases compare exact points
 * or probe chosen spots, while the thinning case paints the full and the thinned line and compares
 * the two images.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/LineBand.h"

namespace rgbhist::chart {

namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

TEST(LineBand, EachSegmentTakesTheColourOfThePointItLeadsTo) {
  const QPolygonF points{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
  // Point 0 leads nowhere, so its colour never shows.
  const std::vector<QColor> colors{kBlue, kRed, kRed, kBlue, kBlue};
  // The callback receives a point's index. Four segments end at points 1 to 4, coloured red, red,
  // blue, blue, which gives two runs. Both hold the joint {2, 2}; without it the line would show a
  // gap where the colour changes.
  const auto runs = BuildLineRuns(points, [&](int i) { return colors[static_cast<std::size_t>(i)]; });
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, kRed);
  EXPECT_EQ(runs[0].points, (QPolygonF{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_EQ(runs[1].color, kBlue);
  EXPECT_EQ(runs[1].points, (QPolygonF{{2, 2}, {3, 3}, {4, 4}}));
}

TEST(LineBand, FewerThanTwoPointsMakeNoLine) {
  const auto colorOf = [](int) { return kRed; };
  EXPECT_TRUE(BuildLineRuns(QPolygonF{}, colorOf).empty());
  EXPECT_TRUE(BuildLineRuns(QPolygonF{{3, 4}}, colorOf).empty());
}

// A jagged line of many points in few columns, like a long histogram.
QPolygonF Crowded(int count, double width) {
  QPolygonF points;
  // A fixed start and unsigned arithmetic, which wraps, give the same line on every run.
  std::uint32_t state = 12345;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    // With width 130, x runs from 2 to 132 and y from 2.3 to 92.2, inside the 140 by 100 image of
    // Rasterise. The division needs a count of at least two.
    points.append(QPointF(2.0 + width * i / (count - 1), 2.3 + (state >> 8) % 900 / 10.0));
  }
  return points;
}

QImage Rasterise(const QPolygonF& line) {
  QImage image(140, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
  painter.setPen(QPen(Qt::black, 0));
  painter.drawPolyline(line);
  return image;
}

int CountPixels(const QImage& image, QColor color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      count += image.pixel(x, y) == color.rgb() ? 1 : 0;
    }
  }
  return count;
}

// Walks the size of a, so b must be at least as large.
int CountDifferences(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
  }
  return count;
}

TEST(LineBand, DecimatingToColumnsKeepsTheDrawnPixels) {
  const QPolygonF line = Crowded(25600, 130);
  const QPolygonF thinned = DecimateToColumns(line);
  // About 197 points fall into each pixel column; the limit allows four for each of 132 columns,
  // 528 in all.
  EXPECT_LE(thinned.size(), 4 * 132);
  EXPECT_EQ(thinned.first(), line.first());
  EXPECT_EQ(thinned.last(), line.last());
  // Equal but for the odd pixel where the rasteriser rounds a tiny segment
  // of the full line differently.
  const QImage full = Rasterise(line);
  // Guards the comparison below, which two blank images would pass too.
  EXPECT_GT(CountPixels(full, Qt::black), 2000);
  EXPECT_LE(CountDifferences(Rasterise(thinned), full), 3);
}

TEST(LineBand, DecimatingLeavesASparseLineAlone) {
  const QPolygonF line{{0, 5}, {3, 1}, {6, 9}, {9, 9}};
  EXPECT_EQ(DecimateToColumns(line), line);
}

bool Covered(const std::vector<QPolygonF>& quads, QPointF point) {
  // Each quad is asked on its own, so overlapping quads cannot cancel out under the odd-even rule.
  return std::any_of(quads.begin(), quads.end(),
                     [&](const QPolygonF& quad) { return quad.containsPoint(point, Qt::OddEvenFill); });
}

TEST(LineBand, TheBandCoversEverySegmentSweptUpRight) {
  // A peak and a valley: the segments turn both ways.
  const QPolygonF line{{0, 50}, {10, 10}, {20, 50}, {30, 90}};
  const int depth = 6;
  const std::vector<QPolygonF> quads = BandQuads(line, depth);
  ASSERT_EQ(quads.size(), 3u);
  for (qsizetype i = 1; i < line.size(); ++i) {
    // The segment's midpoint moved by half the shift is the centre of its quad: for the first
    // segment (5, 30) becomes (8, 27). Up is negative y.
    const QPointF middle = (line[i - 1] + line[i]) / 2 + QPointF(depth / 2.0, -depth / 2.0);
    EXPECT_TRUE(Covered(quads, middle)) << "segment " << i;
  }
  EXPECT_TRUE(Covered(quads, QPointF(15, 6)));  // just behind the peak
  EXPECT_FALSE(Covered(quads, QPointF(10, 40)));
  EXPECT_FALSE(Covered(quads, QPointF(4, 30)));  // in front of the first segment
  EXPECT_TRUE(BandQuads(line, 0).empty());
  // This segment runs parallel to the shift (6, -6), so its quad would have no area.
  EXPECT_TRUE(BandQuads(QPolygonF{{0, 10}, {5, 5}}, depth).empty());  // along the shift
}

}  // namespace

}  // namespace rgbhist::chart
