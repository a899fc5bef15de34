#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <stdexcept>

#include "chart/LineSeries.h"
#include "picture/Metafile.h"
#include "picture/Picture.h"
#include "support/HostileMetafiles.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/BackgroundCount.h"
#include "ui/Image.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// Paints the canvas red, or fails, from whatever thread it is asked on, and
// notes that thread.
class ProbeRasterizer : public picture::MetafileRasterizer {
 public:
  explicit ProbeRasterizer(bool fail = false) : fail_(fail) {}
  void Render(const picture::TMetafile&, int, int, std::span<std::uint8_t> bgra) const override {
    thread = QThread::currentThread();
    if (fail_) throw std::runtime_error("the player failed");
    for (std::size_t i = 0; i + 4 <= bgra.size(); i += 4) {
      bgra[i + 2] = 255;
      bgra[i + 3] = 255;
    }
  }
  mutable std::atomic<QThread*> thread = nullptr;

 private:
  bool fail_;
};

void LoadSmallMetafile(picture::TPicture& picture, const TempDir& dir) {
  picture.LoadFromFile(dir.Write("small.emf", mftest::EmfBuilder().Build()));
}

TEST(BackgroundCount, PlaysAMetafileOnAPoolThreadAndCountsItHere) {
  TempDir dir;
  picture::TPicture picture;
  LoadSmallMetafile(picture, dir);
  const ProbeRasterizer rasterizer;
  const histogram::RasterCounts counted = CountShownPicture(picture, rasterizer);
  EXPECT_NE(rasterizer.thread.load(), QThread::currentThread());
  // Qt's raster engine fills on the painting thread itself when that is
  // one of the pool's own.
  EXPECT_TRUE(QThreadPool::globalInstance()->contains(rasterizer.thread.load()));
  EXPECT_EQ(counted.counts.Red[255], 96 * 96);
  EXPECT_FALSE(counted.cutShort);
}

TEST(BackgroundCount, AFailureOfThePlayingIsThrownHere) {
  TempDir dir;
  picture::TPicture picture;
  LoadSmallMetafile(picture, dir);
  EXPECT_THROW(CountShownPicture(picture, ProbeRasterizer(true)), std::runtime_error);
}

class BackgroundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }
  std::unique_ptr<TForm1> form;
  TempDir dir;
};

// While the metafile counts, the GUI thread serves a timer (and so the
// window's repaints) under the busy cursor, before the charts get the run;
// a second run asked for meanwhile starts nothing, and closing the window
// waits for the count.
TEST_F(BackgroundRun, TheWindowServesEventsWhileAMetafileCounts) {
  form->Image1->Picture().LoadFromFile(dir.Write("triangles.emf", mftest::hostile::GradientFills(200, true)));
  int pointsMeanwhile = -1;
  bool busyMeanwhile = false;
  QTimer::singleShot(0, form.get(), [&] {
    pointsMeanwhile = form->Series1->Count();
    busyMeanwhile = QGuiApplication::overrideCursor() != nullptr;
    form->Button2Click();  // dropped: a run is counting
    form->close();
  });
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(pointsMeanwhile, 0);
  EXPECT_TRUE(busyMeanwhile);
  EXPECT_EQ(form->Series1->Count(), 256);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The budget stops the triangles before the end: the run is appended, and
// a box says that it was cut short, without holding up the handler.
TEST_F(BackgroundRun, ACutShortCountIsAppendedAndTold) {
  form->Image1->Picture().LoadFromFile(dir.Write("triangles.emf", mftest::hostile::GradientFills(1000, true)));
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->Series1->Count(), 256);
  auto* box = form->findChild<QMessageBox*>("cutShortNotice");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(WaitUntil([box] { return box->isVisible(); }));
  EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
  EXPECT_EQ(box->text().toStdString(),
            "The metafile was cut short at its work budget: only what it drew until then is counted.");
  box->accept();

  form->Image1->Picture().LoadFromFile(dir.Write("small.emf", mftest::EmfBuilder().Build()));
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  EXPECT_EQ(form->Series1->Count(), 512);
  RunEventsFor(20);
  EXPECT_EQ(form->findChild<QMessageBox*>("cutShortNotice"), nullptr);
}

}  // namespace

}  // namespace rgbhist::ui
