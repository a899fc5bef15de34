#pragma once

#include <exception>
#include <functional>

namespace rgbhist::base {

// The event loop's guard, placed at the edge of our own code. Qt's event and
// signal delivery is built without exception support, so a failure must not
// unwind through it: a handler bound to a Qt signal runs inside RunGuarded,
// which hands any failure that escapes it to the error display installed by
// the application object. Without one installed the failure propagates.
void SetFailureDisplay(std::function<void(std::exception_ptr)> display);
void RunGuarded(const std::function<void()>& handler);

}  // namespace rgbhist::base
