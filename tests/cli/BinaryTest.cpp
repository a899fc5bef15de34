// The installed program itself: the same report as RunRgbhist, through its
// own buffered standard output, and a write failure on a full device.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "cli/RunHelpers.h"
#include "support/PhotoBuilder.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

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

// The program reads photos through a module it loads when the first one
// comes: it counts them as the readers linked in do, and a program without
// its module names it in each photo's failure and goes on with the rest.
TEST(Binary, ReadsPhotosThroughItsModule) {
  TempDir dir;
  PngFixture png;
  png.width = 2;
  png.samples = {1, 2, 3, 250, 251, 252};
  JpegFixture jpeg;
  jpeg.samples.assign(16 * 16 * 3, 77);
  const std::vector<std::string> args = {"--format=jsonl", dir.Write("p.png", PngFile(png)),
                                         dir.Write("j.jpg", JpegFile(jpeg)), dir.Write("b.bmp", StatsBmp())};
  const RunResult expected = RunTool(args);
  ASSERT_EQ(expected.status, 0) << expected.err;
  std::string arguments;
  for (const std::string& arg : args) arguments += " '" + arg + "'";
  const std::string out = (dir.Path() / "out.txt").string();
  const std::string err = (dir.Path() / "err.txt").string();
  EXPECT_EQ(Shell(std::string(RGBHIST_BINARY) + arguments + " >'" + out + "' 2>'" + err + "'"), 0);
  EXPECT_EQ(ReadAll(out), expected.out);
  EXPECT_EQ(ReadAll(err), "");

  const std::filesystem::path alone = dir.Path() / "bin" / "rgbhist";
  std::filesystem::create_directory(alone.parent_path());
  std::filesystem::copy_file(RGBHIST_BINARY, alone);
  EXPECT_EQ(Shell(alone.string() + arguments + " >'" + out + "' 2>'" + err + "'"), 1);
  const std::string lines = ReadAll(out);
  EXPECT_NE(lines.find(RunTool({"--format=jsonl", args.back()}).out), std::string::npos) << lines;
  const std::string notices = ReadAll(err);
  for (const std::string& photo : {args[1], args[2]}) {
    EXPECT_NE(notices.find("rgbhist: " + photo + ": cannot read photos: rgbhist-photo.so: not found\n"),
              std::string::npos)
        << notices;
  }
}

// Under an address-space limit, far more jobs than files start threads only
// as the files need them, so that the threads' stacks leave the counting
// the memory it needs: the output is that of -j 1, run after run. (The
// sanitizers reserve more address space than the limit leaves.)
TEST(Binary, ManyJobsUnderAMemoryLimitGiveTheOutputOfOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "built with a sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "built with a sanitizer";
#endif
#endif
  TempDir dir;
  for (int i = 0; i < 60; ++i) dir.Write("p" + std::to_string(100 + i) + ".bmp", StatsBmp());
  const std::string folder = dir.Path().string();
  const RunResult one = RunTool({"-j", "1", folder});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string out = (dir.Path() / "out.txt").string();
  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    EXPECT_EQ(Shell("prlimit --as=200000000 " + std::string(RGBHIST_BINARY) + " -j 1024 '" + folder + "' >'" + out +
                    "' 2>/dev/null"),
              0);
    EXPECT_EQ(ReadAll(out), one.out);
  }
}

// The program running with its standard input and output on pipes.
class Child {
 public:
  explicit Child(const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    std::vector<char*> argv = {const_cast<char*>(RGBHIST_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      ::execv(RGBHIST_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~Child() {
    CloseInput();
    ::close(output_);
    if (pid_ > 0) Wait();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Send(const std::string& text) const {
    EXPECT_EQ(::write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void CloseInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  // One line of its output, waiting at most `seconds`; empty when none came.
  std::string Line(int seconds) {
    for (;;) {
      if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end + 1);
        pending_.erase(0, end + 1);
        return line;
      }
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, seconds * 1000) <= 0) return {};
      char block[4096];
      const ssize_t got = ::read(output_, block, sizeof block);
      if (got <= 0) return {};
      pending_.append(block, static_cast<std::size_t>(got));
    }
  }
  void Kill(int signal) const { ::kill(pid_, signal); }
  // The wait status.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

// A list on a pipe is counted as it comes: the first file's line is out
// before the second name is given.
TEST(Binary, CountsAListAsItComes) {
  TempDir dir;
  const std::string first = dir.Write("first.bmp", StatsBmp());
  const std::string second = dir.Write("second.bmp", OneByOneBmp());
  Child child({"--format=jsonl", "--files-from=-"});
  child.Send(first + "\n");
  EXPECT_EQ(child.Line(30), RunTool({"--format=jsonl", first}).out);
  child.Send(second + "\n");
  EXPECT_EQ(child.Line(30), RunTool({"--format=jsonl", second}).out);
  child.CloseInput();
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Interrupted, a run leaves the output file as it was, and nothing beside it.
TEST(Binary, AnInterruptedRunLeavesTheOutputFileAsItWas) {
  TempDir dir;
  const std::string picture = dir.Write("p.bmp", StatsBmp());
  const std::string target = dir.Write("report.csv", {'o', 'l', 'd'});
  Child child({"-o", target, "--files-from=-"});
  child.Send(picture + "\n");
  // The temporary file is there once the run has begun.
  const auto temporaries = [&] {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      found += entry.path().filename().string().starts_with(".rgbhist-") ? 1 : 0;
    }
    return found;
  };
  for (int i = 0; i < 3000 && temporaries() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(temporaries(), 1);
  child.Kill(SIGTERM);
  const int status = child.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(temporaries(), 0);
}

}  // namespace

}  // namespace rgbhist::cli
