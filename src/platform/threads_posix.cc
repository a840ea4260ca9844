#include "platform/threads.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>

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

}  // namespace tovin
