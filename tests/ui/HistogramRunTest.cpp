#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "app/Application.h"
#include "chart/LineSeries.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "support/LimitedMemory.h"
#include "ui/Image.h"
#include "ui/Unit1.h"

namespace {

// A 24-bit bitmap of two pixels: (blue 10, green 20, red 30) and (10, 40, 250).
std::unique_ptr<TBitmap> TwoPixels() {
  DibImage image;
  image.layout.width = 2;
  image.layout.height = 1;
  image.layout.bitCount = 24;
  image.layout.stride = 8;
  image.pixels = {10, 20, 30, 10, 40, 250, 0xEE, 0xEE};
  return std::make_unique<TBitmap>(std::move(image));
}

class HistogramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  std::unique_ptr<TForm1> form;
};

TEST_F(HistogramRun, AppendsBlueGreenRedWithByteLabelsAndSeriesColours) {
  form->Image1->Picture().SetGraphic(TwoPixels());
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  QTest::mouseClick(form->Button2, Qt::LeftButton);

  struct Expected {
    TLineSeries* series;
    std::vector<int> ones;  // byte values counted once; 10 in blue twice
    QColor colour;
  };
  const std::vector<Expected> expected{{form->Series3, {}, QColor(0, 0, 255)},
                                       {form->Series2, {20, 40}, QColor(0, 128, 0)},
                                       {form->Series1, {30, 250}, QColor(255, 0, 0)}};
  for (const auto& [series, ones, colour] : expected) {
    ASSERT_EQ(series->Count(), 512);
    for (int i = 0; i < 512; ++i) {
      const int value = i % 256;
      double count = std::find(ones.begin(), ones.end(), value) != ones.end() ? 1 : 0;
      if (series == form->Series3 && value == 10) count = 2;
      EXPECT_EQ(series->XValues()[static_cast<std::size_t>(i)], i);
      EXPECT_EQ(series->YValues()[static_cast<std::size_t>(i)], count) << i;
      EXPECT_EQ(series->Labels()[static_cast<std::size_t>(i)], QString::number(value));
      EXPECT_EQ(series->PointColor(i), colour);
    }
  }
}

TEST_F(HistogramRun, AnIconCountsAsZerosAndLeavesAnEmptyBitmap) {
  auto icon = std::make_unique<TIcon>();
  form->Image1->Picture().SetGraphic(std::move(icon));
  form->Button2Click();
  auto* bitmap = dynamic_cast<TBitmap*>(form->Image1->Picture().Graphic());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->Empty());
  for (TLineSeries* series : {form->Series1, form->Series2, form->Series3}) {
    ASSERT_EQ(series->Count(), 256);
    EXPECT_TRUE(std::all_of(series->YValues().begin(), series->YValues().end(), [](double y) { return y == 0; }));
  }
}

TEST_F(HistogramRun, RunningOutOfMemoryWhileFeedingGreenStopsThereAndIsShown) {
  // The charts' series take their memory where the window is built. Each of
  // the four lists of a series grows to 16, 32, 64, 128 and 256 points: blue
  // gets all it needs, green its first step.
  LimitedMemory memory(5 * 4 + 4);
  std::pmr::memory_resource* const heap = std::pmr::set_default_resource(&memory);
  form = std::make_unique<TForm1>();
  std::pmr::set_default_resource(heap);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

  form->Image1->Picture().SetGraphic(TwoPixels());
  QStringList shown;
  bool busyAtBox = true;
  auto connection = QObject::connect(Application(), &TApplication::errorBoxShown, [&](QWidget* box) {
    shown << static_cast<QMessageBox*>(box)->text();
    busyAtBox = QGuiApplication::overrideCursor() != nullptr;
    static_cast<QMessageBox*>(box)->accept();
  });
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  QObject::disconnect(connection);

  EXPECT_EQ(shown, QStringList{"Out of memory."});
  EXPECT_FALSE(busyAtBox) << "the busy cursor is still up under the error box";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->Series3->Count(), 256);
  EXPECT_EQ(form->Series2->Count(), 16);
  EXPECT_EQ(form->Series1->Count(), 0);
  form.reset();  // while its memory is still there
}

}  // namespace
