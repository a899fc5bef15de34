/*
 * Takes the picture preview from file to pixels. The pane tests write small files to a temporary
 * folder, show them by path, and read back the caption, the button and the drawing area's notice;
 * a failed load must leave the same state as a fresh pane. One test clicks through to the modal
 * preview window and grabs what it draws. The window and area tests check the size and placement
 * arithmetic directly, with no file involved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "picture/Bitmap.h"
#include "support/MetafileTestBuilder.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/PictureFiles.h"
#include "ui/PicturePreviewArea.h"
#include "ui/PicturePreviewPane.h"
#include "ui/PicturePreviewWindow.h"
#include "ui/QStringPrinter.h"

namespace rgbhist::ui {

namespace {

QRgb Red(int, int) { return qRgb(255, 0, 0); }

// Each case gets its own folder and a fresh pane. Members are destroyed in reverse order, so the
// pane goes before the folder.
class PreviewPane : public ::testing::Test {
 protected:
  void SetUp() override {
    good = QString::fromStdString(folder.Write("good.bmp", picture_files::Bmp24(2, 3, Red)));
    std::filesystem::create_directory(folder.Path() / "sub");
  }

  // Shows a good picture first, so that each case has something to clear.
  void ShowAfterAGoodOne(const QString& path) {
    pane.ShowFile(good);
    // A fatal failure returns from this helper only: the path is then not shown, and the calling
    // test carries on with its own checks.
    ASSERT_TRUE(pane.PreviewEnabled());
    pane.ShowFile(path);
  }

  QString InFolder(const char* name) const { return QString::fromStdString((folder.Path() / name).string()); }

  TempDir folder;
  TPicturePreviewPane pane;
  QString good;
};

TEST_F(PreviewPane, StartsWithNothing) {
  EXPECT_EQ(pane.Caption(), "Picture:");
  EXPECT_FALSE(pane.PreviewEnabled());
  EXPECT_EQ(pane.Area().Notice(), "(None)");
}

TEST_F(PreviewPane, ShowsTheSizeOfAPictureThatLoads) {
  const QString icon = QString::fromStdString(
      folder.Write("i.ICO", picture_files::Ico32(16, [](int, int) { return qRgba(0, 0, 255, 255); })));
  const QString metafile = QString::fromStdString(folder.Write("m.emf", mftest::EmfBuilder().Build()));
  for (const auto& [path, caption] : std::vector<std::pair<QString, QString>>{
           {good, "Picture: (2x3)"}, {icon, "Picture: (16x16)"}, {metafile, "Picture: (96x96)"}}) {
    SCOPED_TRACE(caption.toStdString());
    pane.ShowFile(path);
    EXPECT_EQ(pane.Caption(), caption);
    EXPECT_TRUE(pane.PreviewEnabled());
    EXPECT_EQ(pane.Area().Notice(), "");
  }
}

TEST_F(PreviewPane, ShowsNothingForWhatCannotBeLoaded) {
  folder.Write("bad.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  // A valid bitmap under another extension, which must be refused for its name, since the same
  // bytes load as good.bmp.
  folder.Write("good.gif", picture_files::Bmp24(2, 3, Red));
  // A row of two 24-bit pixels takes 6 bytes, padded to 8, and rows are stored bottom-up. Dropping
  // the last 8 bytes therefore removes one whole row while the headers still promise three.
  Bytes cut = picture_files::Bmp24(2, 3, Red);
  cut.resize(cut.size() - 8);  // the top row's pixels
  folder.Write("cut.bmp", cut);
  for (const char* name : {"sub", "missing.bmp", "bad.bmp", "good.gif", "cut.bmp", ""}) {
    SCOPED_TRACE(name);
    ShowAfterAGoodOne(*name != '\0' ? InFolder(name) : QString());
    EXPECT_EQ(pane.Caption(), "Picture:");
    EXPECT_FALSE(pane.PreviewEnabled());
    EXPECT_EQ(pane.Area().Notice(), "(None)");
    EXPECT_EQ(pane.Picture().Graphic(), nullptr);
  }
}

// New content goes to the same path while the folder is selected. A pane that kept the first load
// by path would still say 2x3.
TEST_F(PreviewPane, ShowsAFileThatChangedOnceTheSelectionCameBack) {
  const std::string path = folder.Write("p.bmp", picture_files::Bmp24(2, 3, Red));
  pane.ShowFile(QString::fromStdString(path));
  pane.ShowFile(InFolder("sub"));
  folder.Write("p.bmp", picture_files::Bmp24(5, 4, Red));
  pane.ShowFile(QString::fromStdString(path));
  EXPECT_EQ(pane.Caption(), "Picture: (5x4)");
}

TEST_F(PreviewPane, PreviewButtonOpensAModalWindowAtThePicturesSizeAndNoSmallerThanTheMinimum) {
  struct Case {
    QSize picture, window;
  };
  for (const auto& [picture, window] : std::vector<Case>{{{2, 3}, {200, 150}}, {{300, 160}, {300, 160}}}) {
    SCOPED_TRACE(picture.width());
    pane.ShowFile(
        QString::fromStdString(folder.Write("p.bmp", picture_files::Bmp24(picture.width(), picture.height(), Red))));
    ASSERT_TRUE(pane.PreviewEnabled());
    QString title;
    QSize size, minimum;
    bool modal = false;
    QImage shown;
    // Queued before the click, because the click blocks while the modal window is up and the timer
    // has to fire inside that window's event loop. The locals it fills are read after click()
    // returns.
    QTimer::singleShot(0, [&] {
      QWidget* preview = QApplication::activeModalWidget();
      if (preview == nullptr) return;
      title = preview->windowTitle();
      size = preview->size();
      minimum = preview->minimumSize();
      modal = preview->isModal();
      shown = preview->grab().toImage();
      preview->close();
    });
    pane.findChild<QPushButton*>("previewButton")->click();
    EXPECT_EQ(title, "Preview");
    EXPECT_TRUE(modal);
    EXPECT_EQ(size, window);
    EXPECT_EQ(minimum, QSize(200, 150));
    // At its own size, in the middle.
    ASSERT_EQ(shown.size(), window);
    // For 2x3 in 200x150 the left is (200-2)/2 = 99 and the top (150-3)/2 = 73, rounded down, so
    // the corners tested are (99,73) and (100,75). The 300x160 picture fills its window and leaves
    // no outside pixel to test.
    const QRect own((window.width() - picture.width()) / 2, (window.height() - picture.height()) / 2, picture.width(),
                    picture.height());
    for (const QPoint inside : {own.topLeft(), own.bottomRight()}) EXPECT_EQ(shown.pixel(inside), qRgb(255, 0, 0));
    if (own.left() > 0) {
      for (const QPoint outside : {own.topLeft() - QPoint(1, 1), own.bottomRight() + QPoint(1, 1)})
        EXPECT_NE(shown.pixel(outside), qRgb(255, 0, 0));
    }
    pane.ShowFile(InFolder("sub"));
  }
}

// The smaller of the two ratios to the limit decides: 1000x1800 gives min(1200/1000, 900/1800) =
// 0.5 and so 500x900. A picture exactly at the limit keeps its size, and a small one is not
// enlarged.
TEST(PicturePreviewWindow, ScalesDownOnlyWhatExceedsThreeQuartersOfTheScreen) {
  const QSize screen(1600, 1200);  // three quarters: 1200 x 900
  for (const auto& [picture, shown] : std::vector<std::pair<QSize, QSize>>{{{640, 480}, {640, 480}},
                                                                           {{1200, 900}, {1200, 900}},
                                                                           {{2400, 900}, {1200, 450}},
                                                                           {{1000, 1800}, {500, 900}},
                                                                           {{16, 16}, {16, 16}}}) {
    EXPECT_EQ(TPicturePreviewWindow::ShownSize(picture, screen), shown) << picture.width() << "x" << picture.height();
  }
}

// Scaling comes first, then width and height are raised to the minimum separately: 640x100 becomes
// 640x150, while 2400x900 is scaled to 1200x450 and needs no raising.
TEST(PicturePreviewWindow, ItsClientAreaIsAtLeastTwoHundredByHundredAndFifty) {
  const QSize screen(1600, 1200);
  for (const auto& [picture, client] : std::vector<std::pair<QSize, QSize>>{{{16, 16}, {200, 150}},
                                                                            {{640, 100}, {640, 150}},
                                                                            {{100, 480}, {200, 480}},
                                                                            {{640, 480}, {640, 480}},
                                                                            {{2400, 900}, {1200, 450}}}) {
    EXPECT_EQ(TPicturePreviewWindow::ClientSize(picture, screen), client) << picture.width() << "x" << picture.height();
  }
}

// The picture grows or shrinks until it touches the area's sides, and the rest is split evenly:
// 1x1 in 100x50 at (10,20) becomes 50x50 with x = 10 + (100-50)/2 = 35. An empty picture gives an
// empty rectangle.
TEST(PicturePreviewArea, FitsThePictureWithItsProportionsCentred) {
  struct Case {
    QSize picture;
    QRect area, fitted;
  };
  for (const auto& [picture, area, fitted] : std::vector<Case>{{{3, 1}, {0, 0, 90, 90}, {0, 30, 90, 30}},
                                                               {{1, 1}, {10, 20, 100, 50}, {35, 20, 50, 50}},
                                                               {{2, 3}, {0, 0, 20, 30}, {0, 0, 20, 30}},
                                                               {{0, 0}, {0, 0, 20, 30}, {}}}) {
    EXPECT_EQ(TPicturePreviewArea::FittedRect(picture, area), fitted) << picture.width() << "x" << picture.height();
  }
}

// The false argument forbids enlarging, not shrinking. 400x150 is halved to 200x75 and its top
// margin of 37.5 is rounded down; 3x1 keeps its size and lands at x = 10 + 87/2 = 53, y = 20 +
// 89/2 = 64.
TEST(PicturePreviewArea, WithoutEnlargingASmallPictureKeepsItsSizeAndALargeOneStillFits) {
  struct Case {
    QSize picture;
    QRect area, fitted;
  };
  for (const auto& [picture, area, fitted] : std::vector<Case>{{{16, 16}, {0, 0, 200, 150}, {92, 67, 16, 16}},
                                                               {{200, 150}, {0, 0, 200, 150}, {0, 0, 200, 150}},
                                                               {{400, 150}, {0, 0, 200, 150}, {0, 37, 200, 75}},
                                                               {{3, 1}, {10, 20, 90, 90}, {53, 64, 3, 1}}}) {
    EXPECT_EQ(TPicturePreviewArea::FittedRect(picture, area, false), fitted)
        << picture.width() << "x" << picture.height();
  }
}

TEST(PicturePreviewArea, DrawsThePictureInItsFittedRectangle) {
  picture::TPicture picture;
  TPicturePreviewArea area(picture);
  // A frame would take space from the 100x100 on which the pixel positions below depend: 2x1 fits
  // as 100x50, from y = 25 to 74, with red left of x = 50 and blue from there on.
  area.setFrameStyle(QFrame::NoFrame);
  area.resize(100, 100);
  dib::DibImage dib;
  dib.layout = {2, 1, 24, 8, {}, {}};
  dib.pixels = {0, 0, 255, 255, 0, 0, 0, 0};  // red, blue
  picture.SetGraphic(std::make_unique<picture::TBitmap>(std::move(dib)));
  area.PictureChanged();
  const QImage shown = area.grab().toImage();
  EXPECT_EQ(shown.pixel(10, 50), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(90, 50), qRgb(0, 0, 255));
  for (const QPoint outside : {QPoint(50, 10), QPoint(50, 90)}) {
    EXPECT_NE(shown.pixel(outside), qRgb(255, 0, 0));
    EXPECT_NE(shown.pixel(outside), qRgb(0, 0, 255));
  }
  EXPECT_EQ(area.Notice(), "");
}

}  // namespace

}  // namespace rgbhist::ui
