#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "app/Application.h"
#include "chart/LineSeries.h"
#include "support/TempDir.h"
#include "support/UnwrittenFifo.h"
#include "support/WaitUntil.h"
#include "ui/HistogramCharts.h"
#include "ui/Image.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PictureFiles.h"
#include "ui/PicturePreviewPane.h"
#include "ui/QStringPrinter.h"
#include "ui/Unit1.h"

// A FIFO named like a picture, which nobody writes to, reached through the
// dialog's preview pane and by a drop: each fails at once, and the window
// keeps what it showed and counted.
namespace rgbhist::ui {

namespace {

QRgb Olive(int x, int) { return x == 0 ? qRgb(128, 128, 0) : qRgb(10, 20, 30); }

// What the window shows and has counted.
struct Shown {
  const picture::TGraphic* graphic = nullptr;
  QImage box;
  QString file;
  std::size_t runs = 0;
  std::vector<double> counts[3];  // the charts' points, series by series
};

std::vector<double> Points(const chart::TLineSeries& series) {
  return {series.YValues().begin(), series.YValues().end()};
}

Shown WhatIsShown(const TForm1& form) {
  return {form.Image1->Picture().Graphic(),
          form.Image1->grab().toImage(),
          form.PictureFile(),
          form.Histograms().Runs().size(),
          {Points(*form.Series1), Points(*form.Series2), Points(*form.Series3)}};
}

void ExpectSame(const Shown& now, const Shown& before) {
  EXPECT_EQ(now.graphic, before.graphic);
  EXPECT_EQ(now.box, before.box);
  EXPECT_EQ(now.file, before.file);
  EXPECT_EQ(now.runs, before.runs);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(now.counts[c], before.counts[c]) << "series " << c + 1;
}

class OpenFifo : public ::testing::Test {
 protected:
  void SetUp() override {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    boxWatch = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      boxes << static_cast<QMessageBox*>(box)->text();
      static_cast<QMessageBox*>(box)->accept();
    });
    // A picture shown and counted once, which a failure must leave alone.
    form.OpenPictureFile(QString::fromStdString(dir.Write("olive.bmp", picture_files::Bmp24(3, 2, Olive))));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    before = WhatIsShown(form);
    ASSERT_NE(before.graphic, nullptr);
    ASSERT_EQ(before.runs, 1U);
    ASSERT_EQ(before.counts[0].size(), 256U);
    // Olive and the dark blue-grey: two values with pixels in each channel.
    ASSERT_EQ(std::count(before.counts[0].begin(), before.counts[0].end(), 0.0), 254);
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
  }
  void TearDown() override { QObject::disconnect(boxWatch); }

  TempDir dir;
  UnwrittenFifo fifo{dir.Path() / "pipe.bmp"};
  const QString fifoName = QString::fromStdString(fifo.Path().string());
  TForm1 form;
  Shown before;
  QStringList boxes;
  QMetaObject::Connection boxWatch;
};

TEST_F(OpenFifo, ThePreviewPaneShowsNothingAtOnceAndConfirmingItGivesTheOpenError) {
  bool acted = false;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }));
    auto* pane = dialog->findChild<TPicturePreviewPane*>();
    ASSERT_NE(pane, nullptr);
    // The preview the dialog keeps current, pointed at the FIFO as a
    // selection in the list points it.
    pane->ShowFile(QString::fromStdString(dir.Path() / "olive.bmp"));
    ASSERT_EQ(pane->Caption(), "Picture: (3x2)");
    emit dialog->currentChanged(fifoName);
    EXPECT_FALSE(fifo.Rescued()) << "the preview waited for a writer";
    EXPECT_EQ(pane->Caption(), "Picture:");
    EXPECT_FALSE(pane->PreviewEnabled());
    EXPECT_EQ(pane->Picture().Graphic(), nullptr);

    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    dialog->activateWindow();
    edit->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    edit->setText(fifoName);
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
    acted = true;
  });
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  ASSERT_TRUE(acted);
  EXPECT_FALSE(fifo.Rescued()) << "the window waited for a writer";
  EXPECT_EQ(boxes.join(" | "), "Cannot open file " + fifoName + ".");
  ExpectSame(WhatIsShown(form), before);
  EXPECT_EQ(form.OpenPictureDialog1->FileName(), fifoName);
}

TEST_F(OpenFifo, ADropGivesTheOpenErrorAtOnce) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(fifoName)});
  const QPoint at = form.Image1->mapTo(&form, form.Image1->rect().center());
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  ASSERT_TRUE(drop.isAccepted());
  // The file opens once the drop has ended; the box comes at once, long
  // before the FIFO gets a writer.
  EXPECT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }, 5000));
  EXPECT_FALSE(fifo.Rescued()) << "the window waited for a writer";
  EXPECT_EQ(boxes.join(" | "), "Cannot open file " + fifoName + ".");
  ExpectSame(WhatIsShown(form), before);
}

}  // namespace

}  // namespace rgbhist::ui
