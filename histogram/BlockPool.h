#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace rgbhist::histogram {

// Blocks of memory for the counting's tables and read buffers, kept for
// reuse by every thread of the process. Memory the process has not touched
// yet is dear: the system faults it in page by page, and on some machines
// its first touch costs more than counting the pixels it holds. So a block
// given back serves the next table or buffer, and the pool holds at most as
// many blocks as were ever in use at once. Blocks are carved from 2 MiB
// chunks, which the system may be asked to back with huge pages (one fault
// a chunk) where whole chunks are soon in use.
class BlockPool {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{2} << 20;
  static constexpr std::size_t kTableBytes = std::size_t{256} << 10;   // Tables()'s blocks
  static constexpr std::size_t kBufferBytes = std::size_t{256} << 10;  // Buffers()'s blocks

  // `blockBytes` divides kChunkBytes.
  BlockPool(std::size_t blockBytes, bool hugePages) : blockBytes_(blockBytes), hugePages_(hugePages) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  std::size_t BlockBytes() const { return blockBytes_; }
  // A block, aligned for any scalar; throws std::bad_alloc.
  void* Take();
  void Give(void* block);

  // The process's pools, each a chunk for eight threads. Tables: all zero
  // when taken and given back. Buffers: few enough reads for their cost to
  // vanish, whose bytes are whatever their last user left (smaller ones, of
  // plain pages, measured no faster).
  static BlockPool& Tables();
  static BlockPool& Buffers();

 private:
  void AddChunk();  // with mutex_ held

  std::size_t blockBytes_;
  bool hugePages_;
  std::mutex mutex_;
  std::vector<void*> free_;
};

// A block taken from a pool for as long as it lives. Move only.
class PooledBlock {
 public:
  PooledBlock() = default;
  explicit PooledBlock(BlockPool& pool) : pool_(&pool), data_(pool.Take()) {}
  PooledBlock(PooledBlock&& other) noexcept : pool_(other.pool_), data_(other.data_) { other.data_ = nullptr; }
  PooledBlock& operator=(PooledBlock&& other) noexcept;
  PooledBlock(const PooledBlock&) = delete;
  PooledBlock& operator=(const PooledBlock&) = delete;
  ~PooledBlock() { Release(); }

  void* Data() const { return data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void Release() {
    if (data_ != nullptr) pool_->Give(data_);
    data_ = nullptr;
  }

  BlockPool* pool_ = nullptr;
  void* data_ = nullptr;
};

// A buffer of `bytes` for rows read from a file: a block of the buffers'
// pool when it fits one, else memory of its own. Its bytes are not zeroed.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(std::size_t bytes);
  std::uint8_t* Data() const { return data_; }

 private:
  PooledBlock block_;
  std::unique_ptr<std::uint8_t[]> own_;
  std::uint8_t* data_ = nullptr;
};

}  // namespace rgbhist::histogram
