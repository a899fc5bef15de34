#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <numeric>

#include "app/Application.h"
#include "chart/LineSeries.h"
#include "picture/Bitmap.h"
#include "picture/Icon.h"
#include "support/AllocationProbe.h"
#include "support/LimitedMemory.h"
#include "support/MetafileTestBuilder.h"
#include "support/TempDir.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// A 24-bit bitmap of two pixels: (blue 10, green 20, red 30) and (10, 40, 250).
std::unique_ptr<picture::TBitmap> TwoPixels() {
  dib::DibImage image;
  image.layout.width = 2;
  image.layout.height = 1;
  image.layout.bitCount = 24;
  image.layout.stride = 8;
  image.pixels = {10, 20, 30, 10, 40, 250, 0xEE, 0xEE};
  return std::make_unique<picture::TBitmap>(std::move(image));
}

std::unique_ptr<picture::TBitmap> TwoPixels16() {
  dib::DibImage image;
  image.layout.width = 2;
  image.layout.height = 1;
  image.layout.bitCount = 16;
  image.layout.stride = 4;
  image.pixels = {0x12, 0x34, 0x56, 0x78};
  return std::make_unique<picture::TBitmap>(std::move(image));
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
    chart::TLineSeries* series;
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

// An icon and a metafile stay on screen through a run, and what they paint
// is counted: the icon's opaque pixels, the metafile's red pixels.
TEST_F(HistogramRun, AnIconOrAMetafileStaysShownAndCountsWhatItPaints) {
  TempDir dir;
  // 4 x 4: the top half yellow and opaque, the bottom half transparent.
  const std::string icon = dir.Write("four.ico", picture_files::Ico32(4, [](int, int y) {
                                       return y < 2 ? qRgba(255, 255, 0, 255) : qRgba(0, 0, 0, 0);
                                     }));
  // 96 x 96 pixels, five of them set red (EMR_SETPIXELV).
  mftest::EmfBuilder emf;
  for (std::int32_t x : {5, 20, 40, 60, 90})
    emf.Record(15, mftest::Bytes().I32(x).I32(x / 2).U32(mftest::Rgb(255, 0, 0)));
  const std::string metafile = dir.Write("pixels.emf", emf.Build());
  struct Case {
    std::string file;
    int yellowOrRed;  // pixels counted at red 255
  };
  for (const Case& c : {Case{icon, 8}, Case{metafile, 5}}) {
    SCOPED_TRACE(c.file);
    form->Image1->Picture().LoadFromFile(c.file);
    form->Image1->SetStretch(true);
    const picture::TGraphic* graphic = form->Image1->Picture().Graphic();
    const QImage before = form->Image1->grab().toImage();
    const int start = form->Series1->Count();

    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCoreApplication::processEvents();

    EXPECT_EQ(form->Image1->Picture().Graphic(), graphic);
    EXPECT_EQ(form->Image1->grab().toImage(), before);
    ASSERT_EQ(form->Series1->Count(), start + 256);
    const auto& red = form->Series1->YValues();
    EXPECT_EQ(red[static_cast<std::size_t>(start + 255)], c.yellowOrRed);
    EXPECT_EQ(std::accumulate(red.begin() + start, red.end(), 0.0), c.yellowOrRed);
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
  auto connection = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [&](QWidget* box) {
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

// Memory that runs out while a run counts ends that run in the error box:
// the charts keep the points of earlier runs and get none, the picture stays,
// and the next run works. What asks for the memory is the counter's tables
// for a bitmap, the canvas a metafile is played on.
TEST_F(HistogramRun, RunningOutOfMemoryWhileCountingAppendsNothingAndTheNextRunWorks) {
  TempDir dir;
  // 1024 x 1024 pixels at 96 dpi: a canvas of 4 MiB.
  const std::string metafile = dir.Write(
      "large.emf", mftest::EmfBuilder(1024 * 2540 / 96, 1024 * 2540 / 96).CreateBrush(1, mftest::Rgb(9, 9, 9)).Build());
  struct Case {
    const char* name;
    std::function<void()> load;
    std::size_t failFrom;
  };
  const Case cases[] = {
      // 16 bits a pixel: the counter takes a table of pixel values (a 24-bit
      // one borrows the thread's table after the first run, and takes none).
      {"bitmap", [this] { form->Image1->Picture().SetGraphic(TwoPixels16()); }, std::size_t{128} << 10},
      {"metafile", [&] { form->Image1->Picture().LoadFromFile(metafile); }, std::size_t{2} << 20},
  };
  QStringList shown;
  auto connection = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [&](QWidget* box) {
    shown << static_cast<QMessageBox*>(box)->text();
    static_cast<QMessageBox*>(box)->accept();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.load();
    const picture::TGraphic* graphic = form->Image1->Picture().Graphic();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    const int before = form->Series1->Count();
    shown.clear();
    {
      const allocation_probe::FailFrom failing(c.failFrom);
      QTest::mouseClick(form->Button2, Qt::LeftButton);
    }
    EXPECT_EQ(shown, QStringList{"Out of memory."});
    for (chart::TLineSeries* series : {form->Series1, form->Series2, form->Series3}) EXPECT_EQ(series->Count(), before);
    EXPECT_EQ(form->Image1->Picture().Graphic(), graphic);

    shown.clear();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(form->Series1->Count(), before + 256);
  }
  QObject::disconnect(connection);
}

}  // namespace

}  // namespace rgbhist::ui
