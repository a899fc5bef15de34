#pragma once

#include <exception>
#include <string>

namespace rgbhist::base {

// The failure family every layer shares. A failure carries the text the user
// is shown; the window turns it into the error box, the command-line tool into
// a line on standard error.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// The silent member: the error display drops it without a word.
class EAbort : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The message a failure of any kind reaches the user with: members of the
// family and other standard-library failures give their own text, exhausted
// memory "Out of memory", anything else nothing.
std::string FailureMessage(std::exception_ptr failure);

}  // namespace rgbhist::base
