#pragma once

#include <QThread>
#include <QThreadPool>
#include <exception>
#include <future>
#include <memory>
#include <type_traits>

namespace rgbhist::player {

// Runs `work` on a thread of Qt's global pool, and returns what it returns
// (or throws what it throws), waiting for it; on such a thread already, runs
// it there. Qt's raster engine hands the rows of a large fill out to the
// pool's threads and waits for them, unless it paints on one of those
// threads itself: painting played this way keeps to its one processor.
template <typename Work>
auto OnQtPoolThread(Work&& work) -> decltype(work()) {
  using Result = decltype(work());
  QThreadPool& pool = *QThreadPool::globalInstance();
  if (pool.contains(QThread::currentThread())) return work();
  // The worker holds the promise until it has fulfilled it; this thread
  // waits for that before `work` goes.
  auto done = std::make_shared<std::promise<Result>>();
  std::future<Result> result = done->get_future();
  pool.start([&work, done] {
    try {
      if constexpr (std::is_void_v<Result>) {
        work();
        done->set_value();
      } else {
        done->set_value(work());
      }
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  return result.get();
}

}  // namespace rgbhist::player
