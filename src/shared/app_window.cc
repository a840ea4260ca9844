// The comparison keeps the limits of the window calls the rule was made with: a title is read
// into a buffer of caption length + 1, so at most that many characters take part, and class
// names into buffers of 20, so at most 19 characters take part.
#include "shared/app_window.h"

#include <vector>

#include "shared/numbers.h"

namespace tovin {

namespace {
constexpr size_t kClassChars = 19;
}  // namespace

WindowId KW_GetAppPtr(const std::string& caption, WindowId own, WindowSystem& windows,
                      const std::string& own_class) {
  const size_t len = caption.size();
  std::vector<WindowInfo> list;
  if (len == 0 || !windows.TopLevelWindows(list)) return 0;

  bool own_known = !own_class.empty();
  std::string own_cls = own_class.substr(0, kClassChars);
  for (const WindowInfo& w : list) {
    if (w.id == own && own != 0) {
      own_cls = w.class_name.substr(0, kClassChars);
      own_known = true;
    }
  }
  // Without our own class nothing can confirm that a window is a copy of this program.
  if (!own_known) return 0;
  const std::string wanted = Upper(TrimRight(caption));
  for (const WindowInfo& w : list) {
    std::string title = w.title.substr(0, len);
    if (title.empty() || w.id == own) continue;
    if (Upper(TrimRight(title)) != wanted) continue;
    if (w.class_name.substr(0, kClassChars) == own_cls) return w.id;
  }
  return 0;
}

}  // namespace tovin
