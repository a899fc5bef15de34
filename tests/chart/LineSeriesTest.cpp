#include <gtest/gtest.h>

#include <QString>

#include <ostream>

#include "base/Exception.h"
#include "chart/LineSeries.h"
#include "support/LimitedMemory.h"

namespace rgbhist::chart {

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

// How many allocations the series' memory grants before it runs out, and the
// points the series then holds. The four lists grow together to 16, 32, 64,
// 128 and 256 points, one allocation each.
struct MemoryLimit {
  std::size_t granted;
  std::size_t points;
};

void PrintTo(const MemoryLimit& limit, std::ostream* out) {
  *out << limit.granted << "-granted-" << limit.points << "-points";
}

class LineSeriesOutOfMemory : public ::testing::TestWithParam<MemoryLimit> {};

TEST_P(LineSeriesOutOfMemory, AFailedAddThrowsAndKeepsTheEarlierPoints) {
  const auto [granted, points] = GetParam();
  LimitedMemory memory(granted);
  TLineSeries series(&memory);
  std::size_t added = 0;
  try {
    for (; added < 300; ++added) {
      series.AddY(static_cast<double>(added), QString::number(added), Qt::blue);
    }
    FAIL() << "no add failed";
  } catch (const base::EOutOfMemory& failure) {
    EXPECT_STREQ(failure.what(), "Out of memory");
  }
  EXPECT_EQ(added, points);
  ExpectConsistent(series, points);

  // With memory back, the series carries on where it stopped.
  memory.Lift();
  EXPECT_EQ(series.AddY(7, QStringLiteral("x"), Qt::blue), static_cast<int>(points));
  EXPECT_EQ(series.XValues().back(), static_cast<double>(points));
  ExpectConsistent(series, points + 1);
}

// Memory that runs out at the first, a middle or the last list of a growth
// step, at the first step, the second, and later ones.
INSTANTIATE_TEST_SUITE_P(Limits, LineSeriesOutOfMemory,
                         ::testing::Values(MemoryLimit{0, 0}, MemoryLimit{1, 0}, MemoryLimit{3, 0}, MemoryLimit{4, 16},
                                           MemoryLimit{6, 16}, MemoryLimit{19, 128}, MemoryLimit{20, 256}));

TEST(LineSeries, ClearRemovesEveryPointGivesTheMemoryBackAndStartsAgainAtZero) {
  LimitedMemory memory(100);
  TLineSeries series(&memory);
  int changes = 0;
  series.SetOnChange([&changes] { ++changes; });
  AddRun(series, 0, Qt::blue);
  AddRun(series, 1, Qt::blue);
  EXPECT_EQ(changes, 512);

  series.Clear();
  EXPECT_EQ(changes, 513);
  ExpectConsistent(series, 0);
  EXPECT_EQ(memory.BytesInUse(), 0u);

  AddRun(series, 0, Qt::red);  // checks the indices 0..255 again
  ExpectConsistent(series, 256);
  EXPECT_EQ(series.XValues().front(), 0.0);
  EXPECT_EQ(series.XValues().back(), 255.0);
  EXPECT_EQ(series.Colors().front(), QColor(Qt::red));
}

}  // namespace

}  // namespace rgbhist::chart
