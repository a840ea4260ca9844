// The closing thread's platform part on POSIX: a file descriptor closed; on Linux the
// thread's own nice value (setpriority of its thread id), which only a privileged process
// may raise again.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/late_close.h"

namespace tovin {
namespace late_close {

namespace {
constexpr int kLow = 19;
#ifdef __linux__
std::atomic<id_t> g_tid{0};  // the closing thread's, once it runs
#endif
}  // namespace

void CloseNow(LateHandle handle) { ::close(static_cast<int>(handle)); }

void LowerThisThread() {
#ifdef __linux__
  g_tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, g_tid, kLow);
#endif
}

bool RaiseClosingThread() {
#ifdef __linux__
  return ::setpriority(PRIO_PROCESS, g_tid, 0) == 0;
#else
  return false;
#endif
}

void LowerClosingThread() {
#ifdef __linux__
  ::setpriority(PRIO_PROCESS, g_tid, kLow);
#endif
}

}  // namespace late_close
}  // namespace tovin
