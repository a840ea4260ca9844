// An in-memory window list for tests of the single-instance rules: windows are added,
// removed and raised by hand, and every bring-to-front is recorded.
#pragma once

#include <vector>

#include "platform/winsys.h"

namespace tovin {

class FakeWindowSystem : public WindowSystem {
 public:
  // Puts a new window on top of the stack and returns its id.
  WindowId Add(const std::string& title, const std::string& class_name);
  void Remove(WindowId window);

  bool TopLevelWindows(std::vector<WindowInfo>& windows) override;
  bool BringToFront(WindowId window) override;

  const std::vector<WindowId>& brought_to_front() const { return brought_; }

 private:
  std::vector<WindowInfo> stack_;  // topmost first
  std::vector<WindowId> brought_;
  WindowId next_id_ = 1;
};

}  // namespace tovin
