#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rgbhist {

// A FIFO that no writer opens: whoever opens it to read without O_NONBLOCK
// waits for ever, which no picture reader may do. So that such a fault fails
// its test instead of hanging it, a writer opens and closes the FIFO again and
// again once `patience` has passed: a reader waiting in open() or read() then
// sees the end of the data, and Rescued() tells that it had to.
class UnwrittenFifo {
 public:
  explicit UnwrittenFifo(std::filesystem::path path, std::chrono::milliseconds patience = std::chrono::seconds(10))
      : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path_.string());
    rescuer_ = std::jthread([this, patience](std::stop_token stop) { Rescue(stop, patience); });
  }
  ~UnwrittenFifo() {
    rescuer_.request_stop();
    rescuer_.join();
  }
  UnwrittenFifo(const UnwrittenFifo&) = delete;
  UnwrittenFifo& operator=(const UnwrittenFifo&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  bool Rescued() const { return rescued_; }

 private:
  void Rescue(const std::stop_token& stop, std::chrono::milliseconds patience) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    if (wake.wait_for(lock, stop, patience, [] { return false; }) || stop.stop_requested()) return;
    while (!stop.stop_requested()) {
      // Without a reader this open fails (ENXIO); with one it ends its wait.
      if (const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        rescued_ = true;
        ::close(fd);
      }
      wake.wait_for(lock, stop, std::chrono::milliseconds(10), [] { return false; });
    }
  }

  std::filesystem::path path_;
  std::atomic<bool> rescued_ = false;
  std::jthread rescuer_;
};

}  // namespace rgbhist
