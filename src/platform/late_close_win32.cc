// The closing thread's platform part on Windows: a HANDLE closed; the thread's priority,
// which any process may raise and lower for its own threads.
#include <windows.h>

#include <atomic>

#include "platform/late_close.h"

namespace tovin {
namespace late_close {

namespace {
std::atomic<HANDLE> g_thread{nullptr};  // the closing thread, once it runs; never closed
}  // namespace

void CloseNow(LateHandle handle) { ::CloseHandle(reinterpret_cast<HANDLE>(handle)); }

void LowerThisThread() {
  HANDLE self = nullptr;
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  g_thread = self;
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_IDLE);
}

bool RaiseClosingThread() {
  const HANDLE t = g_thread;
  return t && ::SetThreadPriority(t, THREAD_PRIORITY_NORMAL) != 0;
}

void LowerClosingThread() {
  if (const HANDLE t = g_thread) ::SetThreadPriority(t, THREAD_PRIORITY_IDLE);
}

}  // namespace late_close
}  // namespace tovin
