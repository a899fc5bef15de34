/*
 * Judges a message by its last byte alone: "Failed" gains a full stop, "Failed!" does not.
 */
#include "app/FullStop.h"

namespace rgbhist::app {

std::string WithFullStop(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + '.';
  return message;
}

}  // namespace rgbhist::app
