// Memory that runs out while a picture is opened or drawn: the error box
// says so, the box keeps what it showed, and the next action works.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "app/Application.h"
#include "support/AllocationProbe.h"
#include "support/HostileMetafiles.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    connection = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      shown << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
  }
  void TearDown() override { QObject::disconnect(connection); }

  // A failing paint hands its failure to the error box through a zero-time
  // timer; a marker queued the same way after the paints runs only once that
  // has run, and with it any box it brought up, which the watcher accepts.
  void WaitForQueuedFailures() {
    bool reached = false;
    QTimer::singleShot(0, form.get(), [&reached] { reached = true; });
    ASSERT_TRUE(WaitUntil([&reached] { return reached && QApplication::activeModalWidget() == nullptr; }));
  }

  // Opens `path` as a file confirmed in the picture dialog is opened.
  void Open(const std::string& path) { form->OpenPictureFile(QString::fromStdString(path)); }
  const picture::TGraphic* Shown() const { return form->Image1->Picture().Graphic(); }

  std::unique_ptr<TForm1> form;
  QStringList shown;
  QMetaObject::Connection connection;
  TempDir dir;
};

// 1 MiB and more is refused while the case runs: far less than each case
// needs, far more than anything else the window asks for.
constexpr std::size_t kFailFrom = std::size_t{1} << 20;

TEST_F(OutOfMemory, WhileOpeningAFileKeepsThePictureShownAndTheNextOpenWorks) {
  const std::string small = dir.Write("small.bmp", picture_files::Bmp24(2, 2, [](int, int) { return 0x102030; }));
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      // Its pixels alone take 3 MiB.
      {"bitmap", dir.Write("large.bmp", picture_files::Bmp24(1024, 1024, [](int x, int) { return QRgb(x); }))},
      // 2 MiB of records, held as the file's bytes and what they decode to.
      {"metafile", dir.Write("large.emf", mftest::hostile::LongStrings(20, 50000))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(small);
    ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    const picture::TGraphic* before = Shown();
    {
      const allocation_probe::FailFrom failing(kFailFrom);
      Open(c.file);
    }
    EXPECT_EQ(shown, QStringList{"Out of memory."});
    EXPECT_EQ(Shown(), before);

    shown.clear();
    Open(c.file);
    EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
    EXPECT_NE(Shown(), before);
  }
}

TEST_F(OutOfMemory, WhileDrawingAMetafileIsShownOnceAndTheNextDrawingWorks) {
  // One text of 100,000 characters, laid out glyph by glyph as it is drawn.
  Open(dir.Write("text.emf", mftest::hostile::LongStrings(1, 100000)));
  ASSERT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
  const picture::TGraphic* graphic = Shown();
  {
    const allocation_probe::FailFrom failing(kFailFrom);
    form->Image1->repaint();
    form->Image1->repaint();  // a second failing paint adds no second box
  }
  WaitForQueuedFailures();
  EXPECT_EQ(shown, QStringList{"Out of memory."});
  EXPECT_EQ(Shown(), graphic);

  shown.clear();
  form->Image1->repaint();
  WaitForQueuedFailures();
  EXPECT_TRUE(shown.isEmpty()) << shown.join("; ").toStdString();
  // Drawn again: the box's pixels are no longer only its parent's face.
  const QImage drawn = form->Image1->grab().toImage();
  bool painted = false;
  const QRgb face = drawn.pixel(drawn.width() - 1, drawn.height() - 1);
  for (int y = 0; y < drawn.height() && !painted; ++y) {
    for (int x = 0; x < drawn.width() && !painted; ++x) painted = drawn.pixel(x, y) != face;
  }
  EXPECT_TRUE(painted);
}

}  // namespace

}  // namespace rgbhist::ui
