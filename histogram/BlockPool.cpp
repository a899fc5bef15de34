#include "histogram/BlockPool.h"

#include <sys/mman.h>

#include <new>

namespace rgbhist::histogram {

namespace {

constexpr std::size_t kChunkBytes = BlockPool::kChunkBytes;

// A chunk aligned to its size, so that the system can back it with one huge
// page; anonymous memory starts out all zero.
void* MapChunk(bool hugePages) {
  void* mapped = ::mmap(nullptr, 2 * kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* start = static_cast<std::uint8_t*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = (kChunkBytes - address % kChunkBytes) % kChunkBytes;
  if (head > 0) ::munmap(start, head);
  ::munmap(start + head + kChunkBytes, kChunkBytes - head);
  // Only advice: without huge pages the chunk works the same, at more faults.
  if (hugePages) ::madvise(start + head, kChunkBytes, MADV_HUGEPAGE);
  return start + head;
}

}  // namespace

void BlockPool::AddChunk() {
  auto* chunk = static_cast<std::uint8_t*>(MapChunk(hugePages_));
  free_.reserve(free_.size() + kChunkBytes / blockBytes_);
  // Taken from the chunk's start: of a chunk without huge pages, only the
  // pages of blocks in use are ever touched.
  for (std::size_t offset = kChunkBytes; offset > 0; offset -= blockBytes_)
    free_.push_back(chunk + offset - blockBytes_);
}

void* BlockPool::Take() {
  const std::lock_guard hold(mutex_);
  if (free_.empty()) AddChunk();
  void* block = free_.back();
  free_.pop_back();
  return block;
}

void BlockPool::Give(void* block) {
  const std::lock_guard hold(mutex_);
  // Room was reserved when the block's chunk came, so this cannot throw.
  free_.push_back(block);
}

BlockPool& BlockPool::Tables() {
  static BlockPool pool(kTableBytes, true);
  return pool;
}

BlockPool& BlockPool::Buffers() {
  static BlockPool pool(kBufferBytes, true);
  return pool;
}

PooledBlock& PooledBlock::operator=(PooledBlock&& other) noexcept {
  if (this != &other) {
    Release();
    pool_ = other.pool_;
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

ScratchBuffer::ScratchBuffer(std::size_t bytes) {
  if (bytes <= BlockPool::kBufferBytes) {
    block_ = PooledBlock(BlockPool::Buffers());
    data_ = static_cast<std::uint8_t*>(block_.Data());
  } else {
    own_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    data_ = own_.get();
  }
}

}  // namespace rgbhist::histogram
