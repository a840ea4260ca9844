// Worker threads never take a stop signal, and the reading thread's wait for input ends at
// input, at the end of input, or at once when it is told to stop.
#include "platform/threads.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace tovin {
namespace {

#ifdef _WIN32
int MakePipe(int fds[2]) { return ::_pipe(fds, 64, _O_BINARY); }
int WriteByte(int fd) { return ::_write(fd, "x", 1); }
void CloseFd(int fd) { ::_close(fd); }
#else
int MakePipe(int fds[2]) { return ::pipe(fds); }
int WriteByte(int fd) { return static_cast<int>(::write(fd, "x", 1)); }
void CloseFd(int fd) { ::close(fd); }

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
#endif

TEST(Threads, WaitForInputEndsAtInputAtTheEndOrWhenStopped) {
  static const struct {
    const char* name;
    bool input, closed, stopped, expected;
    int stopped_after = 0;  // stopped() turns true at this call when nothing came
  } cases[] = {
      {"input waiting", true, false, false, true},
      {"end of input", false, true, false, true},
      {"stopped before any wait", false, false, true, false},
      {"stopped even with input waiting", true, false, true, false},
#ifdef _WIN32
      // Windows asks stopped() between short waits (POSIX: after a signal that ended one).
      {"stopped while waiting on an empty pipe", false, false, false, false, 3},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(0, MakePipe(fds));
    if (c.input) {
      ASSERT_EQ(1, WriteByte(fds[1]));
    }
    if (c.closed) CloseFd(fds[1]);
    // A wait that never ends would hang the test: after 10 s a byte ends it, and the case
    // fails.
    std::mutex mu;
    std::condition_variable cv;
    bool done = false, rescued = false;
    std::thread rescue = StartWorker([&] {
      std::unique_lock<std::mutex> lock(mu);
      if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }) && !c.closed) {
        rescued = true;
        (void)WriteByte(fds[1]);
      }
    });
    int asked = 0;
    const bool got = WaitForInput(fds[0], [&] {
      ++asked;
      return c.stopped || (c.stopped_after && asked >= c.stopped_after);
    });
    {
      std::lock_guard<std::mutex> lock(mu);
      done = true;
    }
    cv.notify_all();
    rescue.join();
    EXPECT_EQ(c.expected, got);
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(rescued);
    CloseFd(fds[0]);
    if (!c.closed) CloseFd(fds[1]);
  }
}

// Two threads handing a turn back and forth many times, as a table and its writer do a
// window at a time: every hand-over is seen, in order, and none is lost to a wake that came
// before its wait.
TEST(Threads, WorkLockAndSignalHandTurnsBackAndForth) {
  constexpr int kTurns = 20000;
  WorkLock mu;
  WorkSignal signal;
  int handed = 0, taken = 0;
  bool wrong = false;
  std::thread other = StartWorker([&] {
    for (int i = 1; i <= kTurns; ++i) {
      std::unique_lock<WorkLock> lock(mu);
      signal.Wait(lock, [&] { return handed == i; });
      wrong = wrong || taken != i - 1;
      taken = i;
      signal.NotifyAll();
    }
  });
  for (int i = 1; i <= kTurns; ++i) {
    std::unique_lock<WorkLock> lock(mu);
    handed = i;
    signal.NotifyAll();
    signal.Wait(lock, [&] { return taken == i; });
  }
  other.join();
  EXPECT_EQ(kTurns, taken);
  EXPECT_FALSE(wrong);
}

// Work handed to a worker runs there and is waited for; a worker that is done takes the
// next work (no new thread), one that is busy does not hold up other work, and what the
// work throws reaches the waiter.
TEST(Threads, RunOnWorkerKeepsItsWorkersAndNeverQueuesBehindBusyOnes) {
  std::thread::id first, second;
  RunOnWorker([&] { first = std::this_thread::get_id(); })->Wait();
  RunOnWorker([&] { second = std::this_thread::get_id(); })->Wait();
  EXPECT_NE(std::this_thread::get_id(), first);
  EXPECT_EQ(first, second) << "the idle worker was not kept";

  // One worker held busy until the second work has run: the second gets a worker of its
  // own, and the first's WaitFor says it is not done yet.
  std::atomic<bool> release{false}, other_ran{false};
  std::unique_ptr<WorkerTask> held = RunOnWorker([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  std::unique_ptr<WorkerTask> other = RunOnWorker([&] { other_ran = true; });
  EXPECT_TRUE(other->WaitFor(10000));
  EXPECT_TRUE(other_ran);
  EXPECT_FALSE(held->WaitFor(5));
  release = true;
  EXPECT_TRUE(held->WaitFor(10000));

  std::unique_ptr<WorkerTask> failing = RunOnWorker([] { throw std::runtime_error("no"); });
  EXPECT_THROW(failing->Wait(), std::runtime_error);
}

}  // namespace
}  // namespace tovin
