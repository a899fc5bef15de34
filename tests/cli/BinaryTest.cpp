// The installed program itself: the same report as RunRgbhist, through its
// own buffered standard output, and a write failure on a full device.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "cli/RunHelpers.h"
#include "support/TempDir.h"

namespace {

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Binary, PrintsWhatRunRgbhistGives) {
  TempDir dir;
  // Large enough that the output takes several buffer loads.
  std::vector<std::string> args = {"--format=json"};
  for (int i = 0; i < 40; ++i) args.push_back(dir.Write("p" + std::to_string(i) + ".bmp", StatsBmp()));
  args.push_back((dir.Path() / "missing.bmp").string());
  const RunResult expected = RunTool(args);

  std::string command = RGBHIST_BINARY;
  for (const std::string& arg : args) command += " '" + arg + "'";
  const std::string out = (dir.Path() / "out.txt").string();
  const std::string err = (dir.Path() / "err.txt").string();
  EXPECT_EQ(Shell(command + " >'" + out + "' 2>'" + err + "'"), expected.status);
  EXPECT_EQ(ReadAll(out), expected.out);
  EXPECT_EQ(ReadAll(err), expected.err);

  EXPECT_EQ(Shell(command + " >/dev/full 2>'" + err + "'"), 1);
  EXPECT_NE(ReadAll(err).find("rgbhist: cannot write the output: No space left on device\n"), std::string::npos);
}

}  // namespace
