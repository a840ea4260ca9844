// The control helpers of the update windows: lock or unlock controls, focus an entry with
// its text selected. Controls are reached by id through the window's face.
#pragma once

#include <vector>

#include "update/ui/view.h"

namespace tovin {

struct Control {
  int id = 0;
  enum class Kind { kEntry, kOther } kind = Kind::kOther;  // kEntry: single-line text entry
};

// The whole text of an entry: from 0 to the end (-1).
struct Selection {
  int start = 0;
  int end = -1;
};

// Entries become read-only (shown as disabled by faces without that notion); others are
// disabled. allow = true undoes it.
void KW_AllowChanges(UpdateView& view, const Control& control, bool allow);
void KW_AllowChangesAll(UpdateView& view, const std::vector<Control>& controls, bool allow);
void KW_SetFocusSelectAllText(UpdateView& view, const Control* control);
Selection KW_SelectAllText();

}  // namespace tovin
