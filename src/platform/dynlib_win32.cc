#include "platform/dynlib.h"

#include <windows.h>

namespace tovin {

namespace {

class Win32Library : public DynamicLibrary {
 public:
  explicit Win32Library(HMODULE module) : module_(module) {}
  ~Win32Library() override { FreeLibrary(module_); }
  void* Find(const char* name) const override {
    return reinterpret_cast<void*>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

// The system's text for an error code, without its line end; the number when it has none.
std::string ErrorText(DWORD code) {
  char buffer[512];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, buffer, sizeof buffer, nullptr);
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ')) --n;
  return n > 0 ? std::string(buffer, n) : "error " + std::to_string(code);
}

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string& reason) {
  // No message box of the system's own when the file or one of its imports is missing.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  const DWORD code = GetLastError();
  SetErrorMode(old_mode);
  if (module == nullptr) {
    reason = ErrorText(code);
    return nullptr;
  }
  return std::make_unique<Win32Library>(module);
}

std::string ProgramFolder() {
  char self[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
  if (n == 0 || n >= sizeof self) return std::string();
  std::string path(self, n);
  return path.substr(0, path.find_last_of("\\/") + 1);
}

}  // namespace tovin
