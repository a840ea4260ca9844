// The update window drawn with wxWidgets: the main window, the result list, the override
// code dialog and the boxes, laid out from their resource tables in dialog units. WxView
// keeps what the controller sets in a model and carries it to the widgets at most every few
// tens of milliseconds, so a step that reports every record costs a clock read. Internal to
// ui/wx; the rest of the program sees wx_face.h only.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "update/ui/window_model.h"

class wxWindow;

namespace tovin {

// The close box and Escape of the main window go to the controller. A stop signal
// (stop_signals.h) is honoured here where the controller's pump cannot see it: at idle the
// window closes as by its close box; an open box is answered as by Escape and no box opens
// after it; during a run the controller's pump takes it (a confirmed cancel).
class WxView : public WindowModelView {
 public:
  WxView();
  ~WxView() override;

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

  // --- figures for the benchmark ---
  long ProgressDraws() const { return progress_draws_; }
  bool ControlScreenRect(int id, int& x, int& y, int& width, int& height);

 private:
  class CallbackTimer;
  // A controller callback in progress: the run happens inside one. When the outermost one
  // returns, the widgets catch up with what it set: no pump follows at idle, and a run that
  // ended would otherwise leave "Update Data" greyed and Cancel the default.
  struct Busy {
    explicit Busy(WxView& view) : view_(view) { ++view_.busy_; }
    ~Busy() {
      if (--view_.busy_ == 0) view_.Flush();
    }
    WxView& view_;
  };
  // An open modal box and the answer a stop request gives it.
  struct OpenBox {
    wxDialog* dialog;
    int stop_answer;
  };

  void CreateMainWindow();
  // Carries the model to the widgets (only what changed).
  void Flush();
  wxWindow* Owner() const { return owners_.empty() ? nullptr : owners_.back(); }
  int MessageBox(const std::string& title, const std::string& text, long style);
  // Shows box modal over its owner; after a stop request answers stop_answer unseen.
  int RunBox(wxDialog& box, int stop_answer);
  void WatchStop();

  bool wait_ = false;
  int timer_millis_ = 0;

  wxDialog* main_ = nullptr;
  std::map<int, wxWindow*> widgets_;
  std::vector<wxWindow*> owners_;  // innermost open window last
  UpdateEvents* events_ = nullptr;
  CallbackTimer* timer_ = nullptr;       // the start timer
  CallbackTimer* stop_watch_ = nullptr;  // looks for a stop request while the window is up
  std::vector<OpenBox> boxes_;           // innermost last
  int busy_ = 0;
  bool ended_ = false;
  int result_ = 0;
  std::chrono::steady_clock::time_point next_poll_{}, next_draw_{};
  long progress_draws_ = 0;
};

}  // namespace tovin
