/*
 * Holds one display for the whole process and hands it what escapes a guarded handler.
 */
#include "base/EventGuard.h"

#include <utility>

namespace rgbhist::base {

namespace {
std::function<void(std::exception_ptr)>& FailureDisplay() {
  static std::function<void(std::exception_ptr)> display;
  return display;
}
}  // namespace

void SetFailureDisplay(std::function<void(std::exception_ptr)> display) { FailureDisplay() = std::move(display); }

void RunGuarded(const std::function<void()>& handler) {
  // Tested before the handler runs: without a display the call stands outside the try, and its
  // failure reaches the caller unchanged.
  if (!FailureDisplay()) {
    handler();
    return;
  }
  try {
    handler();
  } catch (...) {
    FailureDisplay()(std::current_exception());
  }
}

}  // namespace rgbhist::base
