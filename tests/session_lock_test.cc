// The session lock: its holder keeps every other taker out until it lets go, a waiter gets it
// as soon as it is let go, and locks of other names never meet. The takers are threads here:
// on Windows a mutex belongs to a thread, and on POSIX each take opens the file anew, so
// two threads meet as two processes do.
#include "platform/session_lock.h"

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tovin {
namespace {

// A name of this run's own, so that tests run at once never meet.
std::string Name(const char* what) {
  return std::string("session_lock_test ") + what + " " +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Holds the lock of name on a thread of its own from Hold() until LetGo().
class Holder {
 public:
  explicit Holder(const std::string& name)
      : thread_([this, name] {
          std::string message;
          auto lock = SessionLock::Acquire(name, 5000, message);
          taken_.set_value(lock != nullptr);
          let_go_.get_future().wait();
        }) {}
  ~Holder() {
    LetGo();
    thread_.join();
  }
  bool Taken() { return taken_future_.get(); }
  void LetGo() {
    if (!let_go_done_) let_go_.set_value();
    let_go_done_ = true;
  }

 private:
  std::promise<bool> taken_;
  std::future<bool> taken_future_ = taken_.get_future();
  std::promise<void> let_go_;
  bool let_go_done_ = false;
  std::thread thread_;
};

TEST(SessionLockTest, TheHolderKeepsOthersOutUntilItLetsGo) {
  const std::string name = Name("held");
  Holder holder(name);
  ASSERT_TRUE(holder.Taken());
  std::string message;
  EXPECT_EQ(SessionLock::Acquire(name, 100, message), nullptr);
  EXPECT_NE(message.find("100 ms"), std::string::npos) << message;
  // Another name is another lock.
  EXPECT_NE(SessionLock::Acquire(Name("other"), 100, message), nullptr) << message;
  holder.LetGo();
  EXPECT_NE(SessionLock::Acquire(name, 5000, message), nullptr) << message;
}

TEST(SessionLockTest, AWaiterTakesItWhenItIsLetGoAndLetsGoInTurn) {
  const std::string name = Name("waited");
  std::string message;
  {
    Holder holder(name);
    ASSERT_TRUE(holder.Taken());
    std::thread later([&holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      holder.LetGo();
    });
    auto lock = SessionLock::Acquire(name, 10000, message);
    later.join();
    ASSERT_NE(lock, nullptr) << message;
  }
  // Let go by its destruction: the next taker has it at once.
  Holder next(name);
  EXPECT_TRUE(next.Taken());
}

}  // namespace
}  // namespace tovin
