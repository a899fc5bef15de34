#include <gtest/gtest.h>

#include <QString>

#include "base/Exception.h"
#include "chart/LineSeries.h"

namespace {

// One histogram run: 256 points labelled with their byte value.
void AddRun(TLineSeries& series, int run, QColor color) {
  for (int i = 0; i < 256; ++i) {
    QString label = QString::number(i);
    const int index = series.AddY(run * 1000.0 + i, label, color);
    ASSERT_EQ(index, run * 256 + i);
    label = QStringLiteral("changed");  // the series keeps its own copy
  }
}

void ExpectConsistent(const TLineSeries& series, std::size_t count) {
  EXPECT_EQ(series.Count(), static_cast<int>(count));
  EXPECT_EQ(series.XValues().size(), count);
  EXPECT_EQ(series.YValues().size(), count);
  EXPECT_EQ(series.Labels().size(), count);
  EXPECT_EQ(series.Colors().size(), count);
}

TEST(LineSeries, TwoRunsAppendXValuesAcrossRunsAndRepeatTheLabels) {
  TLineSeries series;
  AddRun(series, 0, QColor(0, 0, 255));
  AddRun(series, 1, QColor(255, 0, 0));

  ExpectConsistent(series, 512);
  for (int i = 0; i < 512; ++i) {
    const auto at = static_cast<std::size_t>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(series.XValues()[at], static_cast<double>(i));
    EXPECT_EQ(series.YValues()[at], (i / 256) * 1000.0 + i % 256);
    EXPECT_EQ(series.Labels()[at], QString::number(i % 256));
    EXPECT_EQ(series.Colors()[at], i < 256 ? QColor(0, 0, 255) : QColor(255, 0, 0));
  }
}

TEST(LineSeries, APointWithoutColourIsDrawnInTheSeriesColour) {
  TLineSeries series;
  series.SetSeriesColor(QColor(0, 128, 0));
  series.AddY(1, QStringLiteral("a"));
  series.AddY(2, QStringLiteral("b"), QColor(1, 2, 3));
  EXPECT_EQ(series.PointColor(0), QColor(0, 128, 0));
  EXPECT_EQ(series.PointColor(1), QColor(1, 2, 3));
}

class LineSeriesOutOfMemory : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LineSeriesOutOfMemory, AFailedAddThrowsAndKeepsTheEarlierPoints) {
  const std::size_t limit = GetParam();
  TLineSeries series;
  series.SetPointLimitForTesting(limit);
  std::size_t added = 0;
  try {
    for (; added < 300; ++added) {
      series.AddY(static_cast<double>(added), QString::number(added), Qt::blue);
    }
    FAIL() << "no add failed";
  } catch (const EOutOfMemory& failure) {
    EXPECT_STREQ(failure.what(), "Out of memory");
  }
  EXPECT_EQ(added, limit);
  ExpectConsistent(series, limit);

  // With memory back, the series carries on where it stopped.
  series.SetPointLimitForTesting(std::nullopt);
  EXPECT_EQ(series.AddY(7, QStringLiteral("x"), Qt::blue), static_cast<int>(limit));
  EXPECT_EQ(series.XValues().back(), static_cast<double>(limit));
  ExpectConsistent(series, limit + 1);
}

// Limits at, just past and between the lists' growth steps.
INSTANTIATE_TEST_SUITE_P(Limits, LineSeriesOutOfMemory, ::testing::Values(0, 1, 16, 17, 100, 256));

}  // namespace
