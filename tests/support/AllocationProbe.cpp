/*
 * Replaces the throwing, nothrow, array and aligned forms of global operator new, so that each
 * request first passes Admit and then goes on to the next definition that dlsym finds. Admit
 * decides from one thread-local record, which Watch, FailFrom and FailOnce arm in their
 * constructors and disarm in their destructors. Objects of different classes can live together,
 * but two of the same class on one thread share fields, so the inner one's end also switches off
 * the outer one.
 */
#include "support/AllocationProbe.h"

#include <dlfcn.h>

#include <cstdlib>
#include <limits>
#include <new>

namespace {

// Marks both failure settings as off.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

// Per thread, so that threads the test does not drive are left alone.
struct ProbeState {
  bool watching = false;
  std::size_t largest = 0;
  std::size_t count = 0;
  std::size_t failFrom = kNever;
  // Requests still to be served before the single failure; kNever while no failure is armed.
  std::size_t serveBeforeFailing = kNever;
  bool failed = false;
};
thread_local ProbeState probe;

// False when this request is to fail.
bool Admit(std::size_t size) {
  ProbeState& state = probe;
  if (state.watching) {
    // Counted before the decision, so refused requests show in the count and the largest size too.
    ++state.count;
    if (size > state.largest) state.largest = size;
  }
  // Tested ahead of the countdown, so a request refused for its size does not use up one of those
  // to be served.
  if (size >= state.failFrom) return false;
  if (state.serveBeforeFailing != kNever) {
    // With 2 to serve, two requests take the counter from 2 to 0; the third finds 0, disarms the
    // countdown and fails, and the fourth is served.
    if (state.serveBeforeFailing == 0) {
      state.serveBeforeFailing = kNever;
      state.failed = true;
      return false;
    }
    --state.serveBeforeFailing;
  }
  return true;
}

// The definition this file replaces: the next one in the lookup order.
template <typename Function>
Function Replaced(const char* name) {
  void* symbol = ::dlsym(RTLD_NEXT, name);
  if (symbol == nullptr) std::abort();
  return reinterpret_cast<Function>(symbol);
}

using Plain = void* (*)(std::size_t);
using Nothrow = void* (*)(std::size_t, const std::nothrow_t&);
using Aligned = void* (*)(std::size_t, std::align_val_t);
using AlignedNothrow = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&);

}  // namespace

// The mangled names are those of the Itanium C++ ABI for a 64-bit size_t.
void* operator new(std::size_t size) {
  // Looked up once, on the first call, and kept for later ones.
  static const Plain next = Replaced<Plain>("_Znwm");
  if (!Admit(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size) {
  static const Plain next = Replaced<Plain>("_Znam");
  if (!Admit(size)) throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  static const Nothrow next = Replaced<Nothrow>("_ZnwmRKSt9nothrow_t");
  // A refusal must come back as null here: an exception leaving a noexcept function would end the
  // program.
  return Admit(size) ? next(size, tag) : nullptr;
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  static const Nothrow next = Replaced<Nothrow>("_ZnamRKSt9nothrow_t");
  return Admit(size) ? next(size, tag) : nullptr;
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  static const Aligned next = Replaced<Aligned>("_ZnwmSt11align_val_t");
  if (!Admit(size)) throw std::bad_alloc();
  return next(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  static const Aligned next = Replaced<Aligned>("_ZnamSt11align_val_t");
  if (!Admit(size)) throw std::bad_alloc();
  return next(size, alignment);
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  static const AlignedNothrow next = Replaced<AlignedNothrow>("_ZnwmSt11align_val_tRKSt9nothrow_t");
  return Admit(size) ? next(size, alignment, tag) : nullptr;
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  static const AlignedNothrow next = Replaced<AlignedNothrow>("_ZnamSt11align_val_tRKSt9nothrow_t");
  return Admit(size) ? next(size, alignment, tag) : nullptr;
}

namespace allocation_probe {

Watch::Watch() {
  probe.watching = true;
  probe.largest = 0;
  probe.count = 0;
}
// Only stops the recording; the figures stay until the next Watch on this thread resets them.
Watch::~Watch() { probe.watching = false; }
std::size_t Watch::Largest() const { return probe.largest; }
std::size_t Watch::Count() const { return probe.count; }

FailFrom::FailFrom(std::size_t bytes) { probe.failFrom = bytes; }
FailFrom::~FailFrom() { probe.failFrom = kNever; }

FailOnce::FailOnce(std::size_t served) {
  probe.serveBeforeFailing = served;
  // Cleared so that the outcome of an earlier FailOnce is not reported as this one's.
  probe.failed = false;
}
FailOnce::~FailOnce() { probe.serveBeforeFailing = kNever; }
bool FailOnce::Failed() const { return probe.failed; }

}  // namespace allocation_probe
