#pragma once

#include <memory>

namespace rgbhist::base {

// A T that each thread makes once and keeps from one use to the next, lent
// to one user at a time: for the buffers and decoder states a reader needs
// for every file, whose fresh pages would otherwise fault in, and go back to
// the system, once a file. A second user on the same thread while the first
// holds it gets a T of its own. Each kind of user names a T of its own, so
// that two kinds never wait on one slot.
template <typename T>
class ThreadKept {
 public:
  ThreadKept() {
    Slot& slot = TheSlot();
    if (!slot.taken) {
      if (!slot.value) slot.value = std::make_unique<T>();
      slot.taken = true;
      value_ = slot.value.get();
    } else {
      own_ = std::make_unique<T>();
      value_ = own_.get();
    }
  }
  ~ThreadKept() {
    if (!own_) TheSlot().taken = false;
  }
  ThreadKept(const ThreadKept&) = delete;
  ThreadKept& operator=(const ThreadKept&) = delete;

  T& operator*() const { return *value_; }
  T* operator->() const { return value_; }

 private:
  struct Slot {
    std::unique_ptr<T> value;
    bool taken = false;
  };
  static Slot& TheSlot() {
    thread_local Slot slot;
    return slot;
  }

  std::unique_ptr<T> own_;  // when the thread's T is lent already
  T* value_ = nullptr;
};

}  // namespace rgbhist::base
