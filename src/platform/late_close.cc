#include "platform/late_close.h"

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
  void Add(int fd) {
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
    queue_.push_back(fd);
    ++pending_;
    work_.notify_one();
  }

  bool Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    if (pending_ == 0) return false;
    idle_.wait(lock, [this] { return pending_ == 0; });
    return true;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (true) {
      work_.wait(lock, [this] { return !queue_.empty(); });
      const int fd = queue_.front();
      queue_.pop_front();
      lock.unlock();
      ::close(fd);
      lock.lock();
      if (--pending_ == 0) idle_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_, idle_;
  std::deque<int> queue_;
  int pending_ = 0;  // queued or being closed
  bool started_ = false;
};

// Never destroyed: the detached thread may use it until the process ends.
Closer& TheCloser() {
  static Closer* closer = new Closer;
  return *closer;
}

}  // namespace

void CloseLater(int fd) { TheCloser().Add(fd); }

bool WaitLateCloses() { return TheCloser().Wait(); }

}  // namespace tovin
