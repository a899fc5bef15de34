/*
 * Runs the tool on the process's own descriptors and returns its status as the exit code.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/FdStreamBuf.h"
#include "cli/Rgbhist.h"

int main(int argc, char** argv) {
  // With argc 0 there is no program name to skip.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  rgbhist::cli::FdStreamBuf buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  return rgbhist::cli::RunRgbhist(args, out, std::cerr, STDIN_FILENO, ::isatty(STDERR_FILENO) == 1);
}
