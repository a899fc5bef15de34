#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace rgbhist {

// Runs the event loop until `done()` holds or `timeoutMs` has passed;
// returns whether it holds. Works inside a modal dialog's loop as well.
template <typename Predicate>
bool WaitUntil(Predicate done, int timeoutMs = 5000) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return true;
}

// Runs the event loop for `ms` milliseconds.
inline void RunEventsFor(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace rgbhist
