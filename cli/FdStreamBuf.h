#pragma once

#include <streambuf>
#include <vector>

namespace rgbhist::cli {

// An output buffer over a file descriptor: text is gathered and written in
// large blocks. A failed write (a full disk, a closed pipe) makes this and
// every later write fail, which the stream reports as its bad state.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd, std::size_t capacity = 1 << 16);
  ~FdStreamBuf() override;
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

  // The errno of the write that failed; 0 while none has.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteAll(const char* data, std::size_t size);
  bool Drain();

  int fd_;
  bool failed_ = false;
  int error_ = 0;
  std::vector<char> buffer_;
};

}  // namespace rgbhist::cli
