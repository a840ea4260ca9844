// The queue of the closing thread; the platform closes and sets priorities
// (late_close_posix.cc, late_close_win32.cc).
#include "platform/late_close.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/threads.h"

namespace tovin {
namespace {

class Closer {
 public:
  void Add(LateHandle fd, uint64_t device, uint64_t bytes) {
    std::unique_lock<std::mutex> lock(mu_);
    if (!started_) {
      try {
        StartWorker([this] { Run(); }).detach();
        started_ = true;
        // A program is done only once the space it freed is free: left to the system at
        // exit, the closes would go on behind its back, into whatever runs next.
        std::atexit([] { WaitLateCloses(); });
      } catch (const std::system_error&) {
        lock.unlock();
        late_close::CloseNow(fd);
        return;
      }
    }
    queue_.push_back({fd, device, bytes, ++handed_});
    work_.notify_one();
  }

  uint64_t Bytes(uint64_t device) {
    std::lock_guard<std::mutex> lock(mu_);
    uint64_t bytes = 0;
    for (const Held& h : queue_)
      if (h.device == device) bytes += h.bytes;
    for (const Held& h : closing_)
      if (h.device == device) bytes += h.bytes;
    return bytes;
  }

  bool Wait() {
    std::unique_lock<std::mutex> lock(mu_);
    if (queue_.empty() && closing_.empty()) return false;
    // Whoever needs the space closes what is queued, at its own priority: waiting on the
    // closing thread would hold a normal-priority thread up behind the one at the bottom.
    while (!queue_.empty() || !closing_.empty()) {
      if (!queue_.empty()) {
        CloseFront(lock);
        continue;
      }
      // Only the close the closing thread has begun is left: hurry it if we may.
      Hurry();
      done_.wait(lock);
    }
    return true;
  }

  void Stall(bool stall) {
    std::lock_guard<std::mutex> lock(mu_);
    stalled_ = stall;
    work_.notify_all();
  }

 private:
  struct Held {
    LateHandle fd = -1;
    uint64_t device = 0, bytes = 0;
    uint64_t serial = 0;  // handle numbers come back once closed; this does not
  };

  // Closes the first queued handle; still counted as held until it is closed.
  void CloseFront(std::unique_lock<std::mutex>& lock) {
    const Held h = queue_.front();
    queue_.pop_front();
    closing_.push_back(h);
    lock.unlock();
    late_close::CloseNow(h.fd);
    lock.lock();
    for (auto it = closing_.begin(); it != closing_.end(); ++it)
      if (it->serial == h.serial) {
        closing_.erase(it);
        break;
      }
    done_.notify_all();
  }

  void Run() {
    // Freeing a removed table's pages and blocks is work nobody waits for: it takes the
    // processor when the run waits on the disk, not from the run's own threads.
    late_close::LowerThisThread();
    std::unique_lock<std::mutex> lock(mu_);
    running_ = true;
    while (true) {
      work_.wait(lock, [this] { return !queue_.empty() && !stalled_; });
      in_close_ = true;
      CloseFront(lock);
      in_close_ = false;
      if (hurried_) {
        hurried_ = false;
        late_close::LowerClosingThread();
      }
    }
  }

  // Raises the closing thread to normal priority for the close it is in. Some systems let
  // only a privileged process do that; there the waiter waits for that one close.
  void Hurry() {
    if (hurried_ || !in_close_ || !running_) return;
    hurried_ = late_close::RaiseClosingThread();
  }

  std::mutex mu_;
  std::condition_variable work_, done_;
  std::deque<Held> queue_;
  std::vector<Held> closing_;  // taken from the queue, not yet closed
  uint64_t handed_ = 0;
  bool started_ = false;
  bool in_close_ = false;  // the closing thread is in a close
  bool stalled_ = false;   // test hook: the closing thread takes nothing
  bool running_ = false;   // the closing thread has lowered itself
  bool hurried_ = false;   // raised for the close it is in
};

// Never destroyed: the detached thread may use it until the process ends.
Closer& TheCloser() {
  static Closer* closer = new Closer;
  return *closer;
}

}  // namespace

void CloseLater(LateHandle handle, uint64_t volume, uint64_t bytes) {
  TheCloser().Add(handle, volume, bytes);
}

uint64_t LateCloseBytes(uint64_t volume) { return TheCloser().Bytes(volume); }

bool WaitLateCloses() { return TheCloser().Wait(); }

void StallLateClosesForTest(bool stall) { TheCloser().Stall(stall); }

}  // namespace tovin
