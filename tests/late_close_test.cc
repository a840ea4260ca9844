// The queued closes: a thread that needs them done closes them itself instead of waiting
// on the closing thread, which runs at the lowest priority and may get no processor.
#include "platform/late_close.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "thread_scan.h"

namespace tovin {
namespace {

// A handle whose close shows: the pipe's reading end sees its end once the writing end,
// the handle handed over, is closed by everyone.
#ifdef _WIN32
constexpr bool kOnWindows = true;
struct Handle {
  HANDLE read_end = nullptr;
  LateHandle write_end = -1;
  Handle() {
    HANDLE r, w;
    if (!CreatePipe(&r, &w, nullptr, 0)) return;
    read_end = r;
    write_end = reinterpret_cast<LateHandle>(w);
  }
  Handle(const Handle&) = delete;
  ~Handle() { CloseHandle(read_end); }
  bool Closed() const {
    DWORD available = 0;
    return !PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) &&
           GetLastError() == ERROR_BROKEN_PIPE;
  }
};
#else
constexpr bool kOnWindows = false;
struct Handle {
  int read_end = -1;
  LateHandle write_end = -1;
  Handle() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    read_end = fds[0];
    write_end = fds[1];
    ::fcntl(read_end, F_SETFL, O_NONBLOCK);
  }
  Handle(const Handle&) = delete;
  ~Handle() { ::close(read_end); }
  bool Closed() const {
    char c;
    return ::read(read_end, &c, 1) == 0;
  }
};
#endif

TEST(LateClose, AWaiterClosesTheQueueItselfWhileTheClosingThreadIsHeldUp) {
  constexpr uint64_t kDevice = 0x7e57;
  StallLateClosesForTest(true);
  std::vector<Handle> handles(3);
  for (const Handle& h : handles) {
    ASSERT_GE(h.write_end, 0);
    CloseLater(h.write_end, kDevice, 1000);
  }
  EXPECT_EQ(3000u, LateCloseBytes(kDevice));
  // The closing thread runs now and leaves the stop signals to the program's own thread
  // (Windows has none to leave).
  const testing_fixture::ThreadScan scan = testing_fixture::ScanThreads();
  if (!kOnWindows) {
    EXPECT_EQ(1, scan.others);
  }
  EXPECT_EQ(0, scan.taking);
  EXPECT_FALSE(handles[0].Closed());

  auto waited = std::async(std::launch::async, [] { return WaitLateCloses(); });
  const bool finished = waited.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  StallLateClosesForTest(false);  // so that a wait that hangs ends, and the test with it
  EXPECT_TRUE(finished) << "the wait waited for the closing thread";
  EXPECT_TRUE(waited.get());
  for (const Handle& h : handles) EXPECT_TRUE(h.Closed());
  EXPECT_EQ(0u, LateCloseBytes(kDevice));
  EXPECT_FALSE(WaitLateCloses());

  // Let go of again, the closing thread does the closing.
  Handle later;
  CloseLater(later.write_end, kDevice, 1000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (LateCloseBytes(kDevice) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(0u, LateCloseBytes(kDevice));
  EXPECT_TRUE(later.Closed());
}

}  // namespace
}  // namespace tovin
