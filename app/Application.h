#pragma once

#include <QApplication>
#include <exception>
#include <string>

namespace rgbhist::app {

// The application object: fixes the title and icon, guards the event loop so
// that a failure escaping an event handler reaches the error box instead of
// ending the program, and shows that box.
class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  const QString& Title() const { return title_; }

  // The error display: drops an EAbort, shows anything else.
  void HandleException(std::exception_ptr failure);
  // The error box: the message under the full-stop rule, captioned with the
  // title, an error icon and one OK button, every other window disabled while
  // it is up.
  void ShowException(const std::string& message);

  bool notify(QObject* receiver, QEvent* event) override;

 signals:
  // For tests: the box is up and modal; its text and caption are set.
  void errorBoxShown(QWidget* box);

 private:
  QString title_;
};

TApplication* Application();

}  // namespace rgbhist::app
