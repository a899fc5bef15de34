#include "app/Entry.h"

#include <QTimer>
#include <memory>

#include "app/Application.h"
#include "base/Exception.h"
#include "ui/Unit1.h"

namespace rgbhist::app {

namespace {

// The window is made in place so that Form1 refers to it before its
// constructor runs, and is set back to null when the constructor fails.
QWidget* CreateForm1() {
  void* memory = ::operator new(sizeof(ui::TForm1));
  ui::Form1 = static_cast<ui::TForm1*>(memory);
  try {
    return new (memory) ui::TForm1();
  } catch (...) {
    ui::Form1 = nullptr;
    ::operator delete(memory);
    throw;
  }
}

}  // namespace

int RunProgram(TApplication& application, const QStringList& arguments) {
  const QString file = arguments.value(1);
  const int result = RunProgram(application, [&file] {
    QWidget* window = CreateForm1();
    // Queued, so that it runs in the event loop once the window is shown.
    if (!file.isEmpty()) QTimer::singleShot(0, ui::Form1, [file] { ui::Form1->OpenPictureFile(file); });
    return window;
  });
  ui::Form1 = nullptr;
  return result;
}

int RunProgram(TApplication& application, const std::function<QWidget*()>& createWindow) {
  std::unique_ptr<QWidget> mainWindow;
  try {
    try {
      // Initialise: no hook is installed, so there is nothing to run.
      mainWindow.reset(createWindow());
      // This system gives a program no start-up show request, so the window
      // opens in its designed state.
      mainWindow->show();
      application.exec();
    } catch (const base::Exception&) {
      throw;
    } catch (const std::exception&) {
      throw base::Exception(base::FailureMessage(std::current_exception()));
    } catch (...) {
      throw base::Exception("");
    }
  } catch (const base::Exception& e) {
    application.ShowException(e.Message());
  }
  return 0;
}

}  // namespace rgbhist::app
