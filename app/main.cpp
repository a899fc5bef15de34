#include <cstdio>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/Entry.h"

namespace {

// Help and version go to standard output as GNU programs print them; a write
// that fails (a full disk, a closed pipe) is a failure.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("Histogram: cannot write to standard output\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before the application object exists, so they need no display.
  switch (rgbhist::app::ReadCommandLineRequest(std::vector<std::string>(argv + 1, argv + argc))) {
    case rgbhist::app::CommandLineRequest::ShowHelp:
      return Print(rgbhist::app::UsageText());
    case rgbhist::app::CommandLineRequest::ShowVersion:
      return Print(rgbhist::app::VersionText());
    case rgbhist::app::CommandLineRequest::OpenWindow:
      break;
  }
  rgbhist::app::TApplication application(argc, argv);
  return rgbhist::app::RunProgram(application, application.arguments());
}
