#include "platform/threads.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <condition_variable>

namespace tovin {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Blocks the stop signals in this thread for its lifetime; what was blocked before comes
// back. A signal that comes meanwhile stays pending for a thread that lets it in.
struct Blocked {
  sigset_t before;
  Blocked() {
    const sigset_t stops = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stops, &before);
  }
  ~Blocked() { pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

}  // namespace

std::thread StartWorker(std::function<void()> work) {
  // A new thread inherits its starter's mask: blocked here for the moment of the start.
  Blocked blocked;
  return std::thread(std::move(work));
}

bool WaitForInput(int fd, const std::function<bool()>& stopped) {
  Blocked blocked;
  sigset_t during = blocked.before;
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigdelset(&during, s);
  for (;;) {
    if (stopped()) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::ppoll(&p, 1, nullptr, &during);
    if (r > 0 || (r < 0 && errno != EINTR)) return true;  // the read tells what it was
  }
}

struct WorkLock::Impl {
  std::mutex mu;
};
WorkLock::WorkLock() : impl_(new Impl) {}
WorkLock::~WorkLock() = default;
void WorkLock::lock() { impl_->mu.lock(); }
void WorkLock::unlock() { impl_->mu.unlock(); }

struct WorkSignal::Impl {
  std::condition_variable cv;
};
WorkSignal::WorkSignal() : impl_(new Impl) {}
WorkSignal::~WorkSignal() = default;
void WorkSignal::Wait(std::unique_lock<WorkLock>& lock) {
  std::unique_lock<std::mutex> inner(lock.mutex()->impl_->mu, std::adopt_lock);
  impl_->cv.wait(inner);
  inner.release();  // still held, by lock
}
bool WorkSignal::WaitFor(std::unique_lock<WorkLock>& lock, int millis) {
  std::unique_lock<std::mutex> inner(lock.mutex()->impl_->mu, std::adopt_lock);
  const bool woken =
      impl_->cv.wait_for(inner, std::chrono::milliseconds(millis)) == std::cv_status::no_timeout;
  inner.release();
  return woken;
}
void WorkSignal::NotifyAll() { impl_->cv.notify_all(); }

}  // namespace tovin
