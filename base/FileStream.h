#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rgbhist::base {

// A picture file opened for reading: an existing regular file only, opened
// once and without waiting (a FIFO, socket or device fails at once), closed
// when the stream goes. Small reads are served from a buffer, so that a
// picture of many short rows costs one read(2) per buffer, not per row;
// large reads go straight into the caller's buffer, so that long rows land in
// their final place without a second copy.
class FileStream {
 public:
  // Throws EFOpenError with the name as passed when the file is missing, is
  // not a regular file or cannot be read.
  explicit FileStream(const std::string& fileName);
  // A stream that is no regular file (a pipe, standard input) on `fd`, read
  // as it comes and never from behind: `start` holds the bytes already taken
  // from it, which come first. Its size is unknown, so Size() is the largest
  // there is; a Seek ahead reads up to the offset. `fd` stays open.
  static FileStream OfStream(int fd, std::span<const std::uint8_t> start);
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::uint64_t Size() const { return size_; }
  std::uint64_t Position() const { return position_; }
  std::uint64_t Remaining() const { return size_ - position_; }

  // Reads up to `count` bytes; fewer only at the end of the file.
  std::size_t ReadSome(void* buffer, std::size_t count);
  // Reads exactly `count` bytes or throws EReadError.
  void ReadExact(void* buffer, std::size_t count);
  // Reads the rest of the file, at most `limit` bytes (EReadError past it is
  // not raised: the caller decides what a longer file means).
  std::vector<std::uint8_t> ReadRest(std::uint64_t limit);
  // Reads up to `count` bytes at `offset`, fewer only at the end of the file,
  // without moving the stream or touching its buffer: several threads may
  // read their own parts of the file at once. A regular file only (CanReadAt).
  std::size_t ReadAt(void* buffer, std::size_t count, std::uint64_t offset) const;
  bool CanReadAt() const { return !stream_; }
  // Moves to an absolute offset within the file; EReadError past its end.
  void Seek(std::uint64_t offset);

 private:
  FileStream(int fd, std::span<const std::uint8_t> start);
  // read(2) at the file's own offset until `count` bytes or the end.
  std::size_t ReadFromFile(void* buffer, std::size_t count);
  std::size_t Buffered() const { return bufferEnd_ - bufferBegin_; }
  std::size_t TakeBuffered(unsigned char* out, std::size_t count);

  int fd_ = -1;
  bool stream_ = false;  // read as it comes; fd_ is not ours
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;  // of the next byte a caller gets
  // Bytes read ahead of position_: buffer_[bufferBegin_, bufferEnd_).
  std::vector<std::uint8_t> buffer_;
  std::size_t bufferBegin_ = 0;
  std::size_t bufferEnd_ = 0;
};

}  // namespace rgbhist::base
