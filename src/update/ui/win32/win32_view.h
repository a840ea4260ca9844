// The update window drawn by the Windows dialog manager: the main window, the result list
// and the override code dialog from their dialog resources (update_dialogs.rc), the boxes
// as message boxes. Win32View keeps what the controller sets in a model and carries it to
// the controls at most every few tens of milliseconds, so a step that reports every record
// costs a clock read. Internal to ui/win32; the rest of the program sees win32_face.h only.
//
// Text: the "A" functions throughout. The program runs with the Western ANSI code page
// (1252), which is the view's own text (view.h), so no text is converted on the way.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "update/ui/window_model.h"

namespace tovin {

// The close box goes to the controller, Escape and the Cancel button to its Cancel. A stop
// request (stop_signals.h; here also the end of the session) is honoured where the
// controller's pump cannot see it: at idle the window closes as by its close box; an open
// box is answered as by Escape (No, OK, Cancel) and no box opens after it; during a run the
// controller's pump takes it (a confirmed cancel).
class Win32View : public WindowModelView {
 public:
  // resources: the module holding the dialogs; the window class is registered already.
  explicit Win32View(HINSTANCE resources);
  ~Win32View() override;
  Win32View(const Win32View&) = delete;
  Win32View& operator=(const Win32View&) = delete;

  // --- UpdateView ---
  void SetWaitPointer(bool wait) override;
  void StartTimer(int millis) override { timer_millis_ = millis; }
  int RunModal(UpdateEvents& events) override;
  void EndModal(int result) override;
  std::string ClosedNote() const override { return "Window closed."; }
  void Pump() override;
  void InfoBox(const std::string& title, const std::string& text) override;
  bool YesNoBox(const std::string& title, const std::string& text) override;
  void ErrorBox(const std::string& title, const std::string& text) override;
  void ShowResultList(const ResultListModel& list) override;
  bool AskOverrideCode(const std::string& caption, const std::string& description,
                       std::string& code, const OverrideCodeCheck& ok) override;

  // --- figures for the benchmark and the tests ---
  // How often the file bar was painted, and how often a pump looked at the message queue.
  long ProgressDraws() const { return progress_draws_; }
  long QueueLooks() const { return queue_looks_; }
  bool ControlScreenRect(int id, int& x, int& y, int& width, int& height);

 private:
  // A controller callback in progress: the run happens inside one. When the outermost one
  // returns, the controls catch up with what it set (no pump follows at idle).
  struct Busy {
    explicit Busy(Win32View& view) : view_(view) { ++view_.busy_; }
    ~Busy() {
      if (--view_.busy_ == 0) view_.Flush();
    }
    Win32View& view_;
  };
  // An open modal box and how a stop request ends it: a command posted to our own dialog,
  // or (window null) the answer of the message box open in this thread.
  struct OpenBox {
    HWND window;
    int stop_command;
  };
  struct ListDialog;
  struct CodeDialog;

  static INT_PTR CALLBACK MainProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static INT_PTR CALLBACK ListProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static INT_PTR CALLBACK CodeProc(HWND window, UINT message, WPARAM w, LPARAM l);
  static LRESULT CALLBACK BarProc(HWND window, UINT message, WPARAM w, LPARAM l);
  INT_PTR OnMainMessage(UINT message, WPARAM w, LPARAM l);

  bool CreateMainWindow();
  // Carries the model to the controls (only what changed).
  void Flush();
  void ShowPointer();
  HWND Owner() const { return owners_.empty() ? nullptr : owners_.back(); }
  // Handles messages until done; the dialogs' keys (Tab, Enter, Escape) included.
  void RunLoop(const bool& done);
  void Dispatch(MSG& msg);
  int ShowBox(const std::string& title, const std::string& text, UINT style, HWND owner,
              int stop_answer);
  // Shows a dialog created over owner until done, modal; false when a stop request came first.
  void RunDialog(HWND dialog, HWND owner, const bool& done, int stop_command);
  void WatchStop();
  void AnswerStop(int signal);

  HINSTANCE resources_;
  HFONT bold_font_ = nullptr, warning_font_ = nullptr;
  HBRUSH warning_brush_ = nullptr;

  bool wait_ = false;
  int timer_millis_ = 0;

  HWND main_ = nullptr;
  WNDPROC bar_proc_ = nullptr;  // the file bar's own window procedure
  std::vector<HWND> owners_;    // innermost open window last
  std::vector<OpenBox> boxes_;  // innermost last
  UpdateEvents* events_ = nullptr;
  int busy_ = 0;
  bool ended_ = false;
  int result_ = 0;
  DWORD next_poll_, next_draw_;  // GetTickCount
  long progress_draws_ = 0;
  long queue_looks_ = 0;
};

}  // namespace tovin
