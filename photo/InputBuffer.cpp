#include "photo/InputBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/FileStream.h"

namespace rgbhist::photo {

namespace {

struct ThreadBlock {
  std::vector<std::uint8_t> bytes;
  bool taken = false;
};

ThreadBlock& TheThreadBlock() {
  thread_local ThreadBlock block;
  return block;
}

}  // namespace

InputBuffer::InputBuffer(base::FileStream& file, std::size_t capacity) : file_(file) {
  ThreadBlock& thread = TheThreadBlock();
  if (!thread.taken) {
    if (thread.bytes.size() < capacity) thread.bytes.resize(capacity);
    thread.taken = true;
    borrowed_ = true;
    block_ = {thread.bytes.data(), capacity};
  } else {
    own_.resize(capacity);
    block_ = own_;
  }
}

InputBuffer::~InputBuffer() {
  if (borrowed_) TheThreadBlock().taken = false;
}

std::span<const std::uint8_t> InputBuffer::Next() {
  if (begin_ == end_) {
    begin_ = 0;
    end_ = file_.ReadSome(block_.data(), block_.size());
  }
  return {block_.data() + begin_, end_ - begin_};
}

void InputBuffer::Consume(std::size_t count) { begin_ += std::min(count, end_ - begin_); }

bool InputBuffer::Read(std::uint8_t* target, std::size_t count) {
  while (count > 0) {
    const auto bytes = Next();
    if (bytes.empty()) return false;
    const std::size_t taken = std::min(count, bytes.size());
    std::memcpy(target, bytes.data(), taken);
    Consume(taken);
    target += taken;
    count -= taken;
  }
  return true;
}

bool InputBuffer::Skip(std::uint64_t count) {
  const std::size_t buffered = end_ - begin_;
  if (count <= buffered) {
    begin_ += static_cast<std::size_t>(count);
    return true;
  }
  count -= buffered;
  begin_ = end_ = 0;
  if (count > file_.Remaining()) return false;
  file_.Seek(file_.Position() + count);
  return true;
}

}  // namespace rgbhist::photo
