#pragma once

#include <cstddef>

// Watches and fails the allocations of the test's own thread, through a
// replacement of the global operator new that otherwise hands each request to
// the operator new it replaces (the sanitizer's, under ASan, so that its
// checks stay whole). A memory limit on the process would not do under ASan,
// which reserves terabytes of address space for itself and aborts instead of
// failing a request it cannot serve.
namespace allocation_probe {

// While it lives: records the largest request and the number of requests.
class Watch {
 public:
  Watch();
  ~Watch();
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  std::size_t Largest() const;
  std::size_t Count() const;
};

// While it lives: every request of at least `bytes` throws std::bad_alloc
// (nothrow forms return null).
class FailFrom {
 public:
  explicit FailFrom(std::size_t bytes);
  ~FailFrom();
  FailFrom(const FailFrom&) = delete;
  FailFrom& operator=(const FailFrom&) = delete;
};

// While it lives: the first `served` requests are served, the next fails, the
// later ones are served again. Failed() says whether that one came.
class FailOnce {
 public:
  explicit FailOnce(std::size_t served);
  ~FailOnce();
  FailOnce(const FailOnce&) = delete;
  FailOnce& operator=(const FailOnce&) = delete;

  bool Failed() const;
};

}  // namespace allocation_probe
