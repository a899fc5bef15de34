#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Runs produce(i) for every i below `count` on up to `jobs` threads and hands
// each result to consume(i, result) on the calling thread, in order of i, as
// soon as it and all before it are there. At most 4 x jobs results wait for
// their turn, so a slow consumer holds the producers back instead of
// gathering results. consume returns false to stop: nothing more is started,
// and what runs is finished and dropped. produce must not throw. With one
// job, everything runs on the calling thread.
template <typename Result, typename Produce, typename Consume>
void RunInOrder(std::size_t count, std::size_t jobs, Produce produce, Consume consume) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      Result result = produce(i);
      if (!consume(i, result)) return;
    }
    return;
  }
  const std::size_t window = 4 * jobs;
  std::vector<std::optional<Result>> slots(window);
  std::mutex mutex;
  std::condition_variable ready;  // a result was stored
  std::condition_variable room;   // a result was taken, or the run stops
  std::size_t next = 0;           // the next index to produce
  std::size_t taken = 0;          // results consumed so far
  bool stop = false;

  auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex);
        room.wait(lock, [&] { return stop || next >= count || next < taken + window; });
        if (stop || next >= count) return;
        i = next++;
      }
      Result result = produce(i);
      {
        std::lock_guard lock(mutex);
        slots[i % window].emplace(std::move(result));
      }
      ready.notify_one();
    }
  };
  std::vector<std::jthread> threads;
  for (std::size_t t = 0; t < std::min(jobs, count); ++t) threads.emplace_back(work);

  for (std::size_t i = 0; i < count; ++i) {
    std::optional<Result> result;
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return slots[i % window].has_value(); });
      result = std::move(slots[i % window]);
      slots[i % window].reset();
      taken = i + 1;
    }
    room.notify_all();
    if (!consume(i, *result)) {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      room.notify_all();
      break;
    }
  }
  // The threads are joined here, after their last result.
}
