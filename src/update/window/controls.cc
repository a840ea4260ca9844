/*
 * Maps the control helpers onto the view by control id. Locking enables or disables each id,
 * focusing skips a null control, and the selection spans all the text.
 */
#include "update/window/controls.h"

namespace tovin {

void KW_AllowChanges(UpdateView& view, const Control& control, bool allow) {
  view.EnableControl(control.id, allow);
}

void KW_AllowChangesAll(UpdateView& view, const std::vector<Control>& controls, bool allow) {
  for (const Control& c : controls) KW_AllowChanges(view, c, allow);
}

void KW_SetFocusSelectAllText(UpdateView& view, const Control* control) {
  if (control) view.SetFocus(control->id);
}

Selection KW_SelectAllText() { return Selection(); }

}  // namespace tovin
