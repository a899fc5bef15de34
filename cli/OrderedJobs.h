#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rgbhist::cli {

// Runs produce(item) for every item that next() gives, until it gives none,
// on up to `jobs` threads, and hands each item with its result to
// consume(item, result) on the calling thread, in the order next() gave
// them, as soon as it and all before it are there. next() is called on one
// thread at a time and may block (a list being read); items already counted
// are consumed meanwhile. At most 4 x jobs items are taken ahead of the one
// consumed, so a slow consumer holds the producers back and a long list is
// never held whole. consume returns false to stop: nothing more is started,
// and what runs is finished and dropped. produce must not throw.
//
// A thread that cannot be started (a process or memory limit) leaves the
// work to those that did; when none did, the calling thread does it all
// itself, in the same order. Otherwise it never calls next() itself, which
// may block while results wait to be consumed. A producer is woken only
// when half the window is free again, not for every result taken, and the
// consumer only for the result it waits for.
template <typename Item, typename Result, typename Next, typename Produce, typename Consume>
void RunInOrderFrom(std::size_t jobs, Next next, Produce produce, Consume consume) {
  if (jobs <= 1) {
    while (std::optional<Item> item = next()) {
      Result result = produce(*item);
      if (!consume(*item, result)) return;
    }
    return;
  }
  const std::size_t window = 4 * jobs;
  struct Slot {
    std::optional<Item> item;  // taken from next(), in the order given
    std::optional<Result> result;
  };
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable ready;  // the result the consumer waits for was stored
  std::condition_variable room;   // an item may be taken again, or the run ends
  std::size_t taken = 0;          // items taken from next() so far
  std::size_t consumed = 0;       // results consumed so far
  bool pulling = false;           // a thread is in next()
  bool ended = false;             // next() gave no more
  bool stop = false;
  std::size_t roomWaiters = 0;
  bool consumerWaits = false;

  // With the lock held: whether an item may be taken now.
  const auto mayTake = [&] { return !stop && !ended && !pulling && taken < consumed + window; };
  // Takes the next item with the lock held, releasing it while next() runs.
  // Returns its index, or none when the list ended or the run stops.
  const auto take = [&](std::unique_lock<std::mutex>& lock) -> std::optional<std::size_t> {
    pulling = true;
    lock.unlock();
    std::optional<Item> item = next();
    lock.lock();
    pulling = false;
    if (stop) return std::nullopt;
    if (!item) {
      ended = true;
      room.notify_all();
      if (consumerWaits) ready.notify_one();
      return std::nullopt;
    }
    const std::size_t i = taken++;
    slots[i % window].item = std::move(item);
    if (roomWaiters > 0 && mayTake()) room.notify_one();
    return i;
  };
  const auto store = [&](std::size_t i, Result result) {
    std::lock_guard lock(mutex);
    slots[i % window].result.emplace(std::move(result));
    if (consumerWaits && i == consumed) ready.notify_one();
  };
  const auto work = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (!mayTake()) {
        if (stop || ended) return;
        ++roomWaiters;
        room.wait(lock, [&] { return stop || ended || mayTake(); });
        --roomWaiters;
        continue;
      }
      const std::optional<std::size_t> i = take(lock);
      if (!i) return;
      const Item& item = *slots[*i % window].item;
      lock.unlock();
      Result result = produce(item);
      store(*i, std::move(result));
      lock.lock();
    }
  };

  std::vector<std::jthread> threads;
  for (std::size_t t = 0; t < jobs; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // the threads started so far do the work
    }
  }
  const bool alone = threads.empty();

  std::unique_lock lock(mutex);
  for (;;) {
    Slot& slot = slots[consumed % window];
    if (!slot.result) {
      if (ended && consumed == taken) break;
      if (alone && mayTake()) {
        const std::optional<std::size_t> i = take(lock);
        if (!i) continue;
        const Item& item = *slots[*i % window].item;
        lock.unlock();
        Result result = produce(item);
        store(*i, std::move(result));
        lock.lock();
        continue;
      }
      consumerWaits = true;
      ready.wait(lock, [&] { return slot.result.has_value() || (ended && consumed == taken); });
      consumerWaits = false;
      continue;
    }
    Item item = std::move(*slot.item);
    Result result = std::move(*slot.result);
    slot.item.reset();
    slot.result.reset();
    ++consumed;
    if (roomWaiters > 0 && taken - consumed <= window / 2 && mayTake()) room.notify_all();
    lock.unlock();
    const bool goOn = consume(item, result);
    lock.lock();
    if (!goOn) {
      stop = true;
      room.notify_all();
      break;
    }
  }
  lock.unlock();
  // The threads are joined here, after their last result.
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
