#include <gtest/gtest.h>

#include <vector>

#include "chart/AxisScale.h"

namespace rgbhist::chart {

namespace {

TEST(AxisScale, AutomaticSpanRunsFromTheSmallestToTheLargestValue) {
  EXPECT_EQ(AutomaticSpan(std::vector<double>{3, -2, 7, 5}), (AxisSpan{-2, 7}));
  EXPECT_EQ(AutomaticSpan(std::vector<double>{0, 1234}), (AxisSpan{0, 1234}));
  // Without width the span is widened so the axis still has a scale.
  EXPECT_EQ(AutomaticSpan(std::vector<double>{}), (AxisSpan{0, 1}));
  EXPECT_EQ(AutomaticSpan(std::vector<double>{0, 0, 0}), (AxisSpan{0, 1}));
  EXPECT_EQ(AutomaticSpan(std::vector<double>{42}), (AxisSpan{42, 43}));
}

TEST(AxisScale, MapsTheSpanOntoThePixelInterval) {
  const AxisMap vertical(AxisSpan{0, 100}, 90, 10);  // values grow upwards
  EXPECT_DOUBLE_EQ(vertical.ToPixel(0), 90);
  EXPECT_DOUBLE_EQ(vertical.ToPixel(100), 10);
  EXPECT_DOUBLE_EQ(vertical.ToPixel(25), 70);
}

TEST(AxisScale, TickStepIsTheSmallestRoundStepThatLeavesEnoughRoom) {
  struct Case {
    AxisSpan span;
    double pixels, spacing, step;
  };
  const std::vector<Case> cases = {
      {{0, 100}, 100, 20, 20},    // five intervals of 20
      {{0, 100}, 100, 30, 50},    // three intervals: 33.3 rounds to 50
      {{0, 1}, 80, 15, 0.2},      // five intervals of 0.2
      {{0, 5000}, 70, 15, 2000},  // four intervals: 1250 rounds to 2000
      {{0, 255}, 120, 25, 100},   // four intervals: 63.75 rounds to 100
      {{0, 100}, 10, 20, 100},    // no room: one interval
      {{5, 5}, 100, 20, 1},       // no width
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TickStep(c.span, c.pixels, c.spacing), c.step)
        << c.span.min << ".." << c.span.max << " over " << c.pixels;
  }
}

TEST(AxisScale, TickValuesAreTheMultiplesOfTheStepInsideTheSpan) {
  EXPECT_EQ(TickValues({0, 5000}, 2000), (std::vector<double>{0, 2000, 4000}));
  EXPECT_EQ(TickValues({-3, 7}, 5), (std::vector<double>{0, 5}));
  const std::vector<double> fifths = TickValues({0, 1}, 0.2);
  ASSERT_EQ(fifths.size(), 6u);  // both ends included despite rounding
  for (std::size_t k = 0; k < fifths.size(); ++k) {
    EXPECT_NEAR(fifths[k], 0.2 * static_cast<double>(k), 1e-12);
  }
  EXPECT_TRUE(TickValues({0, 1}, 0).empty());
}

TEST(AxisScale, LogarithmicHeightsPutZeroOnTheFloorAndOneDecadePerPowerOfTen) {
  struct Case {
    double value, height;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {9, 1}, {999'999, 6}, {99, 2}, {-5, 0}}) {
    EXPECT_DOUBLE_EQ(LogarithmicHeight(c.value), c.height) << c.value;
  }
}

TEST(AxisScale, ALogarithmicScaleSpansFromZeroToTheLargestValuesHeight) {
  struct Case {
    std::vector<double> values;
    bool logarithmic;
    AxisSpan span;
  };
  const std::vector<Case> cases = {
      {{0, 9, 999'999}, true, {0, 6}},
      {{99, 999}, true, {0, 3}},  // the floor stays 0 though no value is
      {{0, 0}, true, {0, 1}},     // no height: widened like an automatic span
      {{}, true, {0, 1}},
      {{99, 999}, false, {99, 999}},
  };
  for (const Case& c : cases) {
    const ValueScale scale(c.values, c.logarithmic);
    EXPECT_EQ(scale.Span(), c.span) << c.values.size() << " values, logarithmic " << c.logarithmic;
    if (!c.values.empty()) {
      EXPECT_DOUBLE_EQ(scale.Height(c.values.back()),
                       c.logarithmic ? LogarithmicHeight(c.values.back()) : c.values.back());
    }
  }
}

TEST(AxisScale, PowerOfTenTicksSkipDecadesOnlyWhenTheyWouldCrowd) {
  struct Case {
    AxisSpan heights;
    double pixels, spacing;
    std::vector<double> ticks;
  };
  const std::vector<Case> cases = {
      // 1,000,000 lies at log10(1,000,001), just inside seven decades.
      {{0, 7}, 175, 15, {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000}},  // 25 pixels a decade
      {{0, 7}, 70, 15, {1, 100, 10'000, 1'000'000}},                       // 10 a decade: every second
      {{0, 7}, 20, 15, {1, 1'000'000}},                                    // room for only the ends
      {{0, 6}, 175, 15, {1, 10, 100, 1'000, 10'000, 100'000}},             // 999,999 at the top
      {{0, 1}, 100, 15, {1}},                                              // 1 at log10(2), 10 above the span
      {{0, 0.2}, 100, 15, {}},                                             // below 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PowerOfTenTicks(c.heights, c.pixels, c.spacing), c.ticks)
        << c.heights.max << " decades over " << c.pixels;
  }
}

}  // namespace

}  // namespace rgbhist::chart
