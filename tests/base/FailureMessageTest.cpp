/*
 * Checks the text FailureMessage gives for captured failures of several kinds, including a thrown
 * value that is no exception.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "base/Exception.h"

namespace rgbhist::base {

namespace {

// Captures the failure by its own type without a throw here, so an int works too.
template <typename Failure>
std::string MessageOf(Failure failure) {
  return FailureMessage(std::make_exception_ptr(failure));
}

// The int 42 carries no text and gives an empty string.
TEST(FailureMessage, EachKindOfFailureGivesTheTextTheUserSees) {
  EXPECT_EQ(MessageOf(Exception("Stream read error")), "Stream read error");
  EXPECT_EQ(MessageOf(EAbort("quiet")), "quiet");
  EXPECT_EQ(MessageOf(EOutOfMemory()), "Out of memory");
  EXPECT_EQ(MessageOf(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(MessageOf(std::runtime_error("disk full")), "disk full");
  EXPECT_EQ(MessageOf(42), "");
}

}  // namespace

}  // namespace rgbhist::base
