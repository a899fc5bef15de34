/*
 * Turns the arguments into one of three requests and supplies the texts for two of them, using no
 * Qt type, so that main can call it before an application object exists.
 */
#include "app/CommandLine.h"

namespace rgbhist::app {

CommandLineRequest ReadCommandLineRequest(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    // Whole arguments are compared, so "--help=all" matches nothing and the scan goes on to the
    // next one.
    if (argument == "--help" || argument == "-h") return CommandLineRequest::ShowHelp;
    if (argument == "--version") return CommandLineRequest::ShowVersion;
  }
  return CommandLineRequest::OpenWindow;
}

std::string UsageText() {
  return R"(Usage: Histogram [FILE]
Show a picture and chart its red, green and blue histograms.

FILE, a Windows bitmap (.bmp), icon (.ico), enhanced metafile (.emf) or
placeable Windows metafile (.wmf), is opened once the window is up; without
it the window opens empty. Qt's own options (-platform, -style...) are taken
before FILE is looked for.

  -h, --help     show this help and exit
  --version      show the version and exit

Counts for scripts: rgbhist --help.
)";
}

// RGBHIST_VERSION has to be a string literal, since it is joined to its neighbours at compile
// time.
std::string VersionText() { return "Histogram " RGBHIST_VERSION "\n"; }

}  // namespace rgbhist::app
