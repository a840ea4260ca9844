#include "platform/late_close.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tovin {
namespace {

class Closer {
 public:
  void Add(int fd, uint64_t device, uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!started_) {
      try {
        std::thread(&Closer::Run, this).detach();
        started_ = true;
        // A program is done only once the space it freed is free: left to the system at
        // exit, the closes would go on behind its back, into whatever runs next.
        std::atexit([] { WaitLateCloses(); });
      } catch (const std::system_error&) {
        lock.unlock();
        ::close(fd);
        return;
      }
    }
    queue_.push_back({fd, device, bytes});
    ++pending_;
    work_.notify_one();
  }

  uint64_t Bytes(uint64_t device) {
    std::lock_guard<std::mutex> lock(mu_);
    uint64_t bytes = 0;
    for (const Held& h : queue_)
      if (h.device == device) bytes += h.bytes;
    if (closing_.fd >= 0 && closing_.device == device) bytes += closing_.bytes;
    return bytes;
  }

  bool Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    if (pending_ == 0) return false;
    idle_.wait(lock, [this] { return pending_ == 0; });
    return true;
  }

 private:
  void Run() {
#ifdef __linux__
    // Freeing a removed table's pages and blocks is work nobody waits for: it takes the
    // processor when the run waits on the disk, not from the run's own threads.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);
#endif
    std::unique_lock<std::mutex> lock(mu_);
    while (true) {
      work_.wait(lock, [this] { return !queue_.empty(); });
      closing_ = queue_.front();
      queue_.pop_front();
      lock.unlock();
      ::close(closing_.fd);
      lock.lock();
      closing_ = Held();
      if (--pending_ == 0) idle_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_, idle_;
  struct Held {
    int fd = -1;
    uint64_t device = 0, bytes = 0;
  };
  std::deque<Held> queue_;
  Held closing_;     // the one being closed (fd -1: none); written under mu_
  int pending_ = 0;  // queued or being closed
  bool started_ = false;
};

// Never destroyed: the detached thread may use it until the process ends.
Closer& TheCloser() {
  static Closer* closer = new Closer;
  return *closer;
}

}  // namespace

void CloseLater(int fd, uint64_t device, uint64_t bytes) {
  TheCloser().Add(fd, device, bytes);
}

uint64_t LateCloseBytes(uint64_t device) { return TheCloser().Bytes(device); }

bool WaitLateCloses() { return TheCloser().Wait(); }

}  // namespace tovin
