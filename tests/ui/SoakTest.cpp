// A long session in one window, as a user drives it: a hundred actions of
// every kind, in a fixed shuffled order. After each one the window shows what
// that action should give, no modal window is left open, and the cursor is
// not left busy.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <random>

#include "app/Application.h"
#include "chart/LineSeries.h"
#include "picture/Picture.h"
#include "support/MetafileTestBuilder.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/FileDialogAnswer.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"
#include "ui/PicturePreviewPane.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// Alpha is 0 at the top left pixel only, which Ico32 keeps and Bmp24 drops. qRgba takes the low 8
// bits of each value, so in the 8x8 icon the row y = 7 gives 280 for green, stored as 24.
QRgb Gradient(int x, int y) { return qRgba(x * 30, y * 40, 200, x + y == 0 ? 0 : 255); }

// A file that must open, with the kind of graphic the window must hold afterwards.
struct GoodFile {
  std::string path;
  picture::TGraphicKind kind;
};

// Holds one window for the whole session, files that open, and files that fail, each of the latter
// paired with the exact text of its error box. A watcher records the text of each box and accepts
// it, so no box waits for a user and the test can compare what was shown.
class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    good = {{dir.Write("photo.bmp", picture_files::Bmp24(7, 5, Gradient)), picture::TGraphicKind::Bitmap},
            {dir.Write("icon.ico", picture_files::Ico32(8, Gradient)), picture::TGraphicKind::Icon},
            {dir.Write("drawing.emf", mftest::EmfBuilder(1270, 1270)
                                          .CreateBrush(1, mftest::Rgb(0, 90, 200))
                                          .SelectObject(1)
                                          .Rectangle(5, 5, 30, 40)
                                          .Build()),
             picture::TGraphicKind::Metafile},
            {dir.Write("drawing.wmf", mftest::WmfBuilder(48, 48)
                                          .CreateBrush(mftest::Rgb(200, 0, 0))
                                          .SelectObject(0)
                                          .Rectangle(2, 2, 20, 30)
                                          .Build()),
             picture::TGraphicKind::Metafile}};
    // Five rows of 7 pixels take 5 * 24 = 120 bytes after padding, so the first 80 bytes of the
    // file cannot hold them all.
    const Bytes whole = picture_files::Bmp24(7, 5, Gradient);
    const std::string missing = (dir.Path() / "missing.ico").string();
    bad = {{dir.Write("text.bmp", {'n', 'o', 't'}), "Bitmap image is not valid."},
           {dir.Write("cut.bmp", Bytes(whole.begin(), whole.begin() + 80)), "Stream read error."},
           {missing, QString::fromStdString("Cannot open file " + missing + ".")},
           {dir.Write("photo.gif", {'G', 'I', 'F'}), "Unknown picture file extension (.gif)"}};
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      shown << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
  }
  // The watcher's lambda holds this fixture, so it must not stay connected to the application
  // object after the test.
  void TearDown() override { QObject::disconnect(boxWatch); }

  void Open(const std::string& path) {
    // Arranged before the click, which blocks while the dialog is open.
    AnswerFileDialog(QString::fromStdString(path));
    QTest::mouseClick(form->Button1, Qt::LeftButton);
  }

  // Opens the dialog on a good file, opens its "Preview" window and closes
  // it, then cancels the dialog. True when the window came up.
  bool PreviewAndCancel(const std::string& path) {
    bool previewed = false;
    // The two timers nest as the modal loops do: this one runs in the dialog's loop, the inner one
    // in the preview's. click() returns once the preview has closed, then the dialog is rejected,
    // and only then does mouseClick return, so the captured locals are still alive.
    QTimer::singleShot(0, [&] {
      QFileDialog* dialog = nullptr;
      // The condition also assigns dialog, which stays null until a file dialog is the active
      // modal widget.
      ASSERT_TRUE(WaitUntil([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }));
      // As when the file becomes the dialog's current one.
      dialog->findChild<TPicturePreviewPane*>("picturePreview")->ShowFile(QString::fromStdString(path));
      auto* button = dialog->findChild<QPushButton*>("previewButton");
      ASSERT_TRUE(WaitUntil([&] { return button->isEnabled(); }));
      QTimer::singleShot(0, [&] {
        QWidget* preview = QApplication::activeModalWidget();
        previewed = preview != nullptr && preview->windowTitle() == "Preview";
        if (preview != nullptr) preview->close();
      });
      button->click();
      dialog->reject();
    });
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    return previewed;
  }

  TempDir dir;
  std::vector<GoodFile> good;
  std::vector<std::pair<std::string, QString>> bad;
  std::unique_ptr<TForm1> form;
  QStringList shown;
  QMetaObject::Connection boxWatch;
};

TEST_F(Soak, AHundredActionsEachShowWhatTheyShould) {
  enum Action { kOpenGood, kOpenBad, kPreview, kHistogram, kClear };
  std::vector<Action> actions;
  for (int i = 0; i < 100; ++i) actions.push_back(static_cast<Action>(i % 5));
  // There are 20 of each action, and the fixed seed lets a failing step be found again.
  std::shuffle(actions.begin(), actions.end(), std::mt19937(2026));

  int points = 0;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "action " << i);
    shown.clear();
    // The step number picks the file too: step 6 takes good[6 % 4], the EMF drawing.
    const GoodFile& file = good[i % good.size()];
    switch (actions[i]) {
      case kOpenGood: {
        Open(file.path);
        ASSERT_NE(form->Image1->Picture().Graphic(), nullptr);
        EXPECT_EQ(form->Image1->Picture().Graphic()->Kind(), file.kind);
        EXPECT_TRUE(shown.isEmpty());
        break;
      }
      case kOpenBad: {
        // Null as long as nothing has been opened; a failed open must leave even that unchanged.
        const picture::TGraphic* before = form->Image1->Picture().Graphic();
        Open(bad[i % bad.size()].first);
        EXPECT_EQ(shown, QStringList{bad[i % bad.size()].second});
        EXPECT_EQ(form->Image1->Picture().Graphic(), before);
        break;
      }
      case kPreview:
        EXPECT_TRUE(PreviewAndCancel(file.path));
        EXPECT_TRUE(shown.isEmpty());
        break;
      case kHistogram:
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // Each histogram adds 256 points to each of the three series and opening a picture adds
        // none, so two histograms after a clear make 512.
        points += 256;
        EXPECT_TRUE(shown.isEmpty());
        break;
      case kClear:
        form->Histograms().Clear();
        points = 0;
        break;
    }
    for (chart::TLineSeries* series : {form->Series1, form->Series2, form->Series3}) EXPECT_EQ(series->Count(), points);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a modal window was left open";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor was left busy";
  }
}

}  // namespace

}  // namespace rgbhist::ui
