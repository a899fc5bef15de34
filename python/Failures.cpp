/*
 * Turns C++ exceptions into Python ones, either raised through pybind11's translator or built as
 * objects to hand over. Both ways pick between the same two classes by Failure's cannotOpen flag.
 * RegisterFailures must run first, since the class pointers are null until then.
 */
#include "python/Failures.h"

#include <utility>

#include "base/Exception.h"
#include "base/GraphicsErrors.h"

namespace rgbhist::python {

namespace py = pybind11;

namespace {

// Owned by the module, which lives until the interpreter ends.
PyObject* error = nullptr;
PyObject* openError = nullptr;

}  // namespace

Failure FailureOf(std::exception_ptr failure) {
  try {
    // Rethrowing is how an exception_ptr's type is found; the catch for a failed open must stay
    // ahead of the catch-all to set the flag.
    std::rethrow_exception(std::move(failure));
  } catch (const base::EFOpenError& e) {
    return {true, e.Message()};
  } catch (...) {
    return {false, base::FailureMessage(std::current_exception())};
  }
}

void RegisterFailures(py::module_& module) {
  error = PyErr_NewExceptionWithDoc("rgbhist.Error",
                                    "A picture could not be counted; the message is the one rgbhist prints.",
                                    PyExc_ValueError, nullptr);
  if (error == nullptr) throw py::error_already_set();
  // With both bases, `except` for rgbhist.Error, ValueError or OSError catches an OpenError.
  const py::tuple bases = py::make_tuple(py::handle(error), py::handle(PyExc_OSError));
  openError = PyErr_NewExceptionWithDoc("rgbhist.OpenError",
                                        "The file could not be opened: missing, not a regular file, or not readable.",
                                        bases.ptr(), nullptr);
  if (openError == nullptr) throw py::error_already_set();
  // add_object takes a reference of its own, so the static pointers keep theirs.
  module.add_object("Error", py::handle(error));
  module.add_object("OpenError", py::handle(openError));
  // Only the family's own failures: pybind11 maps the standard ones
  // (std::bad_alloc to MemoryError and so on).
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      // Whatever the catch below doesn't match leaves the lambda, and pybind11 tries its next
      // translator.
      std::rethrow_exception(std::move(failure));
    } catch (const base::Exception&) {
      const Failure f = FailureOf(std::current_exception());
      PyErr_SetString(f.cannotOpen ? openError : error, f.message.c_str());
    }
  });
}

py::object FailureObject(const Failure& failure) {
  return py::reinterpret_borrow<py::object>(failure.cannotOpen ? openError : error)(failure.message);
}

}  // namespace rgbhist::python
