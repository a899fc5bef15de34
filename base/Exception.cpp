/*
 * Rethrows a captured failure to sort it by type; the clause for std::exception must come after
 * those for the classes derived from it.
 */
#include "base/Exception.h"

#include <new>
#include <utility>

namespace rgbhist::base {

std::string FailureMessage(std::exception_ptr failure) {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::bad_alloc&) {
    return EOutOfMemory().Message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return {};
  }
}

}  // namespace rgbhist::base
