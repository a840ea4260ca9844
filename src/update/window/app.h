// CM_App: the one application object of the update program. It fixes the process-wide
// settings, runs the main sequence (window, single-instance rule, exit code), offers the
// event pump to every long step and the override code prompt, and while it lives shows the
// table layer's error boxes through its view.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "update/ui/view.h"
#include "update/window/update_dialog.h"

namespace tovin {

class MessageService;
class WindowSystem;

class CM_App {
 public:
  // windows: the display's top-level windows for the single-instance rule; null when the
  // face has no display (console, scripted), which skips the rule.
  CM_App(UpdateView& view, UpdateEnv env, WindowSystem* windows = nullptr);
  ~CM_App();

  void Settings();
  // The main sequence; returns the process exit code (0 after a run whose data-folder
  // phase began and was not cancelled, else 1).
  int Start();
  // Handles the waiting window events and returns.
  void EventPump() { view_.Pump(); }
  // The override code dialog over owner; true when a valid code was entered.
  bool ValOverrideCode(UpdateDialog& owner, const std::string& description);

  UpdateView& View() { return view_; }
  const UpdateEnv& Env() const { return env_; }
  int ExitCode() const { return exit_code_; }
  // The result rows of the last run of the window (empty when no folder phase ran).
  const std::vector<StatusRow>& StatusRows() const { return status_rows_; }
  // Whether another copy was found and brought to the front instead of showing the window.
  bool OtherCopyFound() const { return other_copy_; }

 private:
  UpdateView& view_;
  UpdateEnv env_;
  WindowSystem* windows_;
  int exit_code_ = 1;
  std::vector<StatusRow> status_rows_;
  bool other_copy_ = false;
  CM_App* previous_ = nullptr;
  // The table layer's error boxes go to view_ while this object lives.
  std::unique_ptr<MessageService> messages_;
  MessageService* previous_messages_ = nullptr;
};

// The application object of the process (the latest CM_App alive); null before there is one.
CM_App* KW_GetAppObject();

}  // namespace tovin
