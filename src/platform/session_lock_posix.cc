#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/session_lock.h"

namespace tovin {

namespace {

class PosixSessionLock : public SessionLock {
 public:
  explicit PosixSessionLock(int fd) : fd_(fd) {}
  ~PosixSessionLock() override { ::close(fd_); }  // the flock goes with the descriptor

 private:
  int fd_;
};

std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return runtime;
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp == '/' ? tmp : "/tmp";
}

}  // namespace

std::unique_ptr<SessionLock> SessionLock::Acquire(const std::string& name, int timeout_ms,
                                                  std::string& message) {
  std::string file = "tovin-";
  for (char c : name) file += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  // The user's id in the name: in a shared temporary folder each user has a file of its own.
  file = LockFolder() + "/" + file + "-" + std::to_string(::getuid()) + ".lock";
  // Never through a link someone else put there, and only a file of our own.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    message = "cannot open the lock file " + file + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    message = "the lock file " + file + " is not a file of this user's";
    return nullptr;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<PosixSessionLock>(fd);
    if (errno != EWOULDBLOCK && errno != EINTR) {
      message = "cannot lock " + file + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      message = "another process held " + file + " for " + std::to_string(timeout_ms) + " ms";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::close(fd);
  return nullptr;
}

}  // namespace tovin
