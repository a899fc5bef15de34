#pragma once

#include <QGuiApplication>

namespace rgbhist::ui {

// The busy cursor for the length of a scope: long work runs on the GUI thread
// without serving events, so the cursor is the only sign of it. The cursor is
// restored when the scope ends, also by a failure, and so before the error
// box shows that failure.
class TBusyCursor {
 public:
  TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace rgbhist::ui
