// The scripted face: records every text, box and question, answers from queues, and plays
// a list of user actions. Its pump runs a hook, so a test can press Cancel in mid-run.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "update/ui/view.h"

namespace tovin {

class ScriptedView : public UpdateView {
 public:
  enum class Action { kUpdate, kCancel, kCloseBox };
  struct Box {
    enum class Kind { kInfo, kYesNo, kOverrideCode, kError } kind;
    std::string title, text;
  };

  // --- the script ---
  std::vector<Action> actions;      // played after the window is shown (and the timer)
  std::deque<bool> yes_no_answers;  // used up in order; when empty the answer is No
  // One entry per OK of the override dialog; nullopt or an empty queue: Cancel.
  std::deque<std::optional<std::string>> override_answers;
  std::function<void()> on_pump;  // called by every Pump
  std::function<void(const ResultListModel&)> on_result_list;

  // --- what happened ---
  std::vector<Box> boxes;
  std::map<int, std::string> texts;
  std::vector<std::pair<int, std::string>> text_log;
  std::vector<std::pair<int, int>> bar_log;  // (id, position) as set
  std::map<int, bool> shown, enabled;
  std::string caption;
  int default_button = 0;
  bool wait_pointer = false;
  int timer_millis = 0;
  int pumps = 0;
  bool ended = false;
  int result = -1;
  std::vector<ResultListModel> result_lists;
  std::vector<std::string> override_prompts;   // the description each dialog showed
  std::vector<std::string> override_prefills;  // the entry's text each dialog started with
  int override_oks = 0;                        // OKs pressed in override dialogs
  // The boxes shown while an override dialog was open (they belong to it).
  std::vector<Box> override_owned_boxes;

  // --- UpdateView ---
  void SetCaption(const std::string& c) override { caption = c; }
  void SetText(int id, const std::string& text) override {
    texts[id] = text;
    text_log.emplace_back(id, text);
  }
  void SetBarRange(int, int, int) override {}
  void SetBarPosition(int id, int position) override { bar_log.emplace_back(id, position); }
  void ShowControl(int id, bool show) override { shown[id] = show; }
  void EnableControl(int id, bool enable) override { enabled[id] = enable; }
  void SetFocus(int) override {}
  void SetDefaultButton(int id) override { default_button = id; }
  void SetWaitPointer(bool wait) override { wait_pointer = wait; }
  void StartTimer(int millis) override { timer_millis = millis; }
  int RunModal(UpdateEvents& events) override;
  void EndModal(int r) override {
    ended = true;
    result = r;
  }
  std::string ClosedNote() const override { return "Window closed."; }
  void Pump() override {
    ++pumps;
    if (on_pump) on_pump();
  }
  void InfoBox(const std::string& title, const std::string& text) override {
    boxes.push_back({Box::Kind::kInfo, title, text});
    if (in_override_) override_owned_boxes.push_back(boxes.back());
  }
  bool YesNoBox(const std::string& title, const std::string& text) override;
  void ErrorBox(const std::string& title, const std::string& text) override {
    boxes.push_back({Box::Kind::kError, title, text});
  }
  void ShowResultList(const ResultListModel& list) override {
    result_lists.push_back(list);
    if (on_result_list) on_result_list(list);
  }
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override;

  // The events object of the running window, for hooks that act like a user.
  UpdateEvents* events = nullptr;

 private:
  bool in_override_ = false;
};

}  // namespace tovin
