#pragma once

#include <cstddef>
#include <memory_resource>
#include <new>
#include <optional>

namespace rgbhist {

// Memory that runs out: the heap's, but only for the first `granted`
// allocations; every later one is refused with std::bad_alloc until Lift().
// It counts what it has handed out and not yet been given back.
class LimitedMemory : public std::pmr::memory_resource {
 public:
  explicit LimitedMemory(std::size_t granted) : left_(granted) {}

  void Lift() { left_.reset(); }
  std::size_t BytesInUse() const { return inUse_; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (left_) {
      if (*left_ == 0) throw std::bad_alloc();
      --*left_;
    }
    void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    inUse_ += bytes;
    return block;
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    inUse_ -= bytes;
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::optional<std::size_t> left_;
  std::size_t inUse_ = 0;
};

}  // namespace rgbhist
