// Worker threads never take a stop signal, and the reading thread's wait for input ends at
// input, at the end of input, or at once when it is told to stop.
#include "platform/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tovin {
namespace {

bool Blocked(int signal) {
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  return sigismember(&now, signal) == 1;
}

TEST(Threads, AWorkerBlocksTheStopSignalsAndOnlyThose) {
  ASSERT_FALSE(Blocked(SIGTERM));
  bool term = false, hup = false, intr = false, usr1 = true;
  StartWorker([&] {
    term = Blocked(SIGTERM);
    hup = Blocked(SIGHUP);
    intr = Blocked(SIGINT);
    usr1 = Blocked(SIGUSR1);
  }).join();
  EXPECT_TRUE(term);
  EXPECT_TRUE(hup);
  EXPECT_TRUE(intr);
  EXPECT_FALSE(usr1);
  // The starter keeps its own mask.
  EXPECT_FALSE(Blocked(SIGTERM));
  EXPECT_FALSE(Blocked(SIGINT));
}

TEST(Threads, WaitForInputEndsAtInputAtTheEndOrWhenStopped) {
  static const struct {
    const char* name;
    bool input, closed, stopped, expected;
  } cases[] = {
      {"input waiting", true, false, false, true},
      {"end of input", false, true, false, true},
      {"stopped before any wait", false, false, true, false},
      {"stopped even with input waiting", true, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(0, ::pipe(fds));
    if (c.input) {
      ASSERT_EQ(1, ::write(fds[1], "x", 1));
    }
    if (c.closed) ::close(fds[1]);
    // A wait that never ends would hang the test: after 10 s a byte ends it, and the case
    // fails.
    std::mutex mu;
    std::condition_variable cv;
    bool done = false, rescued = false;
    std::thread rescue = StartWorker([&] {
      std::unique_lock<std::mutex> lock(mu);
      if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }) && !c.closed) {
        rescued = true;
        (void)!::write(fds[1], "x", 1);
      }
    });
    bool asked = false;
    const bool got = WaitForInput(fds[0], [&] {
      asked = true;
      return c.stopped;
    });
    {
      std::lock_guard<std::mutex> lock(mu);
      done = true;
    }
    cv.notify_all();
    rescue.join();
    EXPECT_EQ(c.expected, got);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(rescued);
    ::close(fds[0]);
    if (!c.closed) ::close(fds[1]);
  }
}

}  // namespace
}  // namespace tovin
