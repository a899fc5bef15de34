#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <optional>

#include "app/Application.h"
#include "app/Entry.h"
#include "ui/Unit1.h"

namespace rgbhist::app {

// The window and its error boxes show the application icon MAINICON, and
// the desktop knows the program by its desktop entry's name.
namespace {

// MAINICON's one image, 32 x 32, as the file the program is built with holds it.
QImage MainIcon() {
  return QImage(QStringLiteral(RGBHIST_SOURCE_DIR "/ui/resources/MAINICON.ico")).convertToFormat(QImage::Format_ARGB32);
}

QImage At32(const QIcon& icon) { return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(WindowIcon, TheMainWindowAndItsErrorBoxesShowMainicon) {
  const QImage expected = MainIcon();
  ASSERT_EQ(expected.size(), QSize(32, 32));
  ASSERT_FALSE(expected.allGray());  // the blue buildings, not a blank stand-in

  std::optional<QImage> windowIcon;
  std::optional<QImage> boxIcon;
  const auto connection = QObject::connect(Application(), &TApplication::errorBoxShown, [&](QWidget* box) {
    boxIcon = At32(box->windowIcon());
    static_cast<QMessageBox*>(box)->accept();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!ui::Form1 || !ui::Form1->isVisible() || QApplication::activeModalWidget()) return;
    if (!windowIcon) {
      windowIcon = At32(ui::Form1->windowIcon());
      // A failure in a handler brings up the error box over the window.
      QTimer::singleShot(0, [] { Application()->ShowException("Shown over the window"); });
      return;
    }
    if (boxIcon) {
      ui::Form1->close();
      QCoreApplication::quit();
    }
  });
  poll.start(10);
  EXPECT_EQ(RunProgram(*Application(), QStringList{"Histogram"}), 0);
  QObject::disconnect(connection);

  ASSERT_TRUE(windowIcon.has_value());
  EXPECT_EQ(*windowIcon, expected);
  ASSERT_TRUE(boxIcon.has_value());
  EXPECT_EQ(*boxIcon, expected);
}

TEST(DesktopName, IsTheDesktopEntrysName) {
  // Wayland's app id, which the desktop matches to org.rgbhist.Histogram.desktop.
  EXPECT_EQ(QGuiApplication::desktopFileName().toStdString(), RGBHIST_APP_ID);
}

}  // namespace

}  // namespace rgbhist::app
