#include "base/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "base/GraphicsErrors.h"

namespace rgbhist::base {

namespace {

// Enough that the system call per buffer costs little against copying it.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
// A read of a page or more skips the buffer: one read(2) then costs about
// what copying the bytes a second time would.
constexpr std::size_t kDirectReadBytes = std::size_t{4} << 10;
// Near the start of the file the buffer is filled one page at a time: a
// reader that wants only the headers there, then reads the pixel data its
// own way (ReadAt), so reads little twice.
constexpr std::size_t kHeadBytes = std::size_t{4} << 10;

}  // namespace

FileStream::FileStream(const std::string& fileName) {
  // Without blocking: a FIFO's open waits for a writer, maybe forever. Only
  // a regular file is kept, and its reads never wait, whatever the flag.
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) throw EFOpenError(fileName);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError(fileName);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

FileStream::FileStream(int fd, std::span<const std::uint8_t> start)
    : fd_(fd), stream_(true), size_(std::numeric_limits<std::uint64_t>::max()) {
  buffer_.resize(std::max(kBufferBytes, start.size()));
  std::copy(start.begin(), start.end(), buffer_.begin());
  bufferEnd_ = start.size();
}

FileStream FileStream::OfStream(int fd, std::span<const std::uint8_t> start) { return FileStream(fd, start); }

FileStream::~FileStream() {
  if (fd_ >= 0 && !stream_) ::close(fd_);
}

std::size_t FileStream::ReadFromFile(void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // Large requests are split: read(2) moves at most about 2 GiB at a time.
    std::size_t chunk = std::min<std::size_t>(count - done, std::size_t{1} << 30);
    ssize_t got = ::read(fd_, out + done, chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EReadError();
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t FileStream::ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const {
  if (stream_) throw EReadError();
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::uint64_t at = offset + done;
    if (at >= size_ || at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const std::size_t chunk = std::min<std::size_t>(count - done, std::size_t{1} << 30);
    const ssize_t got = ::pread(fd_, out + done, chunk, static_cast<off_t>(at));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw EReadError();
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t FileStream::TakeBuffered(unsigned char* out, std::size_t count) {
  const std::size_t taken = std::min(count, Buffered());
  if (taken > 0) std::memcpy(out, buffer_.data() + bufferBegin_, taken);
  bufferBegin_ += taken;
  return taken;
}

std::size_t FileStream::ReadSome(void* buffer, std::size_t count) {
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = TakeBuffered(out, count);
  if (done < count) {
    // The buffer is spent: what it held lies behind the file's offset now.
    const std::size_t rest = count - done;
    bufferBegin_ = bufferEnd_ = 0;
    if (rest >= kDirectReadBytes) {
      done += ReadFromFile(out + done, rest);
    } else {
      // Never more buffer than the file has bytes.
      if (buffer_.empty()) buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, size_)));
      const std::size_t fill = position_ + done < kHeadBytes ? std::min(kHeadBytes, buffer_.size()) : buffer_.size();
      bufferEnd_ = ReadFromFile(buffer_.data(), fill);
      done += TakeBuffered(out + done, rest);
    }
  }
  position_ += done;
  return done;
}

void FileStream::ReadExact(void* buffer, std::size_t count) {
  if (ReadSome(buffer, count) != count) throw EReadError();
}

std::vector<std::uint8_t> FileStream::ReadRest(std::uint64_t limit) {
  if (stream_) {
    // Grown as the bytes come, not to the limit at once.
    std::vector<std::uint8_t> data;
    while (data.size() < limit) {
      const std::size_t had = data.size();
      data.resize(had + static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, limit - had)));
      const std::size_t got = ReadSome(data.data() + had, data.size() - had);
      data.resize(had + got);
      if (got == 0) break;
    }
    return data;
  }
  std::uint64_t wanted = std::min(Remaining(), limit);
  if (wanted > std::numeric_limits<std::size_t>::max()) throw EOutOfMemory();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(wanted));
  data.resize(ReadSome(data.data(), data.size()));
  return data;
}

void FileStream::Seek(std::uint64_t offset) {
  if (offset > size_ || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) throw EReadError();
  // A move within what was read ahead keeps the buffer.
  const std::uint64_t bufferStart = position_ - bufferBegin_;
  if (offset >= bufferStart && offset - bufferStart <= bufferEnd_) {
    bufferBegin_ = static_cast<std::size_t>(offset - bufferStart);
    position_ = offset;
    return;
  }
  if (stream_) {
    // Only ahead: what lies between is read and dropped.
    if (offset < position_) throw EReadError();
    std::vector<std::uint8_t> dropped(kBufferBytes);
    while (position_ < offset) {
      const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(dropped.size(), offset - position_));
      if (ReadSome(dropped.data(), step) != step) throw EReadError();
    }
    return;
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw EReadError();
  bufferBegin_ = bufferEnd_ = 0;
  position_ = offset;
}

}  // namespace rgbhist::base
