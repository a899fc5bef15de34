#pragma once

#include <string>
#include <vector>

namespace rgbhist::app {

// What the command line asks of the program before any window is made. The
// three GNU options are answered on standard output without a display; any
// other argument is left to the window (a picture file to open).
enum class CommandLineRequest { OpenWindow, ShowHelp, ShowVersion };

// The first of "--help", "-h" and "--version" among `arguments` (the program
// name not included) decides; without one, the window opens.
CommandLineRequest ReadCommandLineRequest(const std::vector<std::string>& arguments);

// `Histogram --help` and `Histogram --version`.
std::string UsageText();
std::string VersionText();

}  // namespace rgbhist::app
