// WinExec itself: its answer is already the code the launcher's table knows. WinExec gives
// no process id, so pid stays 0.
#include <windows.h>

#include "platform/process.h"

namespace tovin {
namespace {

class Win32ProcessLauncher : public ProcessLauncher {
 public:
  uint32_t Start(const std::string& program, const std::vector<std::string>& args,
                 int64_t& pid) override {
    pid = 0;
    // Quoted, so that a folder with a blank ("C:\Program Files\...") cannot make Windows
    // start "C:\Program.exe" instead. The arguments follow as they are.
    std::string command = "\"" + program + "\"";
    for (const std::string& a : args) command += " " + a;
    const UINT code = WinExec(command.c_str(), SW_SHOWNORMAL);
    return code > 31 ? kExecStarted : uint32_t(code);
  }
};

}  // namespace

ProcessLauncher* ProcessLauncher::Default() {
  static Win32ProcessLauncher launcher;
  return &launcher;
}

int64_t CurrentProcessId() { return static_cast<int64_t>(GetCurrentProcessId()); }

}  // namespace tovin
