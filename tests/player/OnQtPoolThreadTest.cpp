/*
 * Checks that OnQtPoolThread runs its callable on a thread of the global Qt pool, hands back its
 * result or exception, and runs in place when the caller is already a pool thread.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>
#include <stdexcept>
#include <string>

#include "player/OnQtPoolThread.h"

namespace rgbhist::player {
namespace {

bool OnPool() { return QThreadPool::globalInstance()->contains(QThread::currentThread()); }

TEST(OnQtPoolThread, RunsOffThePoolOnAPoolThreadAndGivesItsResult) {
  // If the test itself ran on a pool thread, the work would run in place and ran would equal
  // caller.
  ASSERT_FALSE(OnPool());
  const QThread* caller = QThread::currentThread();
  const QThread* ran = nullptr;
  const std::string result = OnQtPoolThread([&] {
    ran = QThread::currentThread();
    return std::string(OnPool() ? "pool" : "elsewhere");
  });
  EXPECT_EQ(result, "pool");
  EXPECT_NE(ran, caller);
}

TEST(OnQtPoolThread, OnAPoolThreadRunsThere) {
  bool samePoolThread = false;
  OnQtPoolThread([&] {
    const QThread* outer = QThread::currentThread();
    OnQtPoolThread([&] { samePoolThread = QThread::currentThread() == outer && OnPool(); });
  });
  EXPECT_TRUE(samePoolThread);
}

TEST(OnQtPoolThread, ThrowsWhatTheWorkThrows) {
  EXPECT_THROW(OnQtPoolThread([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
}

}  // namespace
}  // namespace rgbhist::player
