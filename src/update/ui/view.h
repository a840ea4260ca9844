// The screen of the update program as the run's controller sees it. UpdateDialog owns the
// state and the logic and talks to a face only through UpdateView: texts and bars by control
// id, boxes, the result list, the override code prompt and the event pump. Faces: scripted
// (tests), console, wx. A face calls back into the controller through UpdateEvents.
//
// Text: every string that crosses this interface, either way, is the program's own
// single-byte text in code page 1252, as the tables and the registry hold it (our messages
// are plain ASCII, which is the same in it). The controller never converts; a face converts
// once, where text leaves for its screen and where what the user typed comes back.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovin {

// The class every top-level window of the program carries (X11: WM_CLASS). With the
// caption it is how a second copy finds the first one's window.
constexpr char kWindowClass[] = "TovinUpd";

// Control ids of the main window ("_UpdateDialog").
enum ControlId : int {
  kIdVersionLabel = 100,
  kIdVersionText = 101,
  kIdBuildLabel = 102,
  kIdBuildText = 103,
  kIdPathLabel = 104,
  kIdPathText = 105,
  kIdInstallGroup = 106,
  kIdFolderName = 107,
  kIdFolderLabel = 108,
  kIdFolderBar = 109,
  kIdFolderStart = 110,
  kIdFolderElapsed = 111,
  kIdFileText = 112,
  kIdFileLabel = 113,
  kIdFileBar = 114,
  kIdFileStart = 115,
  kIdFileElapsed = 116,
  kIdFileRemaining = 117,
  kIdStatusGroup = 118,
  kIdUpdateButton = 119,
  kIdCancelButton = 120,
};

// One column of the result list.
struct ListColumn {
  std::string caption;
  enum class Align { kLeft, kCentre } align = Align::kLeft;
  int initial_width = 0;  // in pixels, before sizing to content
};

// Everything the result list ("_UpdateStatusDialog") shows, laid out by the controller.
struct ResultListModel {
  std::string caption;                         // "Kelvora Tovin Update Status"
  std::vector<ListColumn> columns;             // Folder, Updated, Comment, Location, Total Time
  std::vector<std::vector<std::string>> rows;  // one text per column
  int selected_row = -1;                       // 0 when there are rows
  bool warning_shown = false;                  // false: the band is collapsed (38 px lower)
  std::string warning;                         // "WARNING:  ..." when shown
  std::string hint;                            // the line under the warning
};

// What a face reports back. Called only from inside UpdateView::RunModal or Pump, on the
// controller's thread.
class UpdateEvents {
 public:
  virtual ~UpdateEvents() = default;
  virtual void OnShowWindow() = 0;    // once, right after the window appears
  virtual void OnTimer() = 0;         // the start timer ticked (only after StartTimer)
  virtual void OnUpdateButton() = 0;  // "Update Data" clicked (only while enabled)
  virtual void OnCancelButton() = 0;  // "Cancel" clicked
  virtual void OnCloseBox() = 0;      // the window's close box (console: Ctrl-C)
};

// Ownership of windows: every box and dialog belongs to the innermost window open when it
// is asked for: the override code dialog while its validate callback runs, else the main
// window (none before RunModal). A face creates no top-level window of its own before
// RunModal, so that the single-instance search run before the window is shown never finds
// this process.
class UpdateView {
 public:
  virtual ~UpdateView() = default;

  // --- main window ---
  virtual void SetCaption(const std::string& caption) = 0;
  virtual void SetText(int id, const std::string& text) = 0;
  virtual void SetBarRange(int id, int minimum, int maximum) = 0;
  virtual void SetBarPosition(int id, int position) = 0;
  virtual void ShowControl(int id, bool show) = 0;
  virtual void EnableControl(int id, bool enable) = 0;
  virtual void SetFocus(int id) = 0;
  virtual void SetDefaultButton(int id) = 0;  // 0: no default button
  virtual void SetWaitPointer(bool wait) = 0;
  // A one-shot start timer of millis, armed when the window is first shown: OnTimer comes
  // millis after OnShowWindow, never before it, and at most once.
  virtual void StartTimer(int millis) = 0;

  // Shows the main window and handles its events until EndModal; returns its result.
  virtual int RunModal(UpdateEvents& events) = 0;
  virtual void EndModal(int result) = 0;
  // What the run's log says when the window closes without a completed run, in this face's
  // words ("Window closed."; the console says how it was left).
  virtual std::string ClosedNote() const = 0;
  // Handles the events that are waiting, then returns. The long steps call it often, so a
  // face keeps it cheap. Re-entrant: a handler it runs may open a box, or pump again.
  virtual void Pump() = 0;

  // --- boxes (modal) ---
  virtual void InfoBox(const std::string& title, const std::string& text) = 0;
  // Question icon, "No" the default button; true only for Yes.
  virtual bool YesNoBox(const std::string& title, const std::string& text) = 0;
  // The table layer's error box: error icon, OK, and no owner (it is about no one dialog).
  // CM_App routes the table layer's boxes here, so they pass the same decorators as the rest.
  virtual void ErrorBox(const std::string& title, const std::string& text) = 0;

  // --- other dialogs (modal) ---
  virtual void ShowResultList(const ResultListModel& list) = 0;
  // Called for each OK of the override code dialog with the entry's text, inside the
  // dialog's modal loop (its boxes belong to the dialog). True closes the dialog; false keeps
  // it open with the entry refocused and all selected.
  using OverrideCodeCheck = std::function<bool(const std::string& entered)>;
  // The override code dialog ("Special Override Code"): shows description as the option,
  // code as the entry's first text (all selected), and stays open until ok returns true
  // (then true) or Cancel / Escape (false). code holds the last text entered.
  virtual bool AskOverrideCode(const std::string& caption, const std::string& description,
                               std::string& code, const OverrideCodeCheck& ok) = 0;
};

}  // namespace tovin
