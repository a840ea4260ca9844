// A lock that every process of the user's session can take by name: it makes a short
// sequence of steps one process's at a time. The update program holds it from its search
// for another copy's window until its own window is up, so that copies started at the same
// instant cannot all miss each other's windows. Windows: a named mutex in the session's
// namespace ("Local\"). POSIX: flock on a file of the user's in $XDG_RUNTIME_DIR, else the
// temporary folder, left in place (removing a lock file would let two holders in).
// Thread rule: taken and let go on one thread. The lock dies with its holder: a process that
// ends or is killed while holding it never keeps the others waiting.
#pragma once

#include <memory>
#include <string>

namespace tovin {

class SessionLock {
 public:
  // Waits up to timeout_ms for the lock of this name (any text: what a file or mutex name
  // cannot carry is replaced) and returns it held; it is let go when the object is destroyed. Null
  // with message when it is not had in time or cannot be had at all: the caller decides whether to
  // go on without it.
  static std::unique_ptr<SessionLock> Acquire(const std::string& name, int timeout_ms,
                                              std::string& message);
  virtual ~SessionLock() = default;

 protected:
  SessionLock() = default;
};

}  // namespace tovin
