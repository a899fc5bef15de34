#pragma once

#include <string>

namespace rgbhist::app {

// The application title from the program file's path: the name after the
// last "/", cut at its first ".", every character after the first lower-cased.
std::string ApplicationTitleFromPath(const std::string& programPath);

}  // namespace rgbhist::app
