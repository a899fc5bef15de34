#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "app/Application.h"
#include "app/Entry.h"
#include "picture/Bitmap.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "ui/Image.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PictureFiles.h"
#include "ui/Unit1.h"

namespace rgbhist::ui {

// The desktop's ways of opening a picture: a file named on the command line
// (a file manager's "Open With") and a file dropped on the window.
namespace {

QRgb Teal(int, int) { return qRgb(0, 128, 128); }

const std::vector<std::uint8_t> kNotABitmap = {'h', 'e', 'l', 'l', 'o', '\n'};

// What the window holds after the desktop opened a file in it, and what the
// user was shown.
struct Outcome {
  QStringList boxes;          // the error boxes' texts
  bool windowStayed = false;  // shown and enabled once the boxes have gone
  int bitmapWidth = -1;       // -1: no bitmap in the box
  bool stretch = false;
  QString fileName;
};
// The window as it opens, nothing opened.
const Outcome kUntouched{{}, true, -1, false, ""};

Outcome Seen(const TForm1& form, const QStringList& boxes) {
  Outcome seen;
  seen.boxes = boxes;
  seen.windowStayed = form.isVisible() && form.isEnabled();
  if (auto* bitmap = dynamic_cast<picture::TBitmap*>(form.Image1->Picture().Graphic()))
    seen.bitmapWidth = bitmap->Width();
  seen.stretch = form.Image1->Stretch();
  seen.fileName = form.OpenPictureDialog1->FileName();
  return seen;
}

void ExpectOutcome(const Outcome& seen, const Outcome& expected, const std::string& what) {
  EXPECT_EQ(seen.boxes.join(" | ").toStdString(), expected.boxes.join(" | ").toStdString()) << what;
  EXPECT_EQ(seen.windowStayed, expected.windowStayed) << what;
  EXPECT_EQ(seen.bitmapWidth, expected.bitmapWidth) << what;
  EXPECT_EQ(seen.stretch, expected.stretch) << what;
  EXPECT_EQ(seen.fileName.toStdString(), expected.fileName.toStdString()) << what;
}

// Records every error box's text and closes it, as a user pressing OK would;
// notes whether each came up over a shown main window.
class BoxWatcher {
 public:
  BoxWatcher() {
    connection_ = QObject::connect(app::Application(), &app::TApplication::errorBoxShown, [this](QWidget* box) {
      texts << static_cast<QMessageBox*>(box)->text();
      bool overWindow = false;
      for (QWidget* window : QApplication::topLevelWidgets())
        overWindow = overWindow || (qobject_cast<TForm1*>(window) && window->isVisible());
      everyBoxOverWindow = everyBoxOverWindow && overWindow;
      static_cast<QMessageBox*>(box)->accept();
    });
  }
  ~BoxWatcher() { QObject::disconnect(connection_); }
  QStringList texts;
  bool everyBoxOverWindow = true;

 private:
  QMetaObject::Connection connection_;
};

// Starts the program with `arguments` and, once its start-up has run and no
// box is up any more, records the window and closes it.
Outcome StartWith(const QStringList& arguments, int& result) {
  BoxWatcher watcher;
  std::optional<Outcome> seen;
  QTimer poll;
  int quietTicks = 0, ticks = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (seen || !Form1) return;
    // 100 ms of a shown window without a box: start-up is over.
    const bool quiet = Form1->isVisible() && !QApplication::activeModalWidget();
    quietTicks = quiet ? quietTicks + 1 : 0;
    if (quietTicks < 10 && ++ticks < 500) return;
    seen = Seen(*Form1, watcher.texts);
    Form1->close();
    QCoreApplication::quit();
  });
  poll.start(10);
  result = app::RunProgram(*app::Application(), arguments);
  EXPECT_TRUE(watcher.everyBoxOverWindow) << arguments.join(' ').toStdString();
  return seen.value_or(Outcome{});
}

TEST(OpenFromCommandLine, TheFirstArgumentOpensLikeAConfirmedChoice) {
  TempDir dir;
  const QString good = QString::fromStdString(dir.Write("photo.BMP", picture_files::Bmp24(4, 3, Teal)));
  const QString bad = QString::fromStdString(dir.Write("notes.bmp", kNotABitmap));
  const QString missing = QString::fromStdString((dir.Path() / "missing.bmp").string());
  struct Case {
    QStringList arguments;
    Outcome expected;
  };
  const std::vector<Case> cases{
      {{"Histogram"}, kUntouched},
      {{"Histogram", good}, {{}, true, 4, true, good}},
      {{"Histogram", "photo.BMP"}, {{}, true, 4, true, good}},  // relative to the working folder
      {{"Histogram", good, bad}, {{}, true, 4, true, good}},
      {{"Histogram", bad}, {{"Bitmap image is not valid."}, true, -1, true, bad}},
      {{"Histogram", missing}, {{"Cannot open file " + missing + "."}, true, -1, true, missing}},
  };
  const QString before = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(dir.Path().string()));
  for (const auto& c : cases) {
    int result = -1;
    const Outcome seen = StartWith(c.arguments, result);
    ExpectOutcome(seen, c.expected, c.arguments.join(' ').toStdString());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Form1, nullptr);
  }
  QDir::setCurrent(before);
}

std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls) {
  auto data = std::make_unique<QMimeData>();
  data->setUrls(urls);
  return data;
}

TEST(OpenByDropping, OneLocalFileOpensLikeAConfirmedChoice) {
  TempDir dir;
  const QString good = QString::fromStdString(dir.Write("photo.bmp", picture_files::Bmp24(5, 2, Teal)));
  const QString bad = QString::fromStdString(dir.Write("notes.bmp", kNotABitmap));
  auto text = std::make_unique<QMimeData>();
  text->setText(good);
  struct Case {
    const char* what;
    std::unique_ptr<QMimeData> data;
    bool accepted;
    Outcome expected;
  };
  std::vector<Case> cases;
  cases.push_back({"one file", Urls({QUrl::fromLocalFile(good)}), true, {{}, true, 5, true, good}});
  cases.push_back({"one broken file",
                   Urls({QUrl::fromLocalFile(bad)}),
                   true,
                   {{"Bitmap image is not valid."}, true, -1, true, bad}});
  cases.push_back({"two files", Urls({QUrl::fromLocalFile(good), QUrl::fromLocalFile(bad)}), false, kUntouched});
  cases.push_back({"a web address", Urls({QUrl("https://example.com/photo.bmp")}), false, kUntouched});
  cases.push_back(
      {"a folder", Urls({QUrl::fromLocalFile(QString::fromStdString(dir.Path().string()))}), false, kUntouched});
  cases.push_back({"a file name as text", std::move(text), false, kUntouched});
  for (const auto& c : cases) {
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    BoxWatcher watcher;
    // Where a user drops: over the image box, which leaves drops to the window.
    const QPoint at = form.Image1->mapTo(&form, form.Image1->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction, c.data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted) << c.what;
    QDropEvent drop(at, Qt::CopyAction, c.data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    EXPECT_EQ(drop.isAccepted(), c.accepted) << c.what;
    RunEventsFor(50);
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    ExpectOutcome(Seen(form, watcher.texts), c.expected, c.what);
    EXPECT_TRUE(watcher.everyBoxOverWindow) << c.what;
  }
}

}  // namespace

}  // namespace rgbhist::ui
