/*
 * Tests that failures in click handlers, in the event loop and at start-up reach the user as error
 * boxes, and what the program does afterwards. A test sets up a BoxWatcher, causes a failure by a
 * click, a posted event or RunProgram, and compares the boxes recorded. The watcher also presses
 * OK, without which a modal box would keep the test waiting. The tests share one Application(), so
 * each watcher disconnects itself when it goes.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "app/Application.h"
#include "app/Entry.h"
#include "base/EventGuard.h"
#include "base/Exception.h"

namespace rgbhist::app {

namespace {

// What one error box showed, and the state of the program's windows then.
struct SeenBox {
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool okButton = false;
  bool modal = false;
  // Means something only when the watcher was given another window; without one it is true.
  bool otherWindowEnabled = true;
};

// Records every error box and closes it, as a user pressing OK would.
class BoxWatcher {
 public:
  // The connected lambda holds this watcher's address, so the destructor has to cut the connection
  // before the object is gone.
  explicit BoxWatcher(QWidget* other = nullptr) : other_(other) {
    connection_ = QObject::connect(Application(), &TApplication::errorBoxShown, [this](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      // Inside the lambda a failed ASSERT leaves only the lambda, not the test.
      ASSERT_NE(box, nullptr);
      SeenBox seen;
      seen.text = box->text();
      seen.caption = box->windowTitle();
      seen.icon = box->icon();
      seen.buttons = static_cast<int>(box->buttons().size());
      seen.okButton = box->button(QMessageBox::Ok) != nullptr;
      seen.modal = box->isModal() && QApplication::activeModalWidget() == box;
      seen.otherWindowEnabled = other_ == nullptr || other_->isEnabled();
      // Stored before the click, since the click closes the box.
      boxes.push_back(seen);
      box->button(QMessageBox::Ok)->click();
    });
  }
  ~BoxWatcher() { QObject::disconnect(connection_); }

  std::vector<SeenBox> boxes;

 private:
  // Not owned, and may be null; a window given here must outlive the watcher.
  QWidget* other_;
  QMetaObject::Connection connection_;
};

// A small window whose button's click handler runs `handler`, bound the way
// the main window binds its handlers.
struct FailingWindow {
  explicit FailingWindow(std::function<void()> handler) {
    button = new QPushButton("Fail", &window);
    button->resize(80, 30);
    // RunGuarded stands between the handler and Qt, whose signal delivery is not made for
    // exceptions passing through it.
    QObject::connect(button, &QPushButton::clicked, [handler = std::move(handler)] { base::RunGuarded(handler); });
    window.resize(200, 100);
    window.show();
    // The click needs a window that is really on the screen, so wait for it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  // Owned by window as its child, so it is not deleted here.
  QPushButton* button;
};

TEST(ErrorBox, FailingHandlerShowsItsMessageAndTheLoopGoesOn) {
  int calls = 0;
  FailingWindow failing([&calls] {
    ++calls;
    throw base::Exception("Bitmap image is not valid");
  });
  BoxWatcher watcher(&failing.window);

  QTest::mouseClick(failing.button, Qt::LeftButton);
  // The second click shows that the first failure left the button and the event handling working.
  QTest::mouseClick(failing.button, Qt::LeftButton);

  ASSERT_EQ(watcher.boxes.size(), 2u);
  EXPECT_EQ(calls, 2);
  for (const auto& box : watcher.boxes) {
    // The thrown text has no full stop; the box adds it.
    EXPECT_EQ(box.text, "Bitmap image is not valid.");
    EXPECT_EQ(box.caption, Application()->Title());
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.okButton);
    EXPECT_TRUE(box.modal);
    EXPECT_FALSE(box.otherWindowEnabled);
  }
  // The window is usable again once the box has gone.
  EXPECT_TRUE(failing.window.isEnabled());
  // The box opened in the middle of a click, so check that the button is not left pressed and the
  // mouse not left grabbed.
  EXPECT_FALSE(failing.button->isDown());
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(ErrorBox, AbortIsDroppedSilently) {
  FailingWindow failing([] { throw base::EAbort("never shown"); });
  BoxWatcher watcher;
  QTest::mouseClick(failing.button, Qt::LeftButton);
  EXPECT_TRUE(watcher.boxes.empty());
  EXPECT_TRUE(failing.window.isEnabled());
}

TEST(ErrorBox, StandardFailuresShowTheirText) {
  struct Case {
    std::function<void()> raise;
    QString shown;
  };
  // An empty message still brings up a box, and gets no full stop.
  const std::vector<Case> cases{
      {[] { throw std::bad_alloc(); }, "Out of memory."},
      {[] { throw std::runtime_error("disk on fire"); }, "disk on fire."},
      {[] { throw base::Exception(""); }, ""},
  };
  for (const auto& c : cases) {
    FailingWindow failing(c.raise);
    BoxWatcher watcher;
    QTest::mouseClick(failing.button, Qt::LeftButton);
    // Must be an ASSERT, as boxes[0] does not exist if no box came.
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, c.shown);
  }
}

// An object whose own event handling fails, outside any guarded handler.
class FailingReceiver : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw base::Exception("Late failure");
    return QObject::event(event);
  }
};

TEST(ErrorBox, TheEventLoopCatchesWhatNoHandlerGuarded) {
  FailingReceiver receiver;
  BoxWatcher watcher;
  // postEvent takes over the event, which must therefore come from new. It is delivered by
  // processEvents below, with no RunGuarded around the receiver.
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  ASSERT_EQ(watcher.boxes.size(), 1u);
  EXPECT_EQ(watcher.boxes[0].text, "Late failure.");
}

TEST(StartUp, FailureWhileBuildingTheWindowShowsABoxAndEndsWithZero) {
  struct Case {
    std::function<QWidget*()> create;
    QString shown;
  };
  // The thrown 42 is no exception object and has no text, yet a box appears, empty. The result is
  // 0 in both cases, so the exit code does not tell of the failure.
  const std::vector<Case> cases{
      {[]() -> QWidget* { throw base::Exception("Resource TForm1 not found"); }, "Resource TForm1 not found."},
      {[]() -> QWidget* { throw 42; }, ""},
  };
  for (const auto& c : cases) {
    BoxWatcher watcher;
    EXPECT_EQ(RunProgram(*Application(), c.create), 0);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, c.shown);
  }
}

TEST(StartUp, ClosingTheMainWindowEndsTheProgramWithZero) {
  QWidget* shown = nullptr;
  const int result = RunProgram(*Application(), [&shown] {
    shown = new QWidget;
    // A timer of 0 fires only once the event loop runs, so the window closes after start-up and
    // not during it.
    QTimer::singleShot(0, shown, [&shown] { shown->close(); });
    return shown;
  });
  EXPECT_EQ(result, 0);
}

}  // namespace

}  // namespace rgbhist::app
