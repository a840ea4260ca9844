#include "update/ui/wx/wx_view.h"

#include <algorithm>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The generic box builds on the declarations of wx/msgdlg.h.
#include <wx/generic/msgdlgg.h>

#include "platform/stop_signals.h"
#include "update/ui/wx/wx_layout.h"

namespace tovin {

namespace {

using Clock = std::chrono::steady_clock;
// How often a pump looks at the input and how often it redraws; between two looks a pump is
// a clock read. A click is answered within a look plus the handler, the bar moves about 14
// times a second, and a step that pumps every record pays next to nothing.
constexpr auto kPollInterval = std::chrono::milliseconds(20);
constexpr auto kDrawInterval = std::chrono::milliseconds(70);
// A signal only sets a flag and wakes no toolkit loop: how often the idle window looks.
constexpr int kStopWatchMillis = 100;

// The main window ("_UpdateDialog"), 329 x 150 dialog units.
const ResourceControl kMainWindow[] = {
    {kIdInstallGroup, ResourceControl::kGroup, "Kelvora:", 4, 1, 320, 39},
    {kIdStatusGroup, ResourceControl::kGroup, "Update Status:", 4, 46, 320, 85},
    {kIdVersionLabel, ResourceControl::kRightText, "Version:", 16, 12, 36, 10},
    {kIdVersionText, ResourceControl::kText, "Kelvora Program Version", 56, 12, 93, 10,
     ResourceControl::kBold},
    {kIdBuildLabel, ResourceControl::kRightText, "Update Program Build:", 156, 12, 78, 10},
    {kIdBuildText, ResourceControl::kText, "99 Xxxxxxxxxx 9999", 238, 12, 82, 10,
     ResourceControl::kBold},
    {kIdPathLabel, ResourceControl::kRightText, "Path:", 27, 25, 25, 10},
    {kIdPathText, ResourceControl::kText, "Data path", 56, 25, 233, 10, ResourceControl::kBold},
    {kIdFolderName, ResourceControl::kText, "Folder Name", 56, 56, 253, 9, ResourceControl::kBold},
    {kIdFolderLabel, ResourceControl::kRightText, "Folder:", 19, 67, 33, 9},
    {kIdFolderBar, ResourceControl::kBar, "", 56, 67, 253, 9},
    {kIdFolderStart, ResourceControl::kText, "Start Time: 99:99a", 56, 79, 66, 10},
    {kIdFolderElapsed, ResourceControl::kText, "Elapsed: 99 hrs 99 min", 126, 79, 155, 10},
    {kIdFileText, ResourceControl::kText, "File Name", 56, 92, 253, 10},
    {kIdFileLabel, ResourceControl::kRightText, "File:", 30, 103, 22, 10},
    {kIdFileBar, ResourceControl::kBar, "", 56, 103, 253, 10},
    {kIdFileStart, ResourceControl::kText, "Start Time: 99:99a", 56, 115, 66, 10},
    {kIdFileElapsed, ResourceControl::kText, "Elapsed: 99 hrs 99 min", 126, 115, 78, 10},
    {kIdFileRemaining, ResourceControl::kText, "(99 hrs 99 min remaining)", 216, 115, 93, 10},
    {kIdUpdateButton, ResourceControl::kDefaultButton, "Update Data", 106, 136, 54, 12},
    {kIdCancelButton, ResourceControl::kButton, "Cancel", 169, 136, 53, 12},
};

// The result list ("_UpdateStatusDialog"), 396 x 141 dialog units.
enum {
  kListStatusGroup = 101,
  kListView = 100,
  kListWarning = 102,
  kListHint = 103,
  kListOK = 104
};
const ResourceControl kResultList[] = {
    {kListStatusGroup, ResourceControl::kGroup, "Status:", 3, 1, 389, 97},
    {kListView, ResourceControl::kList, "", 11, 15, 373, 74},
    {kListWarning, ResourceControl::kCentredText, "", 38, 102, 320, 11, ResourceControl::kWarning},
    {kListHint, ResourceControl::kCentredText, "", 33, 115, 330, 8},
    {kListOK, ResourceControl::kDefaultButton, "OK", 171, 125, 53, 14},
};

// The override code dialog ("_OverrideCodeDialog"), 208 x 72 dialog units.
enum {
  kCodeGroup = 100,
  kCodeOptionLabel = 101,
  kCodeDescription = 102,
  kCodeLabel = 103,
  kCodeEntry = 104,
  kCodeOK = 105,
  kCodeCancel = 106
};
const ResourceControl kOverrideDialog[] = {
    {kCodeGroup, ResourceControl::kGroup, "Details:", 4, 3, 200, 46},
    {kCodeOptionLabel, ResourceControl::kRightText, "Option:", 29, 16, 27, 9},
    {kCodeDescription, ResourceControl::kText, "Description", 58, 16, 133, 9,
     ResourceControl::kBold},
    {kCodeLabel, ResourceControl::kRightText, "Override Code:", 8, 28, 48, 10},
    {kCodeEntry, ResourceControl::kEdit, "", 58, 28, 66, 10},
    {kCodeOK, ResourceControl::kDefaultButton, "OK", 61, 54, 40, 14},
    {kCodeCancel, ResourceControl::kButton, "Cancel", 107, 54, 40, 14},
};

// The result list's band collapses by this many pixels when there is no warning.
constexpr int kWarningBandPixels = 38;
// The column whose whole text the row's tooltip shows, and the width it wraps at.
constexpr char kTipColumn[] = "Comment";
constexpr int kTipWidthPixels = 400;

// The dialog is fixed, and a long comment runs past its right edge: the row under the
// pointer shows its whole comment, wrapped, as a tooltip; no row or an empty comment shows
// none. The generic list draws its rows in a child window of its own (the one that takes
// the focus, beside the header): that window gets the pointer, shows the tooltip, and its
// coordinates are the ones HitTest takes.
void ShowRowTips(wxListCtrl& view, const ResultListModel& list) {
  size_t column = 0;
  while (column < list.columns.size() && list.columns[column].caption != kTipColumn) ++column;
  if (column == list.columns.size()) return;
  wxWindow* pane = &view;
  for (wxWindow* child : view.GetChildren()) {
    if (child->AcceptsFocus()) {
      pane = child;
      break;
    }
  }
  struct Tips {
    std::vector<wxString> rows;
    long shown = -1;  // the row whose tip is up
  };
  auto tips = std::make_shared<Tips>();
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  for (const std::vector<std::string>& row : list.rows)
    tips->rows.push_back(
        column < row.size() ? WrapAtBlanks(ToWx(row[column]), font, kTipWidthPixels) : wxString());
  auto show = [pane, tips](long row) {
    if (row == tips->shown) return;
    tips->shown = row;
    if (row >= 0 && row < static_cast<long>(tips->rows.size()) && !tips->rows[row].empty())
      pane->SetToolTip(tips->rows[row]);
    else pane->UnsetToolTip();
  };
  // A pointer that comes in from outside may bring the entry and no motion.
  auto hit = [&view, show](wxMouseEvent& e) {
    e.Skip();
    int flags = 0;
    const long row = view.HitTest(e.GetPosition(), flags);
    show(flags & wxLIST_HITTEST_ONITEM ? row : -1);
  };
  pane->Bind(wxEVT_MOTION, hit);
  pane->Bind(wxEVT_ENTER_WINDOW, hit);
  pane->Bind(wxEVT_LEAVE_WINDOW, [show](wxMouseEvent& e) {
    e.Skip();
    show(-1);
  });
}

}  // namespace

class WxView::CallbackTimer : public wxTimer {
 public:
  explicit CallbackTimer(std::function<void()> tick) : tick_(std::move(tick)) {}
  void Notify() override { tick_(); }

