// Starting another program, with failures reported as WinExec-style codes so that the
// launcher's code table and texts stay those of the system. posix_spawn on Linux, WinExec
// on Windows (process_posix.cc, process_win32.cc). Also this process's own id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {

// WinExec's answer: a value above 31 means started; else one of the codes below.
constexpr uint32_t kExecStarted = 33;
constexpr uint32_t kExecOutOfResources = 0;
constexpr uint32_t kExecFileNotFound = 2;
constexpr uint32_t kExecPathNotFound = 3;
constexpr uint32_t kExecAccessDenied = 5;
constexpr uint32_t kExecOutOfMemory = 8;
constexpr uint32_t kExecBadFormat = 11;

class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  // Starts program with args (argv[1..]) without waiting for it. Returns kExecStarted or
  // the error code: on Linux mapped from errno (ENOENT 2, ENOTDIR 3, EACCES 5, ENOMEM 8,
  // ENOEXEC 11, other 0), on Windows WinExec's own. On Linux each argument arrives as it
  // is and pid receives the child's id when it started (0 otherwise); on Windows the
  // command line is the quoted program and the arguments joined by blanks, unquoted (as
  // the launcher passes its parameters on), and pid is always 0.
  virtual uint32_t Start(const std::string& program, const std::vector<std::string>& args,
                         int64_t& pid) = 0;
  // The process-wide real launcher (posix_spawn). Never null.
  static ProcessLauncher* Default();
};

// This process's id, as the system shows it to others (getpid, GetCurrentProcessId); never
// fails. Safe from any thread.
int64_t CurrentProcessId();

}  // namespace tovin
