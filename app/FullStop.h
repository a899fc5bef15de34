#pragma once

#include <string>

namespace rgbhist::app {

// The error box's text: the message with "." appended when its last byte is
// above "." (0x2E), compared unsigned, so any multi-byte last character counts
// as above it; an empty message stays empty.
std::string WithFullStop(const std::string& message);

}  // namespace rgbhist::app
