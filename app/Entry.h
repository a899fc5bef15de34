#pragma once

#include <functional>

class TApplication;
class QWidget;

// The program's entry once the application object exists: builds the main
// window, runs the event loop until the window is closed and destroys the
// window again. A failure while the window is built or first shown goes to
// the error box and ends the program. Returns 0 on every road.
int RunProgram(TApplication& application);

// The same with the main window made by `createWindow`, for tests.
int RunProgram(TApplication& application, const std::function<QWidget*()>& createWindow);
