#pragma once

#include <exception>
#include <string>

#include <pybind11/pybind11.h>

namespace rgbhist::python {

// A failure of counting as Python hears of it: rgbhist.Error with the text
// the command-line tool prints, or rgbhist.OpenError (an Error and an
// OSError) when the file cannot be opened.
struct Failure {
  bool cannotOpen = false;
  std::string message;
};

Failure FailureOf(std::exception_ptr failure);

// Adds Error and OpenError to the module and has every failure of the
// family raised as one of them.
void RegisterFailures(pybind11::module_& module);

// The exception object for a failure, to be handed over rather than raised.
pybind11::object FailureObject(const Failure& failure);

}  // namespace rgbhist::python
