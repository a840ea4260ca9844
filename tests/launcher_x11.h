// What the X11 launcher tests look at beyond the shared fixture: the window manager hints
// of a window, and the stubs' processes.
#pragma once

#include <gtest/gtest.h>
// After gtest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tovin {

// A window's _MOTIF_WM_HINTS (flags, functions, decorations, input mode, status), empty
// when it has none.
inline std::vector<long> MotifHints(Display* d, Window w) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
  if (XGetWindowProperty(d, w, motif, 0, 5, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success ||
      !data)
    return {};
  std::vector<long> hints;
  if (format == 32) {
    const long* values = reinterpret_cast<const long*>(data);
    hints.assign(values, values + count);
  }
  XFree(data);
  return hints;
}
// Functions and decorations both count; move and close; border, title and menu.
const std::vector<long> kCaptionAndCloseOnly = {1 | 2, 4 | 32, 2 | 8 | 16, 0, 0};

// The stubs' processes, from the "pid" lines of their record.
inline std::vector<pid_t> StubPids(const std::vector<std::vector<std::string>>& record) {
  std::vector<pid_t> pids;
  for (const auto& line : record)
    if (line.size() == 2 && line[0] == "pid") pids.push_back(pid_t(std::stoi(line[1])));
  return pids;
}

}  // namespace tovin
