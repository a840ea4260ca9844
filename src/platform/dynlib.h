// Loading a shared library at run time and finding its exports by name, as a host of the
// report library does: dlopen/dlsym on POSIX (dynlib_posix.cc), LoadLibrary/GetProcAddress
// on Windows (dynlib_win32.cc).
#pragma once

#include <memory>
#include <string>

namespace tovin {

class DynamicLibrary {
 public:
  virtual ~DynamicLibrary() = default;  // unloads the library
  // The address of the export called name; null when there is none.
  virtual void* Find(const char* name) const = 0;

  // Loads path (a name without a folder is searched for as the platform searches). Null with
  // the platform's reason when it cannot be loaded; the caller names the file.
  static std::unique_ptr<DynamicLibrary> Open(const std::string& path, std::string& reason);
};

// The folder of the running program, with a trailing separator; empty when unknown.
std::string ProgramFolder();

}  // namespace tovin
