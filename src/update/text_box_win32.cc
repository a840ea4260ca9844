#include <io.h>
#include <windows.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "update/text_box.h"

namespace tovin {

namespace {

// The C runtime's stream, which AttachStartingConsole may have reopened on the console: the
// process's own standard handles are not changed by that.
bool LeadsSomewhere(std::FILE* stream) {
  const int fd = _fileno(stream);
  if (fd < 0) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// Text written for an 80-column console, laid out for a box, which folds its lines itself:
// the lines of a paragraph joined, indented lines kept one to a line, and a table row
// ("  --name  what it does") as "--name: what it does" (a box's font has no columns).
std::string ForABox(const std::string& text) {
  std::vector<std::string> lines;  // "" a blank line between paragraphs
  bool prose = false;              // the last line is a paragraph's, which the next continues
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
      if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
      prose = false;
    } else if (first > 0) {
      line.erase(0, first);
      const size_t gap = line.find("  ");
      if (gap != std::string::npos) line.replace(gap, line.find_first_not_of(' ', gap) - gap, ": ");
      lines.push_back(line);
      prose = false;
    } else if (prose) {
      // A path folded after its backslash goes on without a blank.
      lines.back() += (lines.back().back() == '\\' ? "" : " ") + line;
    } else {
      lines.push_back(line);
      prose = true;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

}  // namespace

bool StandardStreamsReachSomeone() { return LeadsSomewhere(stdout) && LeadsSomewhere(stderr); }

bool ShowTextBox(const std::string& title, const std::string& text, bool error) {
  // A window station nobody sees (a service's, a task's run without its user logged on).
  USEROBJECTFLAGS flags{};
  HWINSTA station = GetProcessWindowStation();
  if (station && GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) &&
      (flags.dwFlags & WSF_VISIBLE) == 0)
    return false;
  const UINT icon = error ? MB_ICONERROR : MB_ICONINFORMATION;
  return MessageBoxA(nullptr, ForABox(text).c_str(), title.c_str(),
                     MB_OK | icon | MB_SETFOREGROUND) != 0;
}

}  // namespace tovin
