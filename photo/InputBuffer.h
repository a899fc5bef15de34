#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ThreadKept.h"

namespace rgbhist::base {
class FileStream;
}

namespace rgbhist::photo {

// A file read in blocks, for decoders that ask for a few bytes at a time.
// The block is the thread's own, kept from one file to the next: a block
// allocated and zeroed for every file cost 64 KiB of writes each time, and
// beside the stream's buffer it passed what the allocator keeps at the top
// of its heap, so that every photo's pages went back to the system and
// faulted in again. A second buffer alive on the same thread gets a block
// of its own.
class InputBuffer {
 public:
  explicit InputBuffer(base::FileStream& file, std::size_t capacity = std::size_t{1} << 16);
  ~InputBuffer();
  InputBuffer(const InputBuffer&) = delete;
  InputBuffer& operator=(const InputBuffer&) = delete;

  // The bytes read but not yet consumed; when there are none, the next block
  // of the file is read first. Empty at the end of the file.
  std::span<const std::uint8_t> Next();
  // Marks the first `count` bytes of what Next gave as used.
  void Consume(std::size_t count);
  // Copies the next `count` bytes; false when the file ends first.
  bool Read(std::uint8_t* target, std::size_t count);
  // Passes over the next `count` bytes; false when the file ends first.
  bool Skip(std::uint64_t count);
  // The bytes not yet consumed, those of the file not yet read included;
  // for a stream of unknown size, the largest number there is.
  std::uint64_t Remaining() const;

 private:
  struct Block {
    std::vector<std::uint8_t> bytes;
  };

  base::FileStream& file_;
  base::ThreadKept<Block> kept_;
  std::span<std::uint8_t> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace rgbhist::photo
