/*
 * Plays the scripted actions against the controller's events and answers boxes from queues,
 * recording every box and prompt. Boxes opened while an override check runs are also kept as owned
 * by that dialog.
 */
#include "update/ui/scripted_view.h"

namespace tovin {

int ScriptedView::RunModal(UpdateEvents& e) {
  events = &e;
  e.OnShowWindow();
  // The start timer ticks at once after the show notice, and only when StartTimer was given a
  // positive time.
  if (timer_millis > 0) e.OnTimer();
  for (Action a : actions) {
    // Stops at EndModal, so any actions left over are never played.
    if (ended) break;
    switch (a) {
      case Action::kUpdate:
        e.OnUpdateButton();
        break;
      case Action::kCancel:
        e.OnCancelButton();
        break;
      case Action::kCloseBox:
        e.OnCloseBox();
        break;
    }
  }
  // A user who has done everything closes the window.
  if (!ended) e.OnCloseBox();
  events = nullptr;
  return result;
}

bool ScriptedView::YesNoBox(const std::string& title, const std::string& text) {
  boxes.push_back({Box::Kind::kYesNo, title, text});
  if (in_override_) override_owned_boxes.push_back(boxes.back());
  if (yes_no_answers.empty()) return false;
  bool yes = yes_no_answers.front();
  yes_no_answers.pop_front();
  return yes;
}

bool ScriptedView::AskOverrideCode(const std::string& c, const std::string& description,
                                   std::string& code, const OverrideCodeCheck& ok) {
  boxes.push_back({Box::Kind::kOverrideCode, c, description});
  override_prompts.push_back(description);
  override_prefills.push_back(code);
  // One dialog, open until ok accepts an answer or the answers run out (Cancel).
  while (!override_answers.empty()) {
    std::optional<std::string> answer = override_answers.front();
    override_answers.pop_front();
    // Example: answers {"12", "34"} with a check accepting only "34" give two OKs, code "34" and
    // true.
    if (!answer) return false;
    code = *answer;
    ++override_oks;
    in_override_ = true;
    bool close = ok(code);
    in_override_ = false;
    if (close) return true;
  }
  return false;
}

}  // namespace tovin
