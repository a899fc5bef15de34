// Names of pictures that are no regular file: a FIFO, a socket, a device.
// Each fails at once in the tool (with the reason) and in the window's load
// ("Cannot open file NAME"), and the other files are still counted; nothing
// waits for a writer that never comes.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "cli/RunHelpers.h"
#include "picture/Picture.h"
#include "support/TempDir.h"

namespace rgbhist::cli {

namespace {

// Runs `job` on a thread of its own; should it still wait after 20 seconds,
// opens every FIFO in `fifos` for writing so that it can end, and fails.
template <typename Result>
Result WithoutWaiting(const std::function<Result()>& job, const std::vector<std::string>& fifos) {
  std::future<Result> done = std::async(std::launch::async, job);
  if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) return done.get();
  std::vector<int> writers;
  for (const std::string& fifo : fifos) writers.push_back(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  const Result result = done.get();
  for (const int writer : writers) {
    if (writer >= 0) ::close(writer);
  }
  ADD_FAILURE() << "it waited";
  return result;
}

std::string WindowMessage(const std::string& file) {
  try {
    picture::TPicture picture;
    picture.LoadFromFile(file);
  } catch (...) {
    return base::FailureMessage(std::current_exception());
  }
  return {};
}

class OddFileKinds : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"fifo.bmp", "fifo.png", "fifo.jpg", "fifo.ico", "fifo.wmf"}) {
      const std::string path = dir_.Path() / name;
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      fifos_.push_back(path);
    }
    const std::string socketName = dir_.Path() / "socket.bmp";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketName.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketName.c_str(), socketName.size() + 1);
    ASSERT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string device = dir_.Path() / "device.bmp";
    std::filesystem::create_symlink("/dev/zero", device);
    odd_ = fifos_;
    odd_.push_back(socketName);
    odd_.push_back(device);
  }
  void TearDown() override {
    if (listener_ >= 0) ::close(listener_);
  }

  TempDir dir_;
  int listener_ = -1;
  std::vector<std::string> fifos_;
  std::vector<std::string> odd_;
};

TEST_F(OddFileKinds, FailAtOnceInTheToolAndTheOthersAreCounted) {
  const std::string good = dir_.Write("good.bmp", OneByOneBmp());
  for (const std::string& odd : odd_) {
    SCOPED_TRACE(odd);
    const RunResult r = WithoutWaiting<RunResult>([&] { return RunTool({odd, good}); }, fifos_);
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, testing::StartsWith("rgbhist: " + odd + ": cannot open: "));
    EXPECT_EQ(r.out, RunTool({good}).out);
  }
  const RunResult all = WithoutWaiting<RunResult>(
      [&] {
        std::vector<std::string> args = {"-j", "4"};
        args.insert(args.end(), odd_.begin(), odd_.end());
        return RunTool(args);
      },
      fifos_);
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(Lines(all.err).size(), odd_.size());
}

TEST_F(OddFileKinds, FailAtOnceInTheWindowsLoad) {
  for (const std::string& odd : odd_) {
    // The window knows no PNG or JPEG: they fail on their extension first.
    const std::string extension = std::filesystem::path(odd).extension();
    if (extension == ".png" || extension == ".jpg") continue;
    SCOPED_TRACE(odd);
    EXPECT_EQ(WithoutWaiting<std::string>([&] { return WindowMessage(odd); }, fifos_), "Cannot open file " + odd);
  }
}

}  // namespace

}  // namespace rgbhist::cli
