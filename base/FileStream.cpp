#include "base/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/GraphicsErrors.h"

FileStream::FileStream(const std::string& fileName) {
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) throw EFOpenError(fileName);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError(fileName);
  }
  size_ = static_cast<std::uint64_t>(info.st_size);
}

FileStream::~FileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t FileStream::ReadSome(void* buffer, std::size_t count) {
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
  position_ += done;
  return done;
}

void FileStream::ReadExact(void* buffer, std::size_t count) {
  if (ReadSome(buffer, count) != count) throw EReadError();
}

std::vector<std::uint8_t> FileStream::ReadRest(std::uint64_t limit) {
  std::uint64_t wanted = std::min(Remaining(), limit);
  if (wanted > std::numeric_limits<std::size_t>::max()) throw EOutOfMemory();
  std::vector<std::uint8_t> data(static_cast<std::size_t>(wanted));
  data.resize(ReadSome(data.data(), data.size()));
  return data;
}

void FileStream::Seek(std::uint64_t offset) {
  if (offset > size_ || offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    throw EReadError();
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw EReadError();
  position_ = offset;
}
