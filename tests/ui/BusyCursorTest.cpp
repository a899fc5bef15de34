/*
 * Checks when the application's override cursor is set and that it is gone again after loads,
 * failures, histogram runs and previews. The fixture samples the cursor from inside the work,
 * through the picture's change callback and the signal of a shown error box. The tests then drive
 * the window with clicks and compare the samples with what each moment should show.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>

#include "app/Application.h"
#include "chart/LineSeries.h"
#include "picture/Icon.h"
#include "support/TempDir.h"
#include "ui/FileDialogAnswer.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"
#include "ui/PicturePreviewPane.h"
#include "ui/QStringPrinter.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

namespace {

// The override cursor in force, if any.
std::optional<Qt::CursorShape> Cursor() {
  // Qt returns null when its stack of override cursors is empty, so nullopt means that each cursor
  // set has been restored.
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor != nullptr ? std::optional(cursor->shape()) : std::nullopt;
}

QRgb Teal(int, int) { return qRgb(0, 128, 128); }

class BusyCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      // The text and the cursor are noted before the box is accepted, as accepting ends it.
      shown << static_cast<QMessageBox*>(box)->text();
      atBox.push_back(Cursor());
      static_cast<QMessageBox*>(box)->accept();
    });
    // The picture tells of its new graphic in the middle of the work; the
    // box's repaint is not needed here.
    form->Image1->Picture().SetOnChange([this] { atChange.push_back(Cursor()); });
  }
  // The connection has no receiver object, so Qt would not drop it with the fixture whose members
  // its lambda uses.
  void TearDown() override { QObject::disconnect(boxWatch); }

  TempDir dir;
  std::unique_ptr<TForm1> form;
  QStringList shown;
  std::vector<std::optional<Qt::CursorShape>> atBox, atChange;
  QMetaObject::Connection boxWatch;
};

TEST_F(BusyCursor, ALoadIsBusyFromTheDialogsCloseToItsEndAndAFailureIsShownWithTheCursorBack) {
  const QString good = QString::fromStdString(dir.Write("good.bmp", picture_files::Bmp24(4, 3, Teal)));
  const QString bad = QString::fromStdString(dir.Write("bad.bmp", {'n', 'o', 't', ' ', 'b', 'm', 'p'}));
  struct Case {
    QString file;
    std::vector<std::optional<Qt::CursorShape>> atChange;
    QStringList shown;
  };
  // Only the good file replaces the graphic, hence one sample under the wait cursor; the two
  // failures give no change and one message each.
  const std::vector<Case> cases{{good, {Qt::WaitCursor}, {}},
                                {bad, {}, {"Bitmap image is not valid."}},
                                {good + ".missing.bmp", {}, {"Cannot open file " + good + ".missing.bmp."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    shown.clear();
    atBox.clear();
    atChange.clear();
    // Starts as a shape that the check below refuses, so a timer that never fired fails the test
    // too.
    std::optional<Qt::CursorShape> inDialog = Qt::BusyCursor;
    // Queued before the click, so that it fires in the event loop that runs while the dialog is
    // open.
    QTimer::singleShot(0, [&] { inDialog = Cursor(); });
    AnswerFileDialog(c.file);
    QTest::mouseClick(form->Button1, Qt::LeftButton);

    EXPECT_EQ(inDialog, std::nullopt) << "busy while the user chooses";
    EXPECT_EQ(atChange, c.atChange);
    EXPECT_EQ(shown, c.shown);
    // One empty sample is expected for each message: a box must come up after the cursor was
    // restored.
    EXPECT_EQ(atBox, std::vector<std::optional<Qt::CursorShape>>(c.shown.size(), std::nullopt));
    EXPECT_EQ(Cursor(), std::nullopt) << "the cursor stack is not balanced";
  }
}

TEST_F(BusyCursor, AHistogramRunIsBusyUntilItEnds) {
  form->Image1->Picture().SetGraphic(std::make_unique<picture::TIcon>());
  // The red series, fed last, tells of every point it is given; its chart's
  // repaint is not needed here.
  std::vector<std::optional<Qt::CursorShape>> atPoint;
  form->Series1->SetOnChange([&atPoint] { atPoint.push_back(Cursor()); });
  QTest::mouseClick(form->Button2, Qt::LeftButton);
  // One sample for each of the 256 values proves that the cursor held from the first point of the
  // series to the last.
  EXPECT_EQ(atPoint, std::vector<std::optional<Qt::CursorShape>>(256, Qt::WaitCursor));
  EXPECT_EQ(Cursor(), std::nullopt);
  EXPECT_EQ(form->Series1->Count(), 256);
}

TEST(BusyCursorPreview, ThePreviewPaneRestoresTheCursorAfterEveryLoad) {
  const TempDir dir;
  TPicturePreviewPane pane;
  const std::string good = dir.Write("good.bmp", picture_files::Bmp24(2, 2, Teal));
  const std::string bad = dir.Write("bad.bmp", {'b', 'a', 'd'});
  // The bad file stands between two good ones, so that a cursor left behind by a failure shows at
  // once and loading must work again after it.
  for (const std::string& file : {good, bad, good}) {
    pane.ShowFile(QString::fromStdString(file));
    EXPECT_EQ(Cursor(), std::nullopt) << file;
  }
  EXPECT_TRUE(pane.PreviewEnabled());
}

}  // namespace

}  // namespace rgbhist::ui
