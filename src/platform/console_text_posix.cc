/*
 * POSIX text is already UTF-8, so each function passes bytes through unchanged: argv is copied,
 * conversions always succeed, and data is written as text is.
 */
#include "platform/console_text.h"

namespace tovin {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string NativeToUtf8(const std::string& native) { return native; }

bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& /*message*/) {
  native = utf8;
  return true;
}

bool WriteText(std::FILE* out, const std::string& utf8) {
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), out) == utf8.size();
  // Flushes even after a short write; either failure gives false.
  return std::fflush(out) == 0 && written;
}

bool WriteData(std::FILE* out, const std::string& utf8) { return WriteText(out, utf8); }

}  // namespace tovin