 private:
  std::function<void()> tick_;
};

WxView::WxView() {
  timer_ = new CallbackTimer([this] {
    if (!events_ || ended_) return;
    Busy busy(*this);
    events_->OnTimer();
  });
  stop_watch_ = new CallbackTimer([this] { WatchStop(); });
}

WxView::~WxView() {
  delete stop_watch_;
  delete timer_;
  delete main_;
}

void WxView::SetWaitPointer(bool wait) {
  wait_ = wait;
  window_dirty_ = true;
  // The pointer changes at once, not at the next pump.
  if (main_) Flush();
}

void WxView::CreateMainWindow() {
  main_ = new wxDialog(nullptr, wxID_ANY, ToWx(caption_), wxDefaultPosition, wxDefaultSize,
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  BuildDialog(*main_, 329, 150, kMainWindow, widgets_);
  // Keys as in every dialog: Enter presses the default button, Escape is Cancel.
  main_->SetEscapeId(kIdCancelButton);
  main_->Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Busy busy(*this);
        if (events_) events_->OnUpdateButton();
      },
      kIdUpdateButton);
  main_->Bind(
      wxEVT_BUTTON,
      [this](wxCommandEvent&) {
        Busy busy(*this);
        if (events_) events_->OnCancelButton();
      },
      kIdCancelButton);
  // The close box only asks; the window closes when the controller ends it.
  main_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
    if (e.CanVeto()) e.Veto();
    Busy busy(*this);
    if (events_) events_->OnCloseBox();
  });
  CountDraws(widgets_[kIdFileBar], &progress_draws_);
  for (auto& c : controls_) c.second.dirty = true;
  window_dirty_ = true;
  main_->Centre();
}

