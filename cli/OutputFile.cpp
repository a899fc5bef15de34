#include "cli/OutputFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/Exception.h"

namespace rgbhist::cli {

namespace {

constexpr std::array kSignals = {SIGINT, SIGTERM, SIGHUP};

// The temporary file a signal handler removes; read there, so a plain array.
char gTemporary[4096];
std::array<struct sigaction, kSignals.size()> gPrevious{};

extern "C" void RemoveAndDie(int signal) {
  ::unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  std::string pattern = FolderOf(path_) + "/.rgbhist-XXXXXX";
  if (pattern.size() >= sizeof gTemporary)
    throw base::Exception("cannot create a temporary file beside it: File name too long");
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // The signals wait while the file is made and its handler set up, so that
  // none can end the run between the two and leave the file behind.
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kSignals) sigaddset(&signals, signal);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &signals, &before);
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  const int error = errno;
  if (fd_ >= 0) {
    temporary_ = name.data();
    std::memcpy(gTemporary, temporary_.c_str(), temporary_.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemoveAndDie;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
    handling_ = true;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (fd_ < 0) throw base::Exception("cannot create a temporary file beside it: " + std::string(std::strerror(error)));
  // The mode the file has, or that a new file gets.
  struct stat info {};
  const mode_t mode = ::stat(path_.c_str(), &info) == 0 ? (info.st_mode & 07777) : (0666 & ~Umask());
  ::fchmod(fd_, mode);
}

OutputFile::~OutputFile() {
  if (handling_) {
    for (std::size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
  }
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

std::string OutputFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return std::strerror(errno);
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) return std::strerror(errno);
  temporary_.clear();
  return {};
}

}  // namespace rgbhist::cli
