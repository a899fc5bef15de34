#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rgbhist::cli {

namespace ordered_jobs {

// `count` places for values of T, their memory taken at once but touched
// only as places are filled, so that a long window costs nothing until
// items come, and no thread allocates on the way.
template <typename T>
class Places {
 public:
  explicit Places(std::size_t count) : filled_(count, 0), values_(std::allocator<T>().allocate(count)) {}
  ~Places() {
    for (std::size_t i = 0; i < filled_.size(); ++i) {
      if (filled_[i] != 0) std::destroy_at(values_ + i);
    }
    std::allocator<T>().deallocate(values_, filled_.size());
  }
  Places(const Places&) = delete;
  Places& operator=(const Places&) = delete;

  bool Filled(std::size_t i) const { return filled_[i] != 0; }
  const T& operator[](std::size_t i) const { return values_[i]; }
  void Fill(std::size_t i, T value) {
    std::construct_at(values_ + i, std::move(value));
    filled_[i] = 1;
  }
  T Take(std::size_t i) {
    T value = std::move(values_[i]);
    std::destroy_at(values_ + i);
    filled_[i] = 0;
    return value;
  }

 private:
  std::vector<char> filled_;
  T* values_;
};

}  // namespace ordered_jobs

// How many items may be taken ahead of the one consumed: a few for each job,
// and a number more, enough that the producers go on while the consumer,
// which needs a processor of its own now and then, waits a few milliseconds
// for one they hold.
inline constexpr std::size_t kItemsAheadPerJob = 4;
inline constexpr std::size_t kItemsAheadOfAll = 256;

