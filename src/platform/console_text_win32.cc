#include <io.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cstdio>

#include "platform/console_text.h"

namespace tovin {

namespace {

std::wstring Wide(const std::string& text, UINT code_page, DWORD flags) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(code_page, flags, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// A character the code page lacks becomes "?" (lossy is then set), never a look-alike: "ő"
// read back as "o" would be another name. UTF-8 has every character.
std::string Narrow(const std::wstring& text, UINT code_page, bool* lossy = nullptr) {
  if (text.empty()) return {};
  BOOL used = FALSE;
  BOOL* used_default = code_page == CP_UTF8 ? nullptr : &used;
  const DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, used_default);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, flags, text.data(), static_cast<int>(text.size()), &out[0], n,
                      nullptr, used_default);
  if (lossy) *lossy = used != FALSE;
  return out;
}

HANDLE HandleOf(std::FILE* stream) {
  const int fd = _fileno(stream);
  return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_CHAR &&
         GetConsoleMode(h, &mode) != 0;
}

bool WriteToConsole(std::FILE* out, HANDLE h, const std::string& utf8) {
  // What stdio still holds goes first, in its order.
  if (std::fflush(out) != 0) return false;
  const std::wstring text = Wide(utf8, CP_UTF8, 0);
  for (size_t done = 0; done < text.size();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 8192));
    if (!WriteConsoleW(h, text.data() + done, chunk, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool WriteBytes(std::FILE* out, const std::string& bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fflush(out) == 0 && written;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // The C runtime splits the same line by the same rules; should the two ever disagree on
  // the count, argv is what the program was given.
  if (!wide || count != argc) {
    if (wide) LocalFree(wide);
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) out.push_back(NativeToUtf8(argv[i]));
    return out;
  }
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(Narrow(wide[i], CP_UTF8));
  LocalFree(wide);
  return out;
}

std::string NativeToUtf8(const std::string& native) {
  return Narrow(Wide(native, CP_ACP, 0), CP_UTF8);
}

bool Utf8ToNative(const std::string& utf8, std::string& native, std::string& message) {
  const std::wstring wide = Wide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
  if (wide.empty() && !utf8.empty()) {
    message = "the text is not valid UTF-8";
    return false;
  }
  for (wchar_t c : wide) {
    bool lossy = false;
    Narrow(std::wstring(1, c), CP_ACP, &lossy);
    if (lossy) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      message = std::string("the character ") + name + " has no form in the code page " +
                std::to_string(GetACP()) + " of this system";
      return false;
    }
  }
  native = Narrow(wide, CP_ACP);
  return true;
}

bool WriteText(std::FILE* out, const std::string& utf8) {
  const HANDLE h = HandleOf(out);
  if (IsConsole(h)) return WriteToConsole(out, h, utf8);
  // A program without a console has no output code page (0): the ANSI one then.
  const UINT code_page = GetConsoleOutputCP();
  return WriteBytes(out, Narrow(Wide(utf8, CP_UTF8, 0), code_page ? code_page : CP_ACP));
}

bool WriteData(std::FILE* out, const std::string& utf8) {
  const HANDLE h = HandleOf(out);
  if (IsConsole(h)) return WriteToConsole(out, h, utf8);
  return WriteBytes(out, utf8);
}

}  // namespace tovin
