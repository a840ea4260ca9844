/*
 * Loads a shared library with dlopen and finds its exports with dlsym. PosixLibrary owns the
 * handle and closes it when destroyed. ProgramFolder reads the running program's path from
 * /proc/self/exe.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <unistd.h>

namespace tovin {

namespace {

class PosixLibrary : public DynamicLibrary {
 public:
  explicit PosixLibrary(void* handle) : handle_(handle) {}
  ~PosixLibrary() override { dlclose(handle_); }
  void* Find(const char* name) const override { return dlsym(handle_, name); }

 private:
  void* handle_;
};

}  // namespace

std::unique_ptr<DynamicLibrary> DynamicLibrary::Open(const std::string& path, std::string& reason) {
  // RTLD_LOCAL: the library's names never satisfy another library's references.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason = why ? why : "unknown error";
    return nullptr;
  }
  return std::make_unique<PosixLibrary>(handle);
}

std::string ProgramFolder() {
  char self[4096];
  // readlink writes no terminating zero, so the path is built from exactly n bytes.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string path(self, static_cast<size_t>(n));
  // Keeps the trailing slash: "/usr/bin/tool" gives "/usr/bin/". With no slash, npos + 1 wraps to
  // 0 and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}

}  // namespace tovin
