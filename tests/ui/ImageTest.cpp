/*
 * Drives a TImage inside a coloured parent window and judges it by the pixels that come out. The
 * fixture paints the parent in one face colour, so a pixel of that colour means the box left it
 * alone. Tests load small generated pictures from a temporary folder, set or clear stretching,
 * then grab the box's area and probe chosen points. The last test counts paint events instead, to
 * see which changes cause a repaint.
 */
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <functional>
#include <memory>

#include "picture/Bitmap.h"
#include "support/MetafileTestBuilder.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/Image.h"
#include "ui/PictureFiles.h"

namespace rgbhist::ui {

namespace {

const QRgb kFace = qRgb(10, 200, 30);

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int count = 0;

 protected:
  // Returning false passes the event on, so the watched widget still paints as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// The box as the window places it, over a parent painted in a face colour.
class ImageBox : public ::testing::Test {
 protected:
  void SetUp() override {
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(kFace));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(400, 320);
    // The window becomes the parent and deletes the box with itself, so the fixture holds a plain
    // pointer.
    image = new TImage(&window);
    image->setGeometry(8, 56, 329, 241);
    window.show();
  }

  // Grabs through the parent so that its face shows wherever the box draws nothing. Coordinates in
  // the result count from the box's top left corner.
  QImage Shown() { return window.grab(image->geometry()).toImage(); }

  void Load(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    image->Picture().LoadFromFile(folder.Write(name, bytes));
  }

  TempDir folder;
  QWidget window;
  TImage* image = nullptr;
};

// Serves both as the pixel source of the 2 x 2 bitmaps and as the expected colour. The table is
// indexed row first, so Quadrant(1, 0), top right, is green. Both arguments must be 0 or 1.
QRgb Quadrant(int x, int y) {
  static const QRgb colours[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 0)}};
  return colours[y][x];
}

