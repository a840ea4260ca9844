// WinExec on POSIX: posix_spawn reports the exec failure of the child as its result
// (glibc), so the caller learns synchronously whether the program started.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/process.h"

extern char** environ;

namespace tovin {
namespace {

// The one place where errno becomes a WinExec code.
uint32_t ExecCode(int error) {
  switch (error) {
    case ENOENT:
      return kExecFileNotFound;
    case ENOTDIR:
      return kExecPathNotFound;
    case EACCES:
    case EPERM:
      return kExecAccessDenied;
    case ENOMEM:
    case E2BIG:
      return kExecOutOfMemory;
    case ENOEXEC:
      return kExecBadFormat;
    default:
      return kExecOutOfResources;
  }
}

class PosixProcessLauncher : public ProcessLauncher {
 public:
  uint32_t Start(const std::string& program, const std::vector<std::string>& args,
                 int64_t& pid) override {
    pid = 0;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The started program lives on its own: a new process group keeps a Ctrl-C meant for
    // the starter away from it, and it gets default signal dispositions.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    int rc = posix_spawn(&child, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return ExecCode(rc);
    pid = child;
    return kExecStarted;
  }
};

}  // namespace

ProcessLauncher* ProcessLauncher::Default() {
  static PosixProcessLauncher launcher;
  return &launcher;
}

int64_t CurrentProcessId() { return static_cast<int64_t>(::getpid()); }

}  // namespace tovin
