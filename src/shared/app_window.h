// Finding another running copy of this program among the top-level windows: same title
// prefix, same window class. Used by the update program's start; the launcher has its own
// search by title and class prefix. Owns nothing; the WindowSystem belongs to the caller.
#pragma once

#include <string>

#include "platform/winsys.h"

namespace tovin {

// The first window, topmost first, other than own whose title begins with caption (any case,
// trailing blanks ignored) and whose class name equals own's (both cut to 19 characters).
// 0 when there is none, when caption is empty or when the windows cannot be read.
// own_class stands in for own's class while own is not among the listed windows (not mapped
// yet); when own is listed, its listed class is used. With neither, nothing matches.
WindowId KW_GetAppPtr(const std::string& caption, WindowId own, WindowSystem& windows,
                      const std::string& own_class = std::string());

}  // namespace tovin
