/*
 * Characters queue in one block until it runs out of room or is flushed, then go to the descriptor
 * through a loop that finishes partial writes and retries interrupted ones.
 */
#include "cli/FdStreamBuf.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rgbhist::cli {

FdStreamBuf::FdStreamBuf(int fd, std::size_t capacity) : fd_(fd), buffer_(capacity) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// A failure here can no longer be read through Error(), so flush first to learn of it. The
// descriptor stays open.
FdStreamBuf::~FdStreamBuf() { Drain(); }

bool FdStreamBuf::WriteAll(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in.
      error_ = written < 0 ? errno : EIO;
      failed_ = true;
      break;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return !failed_;
}

bool FdStreamBuf::Drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  // The queue is emptied before the write, so text that fails to go out is dropped, not retried.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return WriteAll(buffer_.data(), pending);
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

std::streamsize FdStreamBuf::xsputn(const char* text, std::streamsize count) {
  const auto size = static_cast<std::size_t>(count);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(count));
    return count;
  }
  // A block larger than the room left goes out directly, after what is queued.
  if (!Drain() || !WriteAll(text, size)) return 0;
  return count;
}

int FdStreamBuf::sync() { return Drain() ? 0 : -1; }

}  // namespace rgbhist::cli
