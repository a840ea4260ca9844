/*
 * Takes the session lock as a named Windows mutex: Acquire creates or opens it, waits up to the
 * timeout and hands the owned handle to a WindowsSessionLock, whose destructor lets go of it.
 */
#include <windows.h>

#include "platform/session_lock.h"

namespace tovin {

namespace {

class WindowsSessionLock : public SessionLock {
 public:
  explicit WindowsSessionLock(HANDLE mutex) : mutex_(mutex) {}
  ~WindowsSessionLock() override {
    // Released before closed, since ReleaseMutex needs the open handle.
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
};

}  // namespace

std::unique_ptr<SessionLock> SessionLock::Acquire(const std::string& name, int timeout_ms,
                                                  std::string& message) {
  // A backslash would name another namespace.
  std::string object = "Local\\Tovin ";
  // For example "a\b" becomes "Local\Tovin a_b"; every other character passes unchanged.
  for (char c : name) object += c == '\\' ? '_' : c;
  // Created unowned, or opened when another process made it first, so only the wait below decides
  // who holds it.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, object.c_str());
  if (!mutex) {
    message = "cannot open the mutex " + object + " (error " + std::to_string(GetLastError()) + ")";
    return nullptr;
  }
  // An abandoned mutex (its holder ended without letting go) is ours all the same.
  const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(timeout_ms));
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
    return std::make_unique<WindowsSessionLock>(mutex);
  message = waited == WAIT_TIMEOUT ? "another process held the mutex " + object + " for " +
                                         std::to_string(timeout_ms) + " ms"
                                   : "cannot wait for the mutex " + object + " (error " +
                                         std::to_string(GetLastError()) + ")";
  CloseHandle(mutex);
  return nullptr;
}

}  // namespace tovin