void WxView::Flush() {
  if (!main_) return;
  for (auto& entry : controls_) {
    Control& c = entry.second;
    if (!c.dirty) continue;
    c.dirty = false;
    auto w = widgets_.find(entry.first);
    if (w == widgets_.end()) continue;
    wxWindow* widget = w->second;
    if (auto* text = c.text ? dynamic_cast<wxStaticText*>(widget) : nullptr) {
      wxString label = ToWx(*c.text);
      if (text->GetLabelText() != label) text->SetLabelText(label);
    } else if (auto* gauge = dynamic_cast<wxGauge*>(widget)) {
      // A table without records gives the range 1..0: an empty bar (a gauge needs 1 or more).
      const int range = std::max(c.maximum - c.minimum, 1);
      const int value = std::clamp(c.position - c.minimum, 0, std::max(c.maximum - c.minimum, 0));
      if (gauge->GetRange() != range) gauge->SetRange(range);
      if (gauge->GetValue() != value) gauge->SetValue(value);
    }
    if (widget->IsShown() != c.shown) widget->Show(c.shown);
    if (widget->IsEnabled() != c.enabled) widget->Enable(c.enabled);
  }
  if (window_dirty_) {
    window_dirty_ = false;
    if (main_->GetTitle() != ToWx(caption_)) main_->SetTitle(ToWx(caption_));
    auto def = widgets_.find(default_button_);
    if (def != widgets_.end()) {
      static_cast<wxButton*>(def->second)->SetDefault();
    } else {
      main_->SetDefaultItem(nullptr);
    }
    auto focus = widgets_.find(focus_);
    if (focus != widgets_.end() && focus->second->IsEnabled()) focus->second->SetFocus();
    main_->SetCursor(wait_ ? *wxHOURGLASS_CURSOR : wxNullCursor);
  }
}

