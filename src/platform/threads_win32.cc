// Threads on Windows. There are no stop signals to keep from the workers: a console's
// Ctrl+C reaches a handler thread of its own, which sets the stop flag that stopped()
// reads. So a worker is a plain thread, and the wait for input looks at the flag between
// short waits on the input handle.
#include "platform/threads.h"

#include <io.h>
#include <windows.h>

namespace tovin {

std::thread StartWorker(std::function<void()> work) { return std::thread(std::move(work)); }

bool WaitForInput(int fd, const std::function<bool()>& stopped) {
  const HANDLE input = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  // A pipe's handle is always signalled, whether a byte waits or not: it is asked how much
  // there is to read instead (a broken pipe is its end, for the read to see).
  const bool pipe = input != INVALID_HANDLE_VALUE && ::GetFileType(input) == FILE_TYPE_PIPE;
  for (;;) {
    if (stopped()) return false;
    if (pipe) {
      DWORD available = 0;
      if (!::PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) || available > 0)
        return true;
      ::Sleep(50);
      continue;
    }
    // A console handle is signalled once there is something to read; a handle that cannot
    // be waited on (or a failure) is left to the read.
    const DWORD r = input == INVALID_HANDLE_VALUE ? WAIT_FAILED : ::WaitForSingleObject(input, 100);
    if (r != WAIT_TIMEOUT) return true;
  }
}

struct WorkLock::Impl {
  SRWLOCK lock = SRWLOCK_INIT;
};
WorkLock::WorkLock() : impl_(new Impl) {}
WorkLock::~WorkLock() = default;
void WorkLock::lock() { ::AcquireSRWLockExclusive(&impl_->lock); }
void WorkLock::unlock() { ::ReleaseSRWLockExclusive(&impl_->lock); }

struct WorkSignal::Impl {
  CONDITION_VARIABLE cv = CONDITION_VARIABLE_INIT;
};
WorkSignal::WorkSignal() : impl_(new Impl) {}
WorkSignal::~WorkSignal() = default;
void WorkSignal::Wait(std::unique_lock<WorkLock>& lock) {
  ::SleepConditionVariableSRW(&impl_->cv, &lock.mutex()->impl_->lock, INFINITE, 0);
}
bool WorkSignal::WaitFor(std::unique_lock<WorkLock>& lock, int millis) {
  return ::SleepConditionVariableSRW(&impl_->cv, &lock.mutex()->impl_->lock,
                                     static_cast<DWORD>(millis < 0 ? 0 : millis), 0) != 0;
}
void WorkSignal::NotifyAll() { ::WakeAllConditionVariable(&impl_->cv); }

}  // namespace tovin
