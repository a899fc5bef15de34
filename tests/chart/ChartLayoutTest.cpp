/*
 * Checks the small layout decisions of the chart one function at a time, with numbers passed in
 * directly, so no widget or font is needed. Tables of cases pin the rounding and the limits at
 * zero, negative and cramped sizes. Label picking receives its text measurement as a function,
 * which lets the tests supply a fixed width per character and count the calls. The last test
 * compares the picker with a plain walk over a large crowded input, so both must agree label for
 * label.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <vector>

#include "chart/ChartLayout.h"

namespace rgbhist::chart {

namespace {

// Text needs both conditions: 256 points with an empty first label still give numbers, and so does
// a label with no points.
TEST(ChartLayout, BottomAxisShowsTextOnlyWithPointsAndAFirstLabel) {
  EXPECT_EQ(ResolveBottomLabelStyle(0, QString()), AxisLabelStyle::Value);
  EXPECT_EQ(ResolveBottomLabelStyle(0, QStringLiteral("0")), AxisLabelStyle::Value);
  EXPECT_EQ(ResolveBottomLabelStyle(256, QStringLiteral("0")), AxisLabelStyle::Text);
  EXPECT_EQ(ResolveBottomLabelStyle(1, QStringLiteral("x")), AxisLabelStyle::Text);
  EXPECT_EQ(ResolveBottomLabelStyle(256, QString()), AxisLabelStyle::Value);
}

TEST(ChartLayout, LegendOnlyWithPoints) {
  EXPECT_FALSE(LegendShown(0));
  EXPECT_TRUE(LegendShown(1));
  EXPECT_TRUE(LegendShown(25600));
}

TEST(ChartLayout, ViewDepthIsFifteenThousandthsOfThePlotWidthRounded) {
  const std::vector<std::pair<int, int>> cases = {{0, 0},   {-5, 0},  {33, 0},  {34, 1},   {100, 2},
                                                  {166, 2}, {167, 3}, {200, 3}, {1000, 15}};
  for (const auto& [width, depth] : cases) {
    EXPECT_EQ(ViewDepth(width), depth) << "width " << width;
  }
}

TEST(ChartLayout, LegendStartsATenthOfTheHeightDown) {
  EXPECT_EQ(LegendTop(121), 12);
  EXPECT_EQ(LegendTop(113), 11);
  EXPECT_EQ(LegendTop(125), 13);  // 12.5 rounds up
}

TEST(ChartLayout, LegendRowsThatFitAreBoundedByRoomAndPoints) {
  struct Case {
    int top, bottom, rowHeight, padding;
    std::size_t points;
    int rows;
  };
  // Padding comes off the room twice, above and below the rows. From 12 to 28 that leaves 16 - 4 =
  // 12, less than one row of 13.
  const std::vector<Case> cases = {
      {12, 114, 13, 2, 256, 7},    // (102 - 4) / 13
      {12, 114, 13, 2, 25600, 7},  // many points, same room
      {12, 114, 13, 2, 3, 3},      // fewer points than room
      {12, 114, 13, 2, 0, 0},      // no points
      {12, 28, 13, 2, 10, 0},      // room for padding only
      {12, 10, 13, 2, 10, 0},      // bottom above top
      {0, 100, 0, 2, 10, 0},       // no row height
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LegendRowsThatFit(c.top, c.bottom, c.rowHeight, c.padding, c.points), c.rows)
        << c.top << ".." << c.bottom << " rows of " << c.rowHeight << ", " << c.points << " points";
  }
}

std::vector<QString> Texts(std::initializer_list<const char*> texts) {
  std::vector<QString> out;
  for (const char* text : texts) {
    out.push_back(QString::fromLatin1(text));
  }
  return out;
}

// Four pixels per character keep the expectations easy to follow.
double CharWidths(const QString& text) { return 4.0 * static_cast<double>(text.size()); }

TEST(ChartLayout, LabelsOverlappingTheLastWrittenOneAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<double> centres;
    std::vector<QString> texts;
    double gap, minLeft, maxRight;
    std::vector<std::size_t> written;
  };
  // A label covers its centre plus or minus half its width. In "every other" the first one spans 6
  // to 14, so with a gap of 2 the next may start at 16: the one at 15 starts at 11 and is dropped,
  // the one at 20 starts at exactly 16 and stays. An empty text is never written.
  const std::vector<Case> cases = {
      {"all fit", {10, 20, 30}, Texts({"aa", "bb", "cc"}), 1, 0, 100, {0, 1, 2}},
      {"every other", {10, 15, 20, 25, 30}, Texts({"aa", "bb", "cc", "dd", "ee"}), 2, 0, 100, {0, 2, 4}},
      // The narrow label after a skipped wide one is compared with the last
      // label written, not with the skipped one.
      {"wide skipped", {10, 16, 19}, Texts({"aa", "wwwwww", "c"}), 1, 0, 100, {0, 2}},
      {"sticks out left", {1, 10, 20}, Texts({"aa", "bb", "cc"}), 1, 0, 100, {1, 2}},
      {"sticks out right", {10, 20, 99}, Texts({"aa", "bb", "cc"}), 1, 0, 100, {0, 1}},
      {"empty labels", {10, 20, 30}, Texts({"", "bb", ""}), 1, 0, 100, {1}},
      {"touching allowed", {10, 14}, Texts({"a", "a"}), 0, 0, 100, {0, 1}},
      {"no labels", {}, {}, 1, 0, 100, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickNonOverlappingLabels(c.centres, c.texts, CharWidths, c.gap, c.minLeft, c.maxRight), c.written)
        << c.what;
  }
}

// The plain rule, one label after another, for comparison.
std::vector<std::size_t> PickByWalkingEveryLabel(const std::vector<double>& centres, const std::vector<QString>& texts,
                                                 double gap, double maxRight) {
  std::vector<std::size_t> written;
  // Starting at 0 also serves as the left limit, matching the minLeft of 0 in the call this is
  // compared with.
  double freeFrom = 0;
  for (std::size_t i = 0; i < centres.size(); ++i) {
    const double half = CharWidths(texts[i]) / 2;
    if (centres[i] - half >= freeFrom && centres[i] + half <= maxRight) {
      written.push_back(i);
      freeFrom = centres[i] + half + gap;
    }
  }
  return written;
}

TEST(ChartLayout, ManyCrowdedLabelsAreMeasuredOncePerTextAndPickedLikeOneByOne) {
  // A hundred runs of "0".."255" squeezed into 130 pixels.
  std::vector<double> centres;
  std::vector<QString> texts;
  for (int i = 0; i < 25600; ++i) {
    // Rounding puts about 195 labels on each pixel, so many neighbours share the same centre.
    centres.push_back(std::round(30.0 + 130.0 * i / 25599.0));
    texts.push_back(QString::number(i % 256));
  }
  int measured = 0;
  const auto counting = [&](const QString& text) {
    ++measured;
    return CharWidths(text);
  };
  const auto written = PickNonOverlappingLabels(centres, texts, counting, 3, 0, 217);
  EXPECT_EQ(written, PickByWalkingEveryLabel(centres, texts, 3, 217));
  // Without this, two empty results would also count as equal.
  EXPECT_GT(written.size(), 5u);
  // Only 256 different texts occur, so a width may be measured once per text but not once per
  // label.
  EXPECT_LE(measured, 256);
}

}  // namespace

}  // namespace rgbhist::chart