int WxView::RunModal(UpdateEvents& events) {
  events_ = &events;
  ended_ = false;
  result_ = 0;
  if (!main_) CreateMainWindow();
  Flush();
  owners_.push_back(main_);
  // After the window is up: the show notice, then the start timer it arms.
  main_->CallAfter([this] {
    if (!events_ || ended_) return;
    {
      Busy busy(*this);
      events_->OnShowWindow();
    }
    if (timer_millis_ > 0 && !ended_) timer_->StartOnce(timer_millis_);
  });
  stop_watch_->Start(kStopWatchMillis);
  main_->ShowModal();
  stop_watch_->Stop();
  owners_.pop_back();
  timer_->Stop();
  events_ = nullptr;
  main_->Hide();
  return result_;
}

void WxView::EndModal(int result) {
  result_ = result;
  ended_ = true;
  timer_->Stop();
  if (main_ && main_->IsModal()) main_->EndModal(result);
}

void WxView::Pump() {
  const Clock::time_point now = Clock::now();
  if (now < next_poll_) return;
  next_poll_ = now + kPollInterval;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  // The window is brought up to date less often than input is looked at: drawing waits on
  // the display, a look at the input queue does not.
  const bool draw = now >= next_draw_;
  if (draw) {
    next_draw_ = now + kDrawInterval;
    Flush();
  }
  if (loop && (draw || loop->Pending())) {
    // What is waiting now, not what arrives while we work through it.
    for (int i = 0; i < 200 && loop->Pending(); ++i) loop->Dispatch();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
  }
}

int WxView::RunBox(wxDialog& box, int stop_answer) {
  if (StopSignal()) return stop_answer;
  owners_.push_back(&box);
  boxes_.push_back({&box, stop_answer});
  const int answer = box.ShowModal();
  boxes_.pop_back();
  owners_.pop_back();
  return answer;
}

void WxView::WatchStop() {
  if (!StopSignal() || ended_) return;
  if (EndErrorBox()) return;
  if (!boxes_.empty()) {
    OpenBox& box = boxes_.back();
    if (box.dialog->IsModal()) box.dialog->EndModal(box.stop_answer);
  } else if (busy_ == 0 && events_) {
    // Idle: nothing to finish, the window closes. During a run the controller's pump acts.
    Busy busy(*this);
    events_->OnCloseBox();
  }
}

int WxView::MessageBox(const std::string& title, const std::string& text, long style) {
  Flush();
  // The generic box: GTK 3's own draws no icon.
  wxGenericMessageDialog box(Owner(), ToWx(text), ToWx(title), style);
  // Without a Cancel button the toolkit would close on Escape with the first button, Yes:
  // Escape is No, the default. A stop request answers as Escape does: No, or OK.
  const int escape = (style & wxYES_NO) ? wxID_NO : wxID_OK;
  box.SetEscapeId(escape);
  return RunBox(box, escape);
}

void WxView::InfoBox(const std::string& title, const std::string& text) {
  MessageBox(title, text, wxOK | wxICON_INFORMATION);
}

