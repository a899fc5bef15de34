#pragma once

#include <QStringList>
#include <functional>

class QWidget;

namespace rgbhist::app {

class TApplication;

// The program's entry once the application object exists: builds the main
// window, runs the event loop until the window is closed and destroys the
// window again. A failure while the window is built or first shown goes to
// the error box and ends the program. Returns 0 on every road.
// `arguments` is the command line after Qt has taken its own options, the
// program first: a picture file named next is opened once the window is up,
// as a file chosen in the picture dialog is; the rest is ignored.
int RunProgram(TApplication& application, const QStringList& arguments);

// The same with the main window made by `createWindow`; the overload above
// passes the program's own TForm1.
int RunProgram(TApplication& application, const std::function<QWidget*()>& createWindow);

}  // namespace rgbhist::app
