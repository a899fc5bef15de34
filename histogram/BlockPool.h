#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Blocks of memory for the counting's tables and read buffers, kept for
// reuse by every thread of the process. Fresh memory costs the system a page
// fault for every 4 KiB on its first touch, which on some machines costs more
// than counting the pixels of those 4 KiB; so blocks are carved from 2 MiB
// chunks that the system is asked to back with huge pages (one fault a
// chunk), and a block given back serves the next table or buffer. The pool
// holds at most as many blocks as were ever in use at once.
class BlockPool {
 public:
  static constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

  BlockPool() = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of kBlockBytes, aligned for any scalar; throws std::bad_alloc.
  void* Take();
  void Give(void* block);

  // The process's pools: tables of counters, all zero when taken and given
  // back; and buffers whose bytes are whatever their last user left.
  static BlockPool& Zeroed();
  static BlockPool& Scratch();

 private:
  void AddChunk();  // with mutex_ held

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

// A buffer of `bytes` for rows read from a file: a scratch block when it fits
// one, else memory of its own. Its bytes are not zeroed.
class ScratchBuffer {
 public:
  explicit ScratchBuffer(std::size_t bytes);
  std::uint8_t* Data() const { return data_; }

 private:
  PooledBlock block_;
  std::unique_ptr<std::uint8_t[]> own_;
  std::uint8_t* data_ = nullptr;
};