// Runs produce(item) for every item that next() gives, until it gives none,
// on up to `jobs` threads, and hands each item with its result to
// consume(item, result) on the calling thread, in the order next() gave
// them, as soon as it and all before it are there. At most
// kItemsAheadPerJob x jobs + kItemsAheadOfAll items are taken ahead of the
// one consumed, in places made before any thread starts, so a
// slow consumer holds the producers back and a long list is never held
// whole. consume returns false to stop: nothing more is started, and what
// runs is finished and dropped. produce must not throw.
//
// With more than one job, next() runs on a thread of its own, which lists
// ahead as far as the window allows while the producers work: a producer
// that finishes takes the next item listed without waiting for a call to
// next(), and next() may block (a list being read) without holding up
// either the producers or the results waiting to be consumed. The lister
// sleeps while the window is full, until half of it is free again or a
// producer runs out of items.
//
// Producer threads are started as items are listed, one more each time
// every producer started holds an item and another item waits, so a short
// list starts no more of them than it has items, and quick items need few:
// every thread takes memory (its stack) until the run ends, which under a
// memory limit the counting may need. A thread that cannot be started (a process or memory limit)
// leaves the work to those that did; when no producer started, the calling
// thread produces as well as consumes, in the same order, and when not even
// the lister started, it does everything itself.
template <typename Item, typename Result, typename Next, typename Produce, typename Consume>
void RunInOrderFrom(std::size_t jobs, Next next, Produce produce, Consume consume) {
  const auto alone = [&] {
    while (std::optional<Item> item = next()) {
      Result result = produce(*item);
      if (!consume(*item, result)) return;
    }
  };
  if (jobs <= 1) return alone();

  const std::size_t window = kItemsAheadPerJob * jobs + kItemsAheadOfAll;
  // Item i and its result sit in place i % window.
  ordered_jobs::Places<Item> items(window);
  ordered_jobs::Places<Result> results(window);
  std::mutex mutex;
  std::condition_variable listedOne;  // producers: an item was listed, the list ended, or the run stops
  std::condition_variable room;       // the lister: it may list again, or the run stops
  std::condition_variable ready;      // the consumer: its result is there, a thread is wanted, or the list ended
  std::size_t listed = 0;             // items next() gave so far
  std::size_t claimed = 0;            // items a producer took, always the earliest listed
  std::size_t consumed = 0;           // results consumed so far
  bool ended = false;                 // next() gave no more
  bool stop = false;
  bool listerWaits = false;
  bool consumerWaits = false;
  std::size_t waiting = 0;   // producers waiting for an item
  std::size_t idle = 0;      // producers started and holding no item
  std::size_t started = 0;   // producers started
  std::size_t limit = jobs;  // producers that may be started: fewer once one could not be

  // Each of these with the lock held.
  const auto wantsThread = [&] { return !stop && started < limit && idle == 0 && claimed < listed; };
  const auto producesItself = [&] { return limit == 0 && claimed < listed; };
  const auto headDone = [&] { return consumed < listed && results.Filled(consumed % window); };
  const auto mayList = [&] { return listed < consumed + window && (listed - consumed <= window / 2 || waiting > 0); };

  const auto list = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stop) return;
      if (listed == consumed + window) {
        listerWaits = true;
        room.wait(lock, [&] { return stop || mayList(); });
        listerWaits = false;
        continue;
      }
      lock.unlock();
      std::optional<Item> item = next();
      lock.lock();
      if (stop) return;
      if (!item) {
        ended = true;
        listedOne.notify_all();
        if (consumerWaits) ready.notify_one();
        return;
      }
      items.Fill(listed % window, std::move(*item));
      ++listed;
      if (waiting > 0) listedOne.notify_one();
      if (consumerWaits && (wantsThread() || producesItself())) ready.notify_one();
    }
  };
  // Produces item i with the lock held, releasing it meanwhile; the item
  // stays in its place until its result is consumed.
  const auto produceAt = [&](std::unique_lock<std::mutex>& lock, std::size_t i) {
    const Item& item = items[i % window];
    lock.unlock();
    Result result = produce(item);
    lock.lock();
    results.Fill(i % window, std::move(result));
  };
  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stop) return;
      if (claimed == listed) {
        if (ended) return;
        ++waiting;
        if (listerWaits && mayList()) room.notify_one();
        listedOne.wait(lock, [&] { return stop || ended || claimed < listed; });
        --waiting;
        continue;
      }
      const std::size_t i = claimed++;
      --idle;
      if (consumerWaits && wantsThread()) ready.notify_one();
      produceAt(lock, i);
      ++idle;
      if (consumerWaits && i == consumed) ready.notify_one();
    }
  };

  // Joined on the way out, after their last result; declared after all
  // they use.
  std::vector<std::jthread> threads;
  threads.reserve(jobs + 1);
  try {
    threads.emplace_back(list);
  } catch (const std::system_error&) {
    return alone();
  }
  std::unique_lock lock(mutex);
  for (;;) {
    if (wantsThread()) {
      // Counted before it runs, so that its first item finds it idle.
      ++started;
      ++idle;
      lock.unlock();
      bool startedOne = true;
      try {
        threads.emplace_back(work);
      } catch (const std::system_error&) {
        startedOne = false;
      }
      lock.lock();
      if (!startedOne) {
        --started;
        --idle;
        limit = started;  // the producers started so far do the work
      }
      continue;
    }
    if (!headDone()) {
      if (ended && consumed == listed) break;
      if (producesItself()) {
        produceAt(lock, claimed++);
        continue;
      }
      consumerWaits = true;
      ready.wait(lock,
                 [&] { return headDone() || (ended && consumed == listed) || wantsThread() || producesItself(); });
      consumerWaits = false;
      continue;
    }
    Item item = items.Take(consumed % window);
    Result result = results.Take(consumed % window);
    ++consumed;
    if (listerWaits && mayList()) room.notify_one();
    lock.unlock();
    const bool goOn = consume(item, result);
    lock.lock();
    if (!goOn) {
      stop = true;
      room.notify_all();
      listedOne.notify_all();
      break;
    }
  }
  lock.unlock();
}

// Runs produce(i) for every i below `count` on up to `jobs` threads and hands
// each result to consume(i, result) on the calling thread, in order of i, as
// RunInOrderFrom does. With one job, everything runs on the calling thread.
template <typename Result, typename Produce, typename Consume>
void RunInOrder(std::size_t count, std::size_t jobs, Produce produce, Consume consume) {
  std::size_t i = 0;
  RunInOrderFrom<std::size_t, Result>(
      std::min(jobs, count),
      [&]() -> std::optional<std::size_t> { return i < count ? std::optional(i++) : std::nullopt; },
      [&](std::size_t index) { return produce(index); },
      [&](std::size_t index, Result& result) { return consume(index, result); });
}

}  // namespace rgbhist::cli
