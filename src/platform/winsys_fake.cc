/*
 * Keeps the window stack in memory, topmost first. Add and BringToFront reorder it by putting an
 * entry at the front, and TopLevelWindows hands back a copy of it and never fails. Ids count up
 * from 1 and are never reused, so a removed window's id stays unknown to every later call.
 */
#include "platform/winsys_fake.h"

#include <algorithm>

namespace tovin {

WindowId FakeWindowSystem::Add(const std::string& title, const std::string& class_name) {
  WindowInfo info;
  info.id = next_id_++;
  info.title = title;
  info.class_name = class_name;
  stack_.insert(stack_.begin(), info);
  return info.id;
}

void FakeWindowSystem::Remove(WindowId window) {
  stack_.erase(std::remove_if(stack_.begin(), stack_.end(),
                              [window](const WindowInfo& w) { return w.id == window; }),
               stack_.end());
}

bool FakeWindowSystem::TopLevelWindows(std::vector<WindowInfo>& windows) {
  windows = stack_;
  return true;
}

bool FakeWindowSystem::BringToFront(WindowId window) {
  auto it = std::find_if(stack_.begin(), stack_.end(),
                         [window](const WindowInfo& w) { return w.id == window; });
  if (it == stack_.end()) return false;
  WindowInfo info = *it;
  stack_.erase(it);
  stack_.insert(stack_.begin(), info);
  // Only a window that exists is recorded; a false return leaves both the stack and the record as
  // they were.
  brought_.push_back(window);
  return true;
}

}  // namespace tovin