bool WxView::YesNoBox(const std::string& title, const std::string& text) {
  return MessageBox(title, text, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxID_YES;
}

void WxView::ErrorBox(const std::string& title, const std::string& text) {
  Flush();
  if (StopSignal()) return;
  // No owner: the table layer's error is not about any one window.
  ErrorBoxWithoutOwner(ToWx(title), ToWx(text));
}

void WxView::ShowResultList(const ResultListModel& list) {
  Flush();
  wxDialog dialog(Owner(), wxID_ANY, ToWx(list.caption), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  std::map<int, wxWindow*> w;
  BuildDialog(dialog, 396, 141, kResultList, w);
  auto* view = static_cast<wxListCtrl*>(w[kListView]);
  for (size_t i = 0; i < list.columns.size(); ++i) {
    const ListColumn& c = list.columns[i];
    view->InsertColumn(
        static_cast<long>(i), ToWx(c.caption),
        c.align == ListColumn::Align::kCentre ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT,
        c.initial_width);
  }
  for (size_t r = 0; r < list.rows.size(); ++r) {
    const std::vector<std::string>& row = list.rows[r];
    long item = view->InsertItem(static_cast<long>(r), row.empty() ? wxString() : ToWx(row[0]));
    for (size_t c = 1; c < row.size() && c < list.columns.size(); ++c)
      view->SetItem(item, static_cast<long>(c), ToWx(row[c]));
  }
  // Each column as wide as the wider of its texts and its heading.
  for (int c = 0; c < view->GetColumnCount(); ++c) {
    view->SetColumnWidth(c, wxLIST_AUTOSIZE);
    int content = view->GetColumnWidth(c);
    view->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
    int header = view->GetColumnWidth(c);
    view->SetColumnWidth(c, std::max(content, header));
  }
  ShowRowTips(*view, list);
  if (list.selected_row >= 0 && list.selected_row < view->GetItemCount()) {
    view->SetItemState(list.selected_row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  }
  static_cast<wxStaticText*>(w[kListWarning])->SetLabelText(ToWx(list.warning));
  static_cast<wxStaticText*>(w[kListHint])->SetLabelText(ToWx(list.hint));
  if (!list.warning_shown) {
    // No band: the OK button moves up and the dialog is that much lower.
    w[kListWarning]->Hide();
    w[kListHint]->Hide();
    wxPoint ok = w[kListOK]->GetPosition();
    w[kListOK]->Move(ok.x, ok.y - kWarningBandPixels);
    wxSize size = dialog.GetClientSize();
    dialog.SetClientSize(size.x, size.y - kWarningBandPixels);
  }
  // OK, Enter (the list would keep it for itself), Escape and the close box all close it.
  dialog.Bind(
      wxEVT_BUTTON, [&](wxCommandEvent&) { dialog.EndModal(0); }, kListOK);
  dialog.Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& e) {
    if (e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) dialog.EndModal(0);
    else e.Skip();
  });
  dialog.SetEscapeId(kListOK);
  dialog.SetAffirmativeId(kListOK);
  dialog.Centre();
  view->SetFocus();
  RunBox(dialog, 0);
}

bool WxView::AskOverrideCode(const std::string& caption, const std::string& description,
                             std::string& code, const OverrideCodeCheck& ok) {
  Flush();
  wxDialog dialog(Owner(), wxID_ANY, ToWx(caption), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  std::map<int, wxWindow*> w;
  BuildDialog(dialog, 208, 72, kOverrideDialog, w);
  static_cast<wxStaticText*>(w[kCodeDescription])->SetLabelText(ToWx(description));
  auto* entry = static_cast<wxTextCtrl*>(w[kCodeEntry]);
  entry->SetMaxLength(15);
  entry->ChangeValue(ToWx(code));
  auto select_entry = [entry] {
    entry->SetFocus();
    entry->SelectAll();
  };
  dialog.Bind(
      wxEVT_BUTTON,
      [&](wxCommandEvent&) {
        code = FromWx(entry->GetValue());
        // The boxes of a wrong code belong to this dialog (the innermost owner), which stays open.
        if (ok(code)) dialog.EndModal(wxID_OK);
        else select_entry();
      },
      kCodeOK);
  dialog.Bind(
      wxEVT_BUTTON, [&](wxCommandEvent&) { dialog.EndModal(wxID_CANCEL); }, kCodeCancel);
  dialog.SetEscapeId(kCodeCancel);
  dialog.SetAffirmativeId(kCodeOK);
  dialog.Centre();
  dialog.CallAfter(select_entry);
  select_entry();
  return RunBox(dialog, wxID_CANCEL) == wxID_OK;
}

bool WxView::ControlScreenRect(int id, int& x, int& y, int& width, int& height) {
  auto w = widgets_.find(id);
  if (!main_ || w == widgets_.end()) return false;
  wxRect r = w->second->GetScreenRect();
  x = r.x;
  y = r.y;
  width = r.width;
  height = r.height;
  return true;
}

}  // namespace tovin
