/*
 * Serves a file's bytes from a block in which begin_ to end_ marks what is read but not consumed.
 * Next refills the block only when that range is empty, so the file's own position runs ahead of
 * the consumer by the bytes still buffered.
 */
#include "photo/InputBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/FileStream.h"

namespace rgbhist::photo {

InputBuffer::InputBuffer(base::FileStream& file, std::size_t capacity) : file_(file) {
  if (kept_->bytes.size() < capacity) kept_->bytes.resize(capacity);
  block_ = {kept_->bytes.data(), capacity};
}

InputBuffer::~InputBuffer() = default;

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

std::uint64_t InputBuffer::Remaining() const {
  const std::uint64_t unread = file_.Remaining();
  // Saturates, so that the largest value, used for an unknown size, does not wrap round.
  return unread > UINT64_MAX - (end_ - begin_) ? UINT64_MAX : unread + (end_ - begin_);
}

bool InputBuffer::Skip(std::uint64_t count) {
  const std::size_t buffered = end_ - begin_;
  if (count <= buffered) {
    begin_ += static_cast<std::size_t>(count);
    return true;
  }
  // The file already stands past the buffered bytes: skipping 100 with 30 buffered seeks 70 ahead.
  count -= buffered;
  begin_ = end_ = 0;
  if (count > file_.Remaining()) return false;
  file_.Seek(file_.Position() + count);
  return true;
}

}  // namespace rgbhist::photo
