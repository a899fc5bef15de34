#include "app/Application.h"

#include <QAbstractButton>
#include <QFont>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>
#include <utility>
#include <vector>

#include "app/ApplicationTitle.h"
#include "app/FullStop.h"
#include "base/EventGuard.h"
#include "base/Exception.h"

// MAINICON is compiled into the static ui library; nothing there refers to
// it, so the linker would leave it out of the program unless it is named
// here. Qt's macro declares the resource's initializer where it stands,
// which must be outside any namespace.
static void InitUiResources() { Q_INIT_RESOURCE(ui); }

namespace rgbhist::app {

namespace {

// The form names the fonts its layout was drawn with; these are the nearest
// ones installed here (Liberation Sans has Arial's metrics).
void SubstituteDesignFonts() {
  const QStringList sans{"Liberation Sans", "Arimo", "DejaVu Sans"};
  QFont::insertSubstitutions("MS Sans Serif", sans);
  QFont::insertSubstitutions("System", sans);
  QFont::insertSubstitutions("Arial", sans);
}

// What a cancel-mode message does: any press or drag in progress ends.
void CancelMouseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown()) button->setDown(false);
  }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  title_ = QString::fromStdString(ApplicationTitleFromPath(applicationFilePath().toStdString()));
  setApplicationName(title_);
  // The desktop entry's name: Wayland's app id, by which the desktop finds
  // the entry's name and icon for the window (X11 goes by the class,
  // "Histogram", which the entry names as its StartupWMClass).
  setDesktopFileName(QStringLiteral(RGBHIST_APP_ID));
  InitUiResources();
  setWindowIcon(QIcon(":/MAINICON.ico"));
  setStyle(QStyleFactory::create("Fusion"));
  SubstituteDesignFonts();
  base::SetFailureDisplay([this](std::exception_ptr failure) { HandleException(std::move(failure)); });
}

TApplication::~TApplication() { base::SetFailureDisplay(nullptr); }

TApplication* Application() { return static_cast<TApplication*>(QCoreApplication::instance()); }

// The last line of defence, for a failure in an event handler that did not
// run inside RunGuarded.
bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void TApplication::HandleException(std::exception_ptr failure) {
  CancelMouseCapture();
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const base::EAbort&) {
    return;
  } catch (...) {
    ShowException(base::FailureMessage(std::current_exception()));
  }
}

void TApplication::ShowException(const std::string& message) {
  QPointer<QWidget> active = activeWindow();
  QPointer<QWidget> focus = focusWidget();
  std::vector<QPointer<QWidget>> disabled;
  for (QWidget* window : topLevelWidgets()) {
    if (window->isVisible() && window->isEnabled()) {
      window->setEnabled(false);
      disabled.emplace_back(window);
    }
  }

  QMessageBox box(QMessageBox::Critical, title_, QString::fromStdString(WithFullStop(message)), QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);  // a file name in the text is shown, never interpreted
  if (active) box.setScreen(active->screen());
  QMetaObject::invokeMethod(
      this, [this, &box] { emit errorBoxShown(&box); }, Qt::QueuedConnection);
  box.exec();

  for (const auto& window : disabled) {
    if (window) window->setEnabled(true);
  }
  if (active) active->activateWindow();
  if (focus) focus->setFocus();
}

}  // namespace rgbhist::app