TEST_F(ImageBox, EmptyPictureDrawsNothing) {
  EXPECT_FALSE(image->autoFillBackground());
  EXPECT_EQ(image->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(image->Stretch());
  const QImage shown = Shown();
  for (int y = 0; y < shown.height(); ++y) {
    // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 329 x 241 = 79,289
    // of them.
    for (int x = 0; x < shown.width(); ++x) ASSERT_EQ(shown.pixel(x, y), kFace) << x << "," << y;
  }
}

TEST_F(ImageBox, StretchedBitmapFillsTheWholeBox) {
  Load(picture_files::Bmp24(2, 2, Quadrant), "four.bmp");
  image->SetStretch(true);
  const QImage shown = Shown();
  ASSERT_EQ(shown.size(), QSize(329, 241));
  struct Probe {
    QPoint at;
    QRgb colour;
  };
  // The corner probes reach the last column, 328, and the last row, 240. The colours meet near x =
  // 164 and y = 120, so the inner two probes stay at least ten pixels away on either side.
  for (const auto& [at, colour] : std::vector<Probe>{{{0, 0}, Quadrant(0, 0)},
                                                     {{328, 0}, Quadrant(1, 0)},
                                                     {{0, 240}, Quadrant(0, 1)},
                                                     {{328, 240}, Quadrant(1, 1)},
                                                     {{150, 110}, Quadrant(0, 0)},
                                                     {{180, 130}, Quadrant(1, 1)}}) {
    EXPECT_EQ(shown.pixel(at), colour) << at.x() << "," << at.y();
  }
}

TEST_F(ImageBox, UnstretchedBitmapKeepsItsSizeInTheTopLeftCorner) {
  Load(picture_files::Bmp24(2, 2, Quadrant), "four.bmp");
  const QImage shown = Shown();
  EXPECT_EQ(shown.pixel(0, 0), Quadrant(0, 0));
  EXPECT_EQ(shown.pixel(1, 1), Quadrant(1, 1));
  // Columns and rows 0 and 1 hold the bitmap, so these are the first pixels beyond its right and
  // bottom edges.
  EXPECT_EQ(shown.pixel(2, 0), kFace);
  EXPECT_EQ(shown.pixel(0, 2), kFace);
  EXPECT_EQ(shown.pixel(200, 200), kFace);
}

TEST_F(ImageBox, IconIsDrawnAtItsOwnSizeWithItsTransparencyEvenStretched) {
  const QRgb blue = qRgb(0, 0, 255);
  // One pixel, (5, 7), has alpha 0 and must let the face through; qRgb makes the others opaque.
  Load(picture_files::Ico32(32, [&](int x, int y) { return x == 5 && y == 7 ? qRgba(0, 0, 0, 0) : blue; }), "icon.ico");
  image->SetStretch(true);
  const QImage shown = Shown();
  EXPECT_EQ(shown.pixel(0, 0), blue);
  EXPECT_EQ(shown.pixel(31, 31), blue);
  EXPECT_EQ(shown.pixel(5, 7), kFace);
  EXPECT_EQ(shown.pixel(32, 0), kFace);
  EXPECT_EQ(shown.pixel(0, 32), kFace);
  EXPECT_EQ(shown.pixel(328, 240), kFace);
}

TEST_F(ImageBox, StretchedMetafileIsPlayedIntoTheWholeBoxOverTheFace) {
  // 96 x 96 units; a red rectangle over the left half, nothing on the right.
  mftest::EmfBuilder emf;
  emf.CreateBrush(1, mftest::Rgb(255, 0, 0)).SelectObject(1).Rectangle(0, 0, 48, 96);
  Load(emf.Build(), "half.emf");
  image->SetStretch(true);
  const QImage shown = Shown();
  // Stretching maps unit 48 of 96 to x = 164.5 in a box 329 wide. The probes at 10 and 150
  // therefore fall in the rectangle, those at 200 and 320 beside it.
  EXPECT_EQ(shown.pixel(10, 120), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(150, 230), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(200, 10), kFace);
  EXPECT_EQ(shown.pixel(320, 230), kFace);
}

TEST_F(ImageBox, ShowsTheNewPictureAfterAChange) {
  image->SetStretch(true);
  Load(picture_files::Bmp24(4, 4, [](int, int) { return qRgb(255, 0, 0); }), "red.bmp");
  EXPECT_EQ(Shown().pixel(100, 100), qRgb(255, 0, 0));
  Load(picture_files::Bmp24(4, 4, [](int, int) { return qRgb(0, 0, 255); }), "blue.bmp");
  EXPECT_EQ(Shown().pixel(100, 100), qRgb(0, 0, 255));
  image->SetStretch(false);
  // Unstretched, the 4 x 4 bitmap covers just the corner, so (100, 100) falls back to the face.
  // The check after clearing has to look at (0, 0), which the bitmap did cover.
  EXPECT_EQ(Shown().pixel(100, 100), kFace);
  image->Picture().SetGraphic(nullptr);
  EXPECT_EQ(Shown().pixel(0, 0), kFace);
}

TEST_F(ImageBox, RepaintsOnlyWhenWhatItShowsChanges) {
  struct Step {
    const char* name;
    std::function<void()> act;
    bool repaints;
  };
  const std::string bitmapFile = folder.Write("a.bmp", picture_files::Bmp24(2, 2, Quadrant));
  // The order matters, as each step starts from the state the one before it left. The failed load
  // must keep the bitmap, or clearing it afterwards would change nothing and cause no repaint.
  const std::vector<Step> steps = {
      {"load a bitmap", [&] { image->Picture().LoadFromFile(bitmapFile); }, true},
      {"switch Stretch on", [&] { image->SetStretch(true); }, true},
      {"switch Stretch on again", [&] { image->SetStretch(true); }, false},
      {"a failed load", [&] { EXPECT_ANY_THROW(image->Picture().LoadFromFile(bitmapFile + ".none")); }, false},
      {"clear the picture", [&] { image->Picture().SetGraphic(nullptr); }, true},
  };
  PaintCounter counter;
  image->installEventFilter(&counter);
  // Waits for the first paint after the window is shown, which would otherwise be credited to the
  // first step.
  ASSERT_TRUE(WaitUntil([&] { return counter.count > 0; }));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Lets leftover paints arrive before the count is reset. The longer run after the step gives a
    // queued repaint time to be delivered; one change may cause several paints, so only zero or
    // more is compared.
    RunEventsFor(20);
    counter.count = 0;
    step.act();
    RunEventsFor(50);
    EXPECT_EQ(counter.count > 0, step.repaints);
  }
}

}  // namespace

}  // namespace rgbhist::ui
