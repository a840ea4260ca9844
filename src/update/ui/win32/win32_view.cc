#include "update/ui/win32/win32_view.h"

#include <commctrl.h>

#include <algorithm>
#include <csignal>

#include "platform/stop_signals.h"
#include "update/ui/win32/dialog_ids.h"

namespace tovin {

static_assert(IDC_VERSION_LABEL == kIdVersionLabel && IDC_PATH_TEXT == kIdPathText &&
                  IDC_FOLDER_BAR == kIdFolderBar && IDC_FILE_BAR == kIdFileBar &&
                  IDC_FILE_REMAINING == kIdFileRemaining && IDC_UPDATE_BUTTON == kIdUpdateButton &&
                  IDC_CANCEL_BUTTON == kIdCancelButton,
              "the resource script and view.h number the main window's controls alike");

namespace {

// How often a pump looks at the message queue and how often it redraws; between two looks a
// pump is a clock read. A click is answered within a look plus the handler, the bars move
// about 25 times a second, and a step that pumps every record pays next to nothing.
// In milliseconds of the system's tick count, which the pump reads on every call: a read is
// a load from memory the system keeps current, where steady_clock costs some hundred times
// more under Wine (a tenth of a second over a million records). Its 10-16 ms steps are fine
// for these intervals.
constexpr DWORD kPollInterval = 10;
constexpr DWORD kDrawInterval = 60;
// A signal only sets a flag and wakes no message loop: how often the window looks.
constexpr UINT kStopWatchMillis = 100;
constexpr UINT_PTR kStartTimer = 1, kStopWatchTimer = 2;
// Posted once the main window is up: the show notice, then the start timer.
constexpr UINT kShownMessage = WM_APP + 1;
// The result list's band collapses by this many pixels when there is no warning.
constexpr int kWarningBandPixels = 38;
// Long comments wrap in the row's tooltip at this width.
constexpr int kTipWidthPixels = 400;

const int kBoldTexts[] = {kIdVersionText, kIdBuildText, kIdPathText, kIdFolderName};

// A dialog's procedure finds its owner through the dialog's user slot.
template <typename T>
T* Context(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrA(window, DWLP_USER));
}

// A dialog procedure's answer to a message whose result is not TRUE/FALSE.
INT_PTR Answer(HWND window, LRESULT result) {
  SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
  return TRUE;
}

HFONT MakeFont(int points, const char* face) {
  HDC screen = GetDC(nullptr);
  const int height = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  ReleaseDC(nullptr, screen);
  return CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, face);
}

std::string WindowText(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
  return text;
}

// Over the owner, or over the work area when there is none.
void Centre(HWND window, HWND over) {
  RECT area, self;
  if (over && IsWindowVisible(over)) GetWindowRect(over, &area);
  else SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(window, &self);
  const int width = self.right - self.left, height = self.bottom - self.top;
  SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
               std::max(0L, area.top + (area.bottom - area.top - height) / 2), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveBy(HWND control, int dy) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
  SetWindowPos(control, nullptr, r.left, r.top + dy, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// What a heading needs in the list's header: its text in the header's font and the
// header's margins (three edges a side). Not every list view counts them when it sizes a
// column to its heading, and a heading cut short hides what the column is.
int HeadingWidth(HWND list, const std::string& caption) {
  HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  if (!header) return 0;
  HDC dc = GetDC(header);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(header, WM_GETFONT, 0, 0)));
  SIZE text{};
  GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
  SelectObject(dc, old);
  ReleaseDC(header, dc);
  return text.cx + 2 * 3 * GetSystemMetrics(SM_CXEDGE) + 2;
}

// The message box of this thread that takes input now (message boxes carry the dialog
// manager's own class; our dialogs carry ours).
BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
  char name[16] = "";
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770" && IsWindowVisible(window) && IsWindowEnabled(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

struct Win32View::ListDialog {
  Win32View* view;
  const ResultListModel* model;
  int comment_column = -1;
  bool done = false;
};

struct Win32View::CodeDialog {
  Win32View* view;
  const std::string* caption;
  const std::string* description;
  std::string* code;
  const OverrideCodeCheck* ok;
  bool done = false, accepted = false;
};

Win32View::Win32View(HINSTANCE resources)
    : resources_(resources), next_poll_(GetTickCount()), next_draw_(next_poll_) {
  // A dialog has one font: the bold texts and the warning get theirs here.
  bold_font_ = MakeFont(8, "MS Sans Serif");
  warning_font_ = MakeFont(10, "MS Sans Serif");
  warning_brush_ = CreateSolidBrush(RGB(255, 0, 0));
}

Win32View::~Win32View() {
  if (main_) DestroyWindow(main_);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(bold_font_), static_cast<HGDIOBJ>(warning_font_),
                    static_cast<HGDIOBJ>(warning_brush_)})
    if (o) DeleteObject(o);
}

void Win32View::SetWaitPointer(bool wait) {
  wait_ = wait;
  // The pointer changes at once, not at the next pump.
  ShowPointer();
}

void Win32View::ShowPointer() {
  POINT at;
  if (!main_ || !GetCursorPos(&at)) return;
  HWND under = WindowFromPoint(at);
  if (under && GetAncestor(under, GA_ROOT) == main_)
    ::SetCursor(LoadCursor(nullptr, wait_ ? IDC_WAIT : IDC_ARROW));
}

bool Win32View::CreateMainWindow() {
  main_ = CreateDialogParamA(resources_, "_UpdateDialog", nullptr, MainProc,
                             reinterpret_cast<LPARAM>(this));
  if (!main_) return false;
  for (int id : kBoldTexts)
    SendDlgItemMessageA(main_, id, WM_SETFONT, reinterpret_cast<WPARAM>(bold_font_), FALSE);
  // The file bar's paints are counted for the benchmark.
  HWND bar = GetDlgItem(main_, kIdFileBar);
  SetWindowLongPtrA(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  bar_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BarProc)));
  for (auto& c : controls_) c.second.dirty = true;
  window_dirty_ = true;
  return true;
}

LRESULT CALLBACK Win32View::BarProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* view = reinterpret_cast<Win32View*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (message == WM_PAINT) ++view->progress_draws_;
  return CallWindowProcA(view->bar_proc_, window, message, w, l);
}

void Win32View::Flush() {
  if (!main_) return;
  for (auto& entry : controls_) {
    Control& c = entry.second;
    if (!c.dirty) continue;
    c.dirty = false;
    HWND control = GetDlgItem(main_, entry.first);
    if (!control) continue;
    if (entry.first == kIdFolderBar || entry.first == kIdFileBar) {
      // A table without records gives the range 1..0: an empty bar.
      const int maximum = std::max(c.maximum, c.minimum + 1);
      const int position = std::clamp(c.position, c.minimum, maximum);
      PBRANGE range;
      SendMessageA(control, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
      if (range.iLow != c.minimum || range.iHigh != maximum)
        SendMessageA(control, PBM_SETRANGE32, c.minimum, maximum);
      if (SendMessageA(control, PBM_GETPOS, 0, 0) != position)
        SendMessageA(control, PBM_SETPOS, position, 0);
    } else if (c.text && WindowText(control) != *c.text) {
      SetWindowTextA(control, c.text->c_str());
    }
    const bool shown = (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
    if (shown != c.shown) ShowWindow(control, c.shown ? SW_SHOWNA : SW_HIDE);
    if ((IsWindowEnabled(control) != FALSE) != c.enabled) EnableWindow(control, c.enabled);
  }
  if (!window_dirty_) return;
  window_dirty_ = false;
  if (WindowText(main_) != caption_) SetWindowTextA(main_, caption_.c_str());
  // The focus first: the dialog manager makes a push button that takes the focus the
  // default one. Only while no box is open over the window: it would take the box's.
  HWND focus = GetDlgItem(main_, focus_);
  if (focus && Owner() == main_ && IsWindowEnabled(main_) && IsWindowEnabled(focus) &&
      GetFocus() != focus)
    SendMessageA(main_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  // The default button: the dialog's Enter, then the look moves with it.
  SendMessageA(main_, DM_SETDEFID, default_button_, 0);
  for (int id : {kIdUpdateButton, kIdCancelButton}) {
    HWND button = GetDlgItem(main_, id);
    const LONG style = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    const LONG wanted = id == default_button_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style != wanted) SendMessageA(button, BM_SETSTYLE, wanted, TRUE);
  }
  ShowPointer();
}

int Win32View::RunModal(UpdateEvents& events) {
  events_ = &events;
  ended_ = false;
  result_ = 0;
  if (!main_ && !CreateMainWindow()) {
    events_ = nullptr;
    return 0;
  }
  Flush();
  Centre(main_, nullptr);
  owners_.push_back(main_);
  ShowWindow(main_, SW_SHOWNORMAL);
  SetForegroundWindow(main_);
  // Shown and active, the dialog manager put the focus on the first button: now ours.
  window_dirty_ = true;
  Flush();
  UpdateWindow(main_);
  PostMessageA(main_, kShownMessage, 0, 0);
  SetTimer(main_, kStopWatchTimer, kStopWatchMillis, nullptr);
  RunLoop(ended_);
  KillTimer(main_, kStopWatchTimer);
  KillTimer(main_, kStartTimer);
  owners_.pop_back();
  events_ = nullptr;
  ShowWindow(main_, SW_HIDE);
  return result_;
}

void Win32View::EndModal(int result) {
  result_ = result;
  ended_ = true;
  if (main_) {
    KillTimer(main_, kStartTimer);
    // Wakes the loop should it be waiting.
    PostMessageA(main_, WM_NULL, 0, 0);
  }
}

void Win32View::RunLoop(const bool& done) {
  while (!done) {
    MSG msg;
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT: every loop ends, the outermost too.
      if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
      if (&done == &ended_) ended_ = true;
      return;
    }
    Dispatch(msg);
  }
}

void Win32View::Dispatch(MSG& msg) {
  // The keys of the dialog the message is for: Tab, Enter (the default button), Escape.
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && std::find(owners_.begin(), owners_.end(), root) != owners_.end() &&
      IsDialogMessageA(root, &msg))
    return;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

void Win32View::Pump() {
  const DWORD now = GetTickCount();
  // Differences, so that the count's wrap after 49 days does not matter.
  if (static_cast<int32_t>(now - next_poll_) < 0) return;
  next_poll_ = now + kPollInterval;
  ++queue_looks_;
  // The window is brought up to date less often than input is looked at.
  if (static_cast<int32_t>(now - next_draw_) >= 0) {
    next_draw_ = now + kDrawInterval;
    Flush();
  }
  // What is waiting now, not what arrives while we work through it.
  MSG msg;
  for (int i = 0; i < 200 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    Dispatch(msg);
  }
}

INT_PTR CALLBACK Win32View::MainProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, l);
    return TRUE;
  }
  Win32View* view = Context<Win32View>(window);
  return view ? view->OnMainMessage(message, w, l) : FALSE;
}

INT_PTR Win32View::OnMainMessage(UINT message, WPARAM w, LPARAM) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(w);
      // Escape (IDCANCEL) is the Cancel button, as in every dialog; Enter without a default
      // button (IDOK) does nothing. A click that was queued before the controller disabled
      // its button is dropped: the model is what counts, not the control not yet flushed.
      const int button = id == IDCANCEL ? kIdCancelButton : id;
      if (button != kIdUpdateButton && button != kIdCancelButton) return FALSE;
      if (!events_ || ended_ || !controls_[button].enabled) return TRUE;
      Busy busy(*this);
      if (button == kIdUpdateButton) events_->OnUpdateButton();
      else events_->OnCancelButton();
      return TRUE;
    }
    case WM_CLOSE:
      // The close box only asks; the window closes when the controller ends it.
      if (events_ && !ended_) {
        Busy busy(*this);
        events_->OnCloseBox();
      }
      return TRUE;
    case kShownMessage:
      if (!events_ || ended_) return TRUE;
      {
        Busy busy(*this);
        events_->OnShowWindow();
      }
      if (timer_millis_ > 0 && !ended_)
        SetTimer(main_, kStartTimer, static_cast<UINT>(timer_millis_), nullptr);
      return TRUE;
    case WM_TIMER:
      if (w == kStartTimer) {
        KillTimer(main_, kStartTimer);  // one tick only
        if (events_ && !ended_) {
          Busy busy(*this);
          events_->OnTimer();
        }
      } else if (w == kStopWatchTimer) {
        WatchStop();
      }
      return TRUE;
    case WM_SETCURSOR:
      if (!wait_) return FALSE;
      ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
      return Answer(main_, TRUE);
    case WM_QUERYENDSESSION:
      // The session ends: a stop request. At idle the window closes now and the session may
      // end; during a run it asks for the time to finish the folder in progress.
      AnswerStop(SIGTERM);
      return Answer(main_, busy_ == 0 ? TRUE : FALSE);
    case WM_ENDSESSION:
      if (w) AnswerStop(SIGTERM);
      return Answer(main_, 0);
  }
  return FALSE;
}

void Win32View::AnswerStop(int signal) {
  RecordStopSignal(signal);
  WatchStop();
}

void Win32View::WatchStop() {
  if (!StopSignal() || ended_) return;
  if (!boxes_.empty()) {
    const OpenBox& box = boxes_.back();
    if (box.window) {
      PostMessageA(box.window, WM_COMMAND, static_cast<WPARAM>(box.stop_command), 0);
      return;
    }
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&found));
    if (found) PostMessageA(found, WM_COMMAND, static_cast<WPARAM>(box.stop_command), 0);
  } else if (busy_ == 0 && events_) {
    // Idle: nothing to finish, the window closes. During a run the controller's pump acts.
    Busy busy(*this);
    events_->OnCloseBox();
  }
}

int Win32View::ShowBox(const std::string& title, const std::string& text, UINT style, HWND owner,
                       int stop_answer) {
  Flush();
  if (StopSignal()) return stop_answer;
  boxes_.push_back({nullptr, stop_answer});
  const int answer = MessageBoxA(owner, text.c_str(), title.c_str(), style);
  boxes_.pop_back();
  return answer;
}

void Win32View::InfoBox(const std::string& title, const std::string& text) {
  ShowBox(title, text, MB_OK | MB_ICONINFORMATION, Owner(), IDOK);
}

bool Win32View::YesNoBox(const std::string& title, const std::string& text) {
  // "No" the default: Enter answers No, and so does a stop request.
  return ShowBox(title, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Owner(), IDNO) == IDYES;
}

void Win32View::ErrorBox(const std::string& title, const std::string& text) {
  // No owner: the table layer's error is not about any one window. Still modal to the
  // program, so that no click reaches the window behind it meanwhile.
  ShowBox(title, text, MB_OK | MB_ICONERROR | MB_TASKMODAL, nullptr, IDOK);
}

void Win32View::RunDialog(HWND dialog, HWND owner, const bool& done, int stop_command) {
  if (owner) EnableWindow(owner, FALSE);
  Centre(dialog, owner);
  ShowWindow(dialog, SW_SHOWNORMAL);
  owners_.push_back(dialog);
  boxes_.push_back({dialog, stop_command});
  RunLoop(done);
  boxes_.pop_back();
  owners_.pop_back();
  // The owner first, so that it takes the activation back when the dialog goes.
  if (owner) EnableWindow(owner, TRUE);
  DestroyWindow(dialog);
}

void Win32View::ShowResultList(const ResultListModel& list) {
  Flush();
  if (StopSignal()) return;
  ListDialog context{this, &list};
  HWND owner = Owner();
  HWND dialog = CreateDialogParamA(resources_, "_UpdateStatusDialog", owner, ListProc,
                                   reinterpret_cast<LPARAM>(&context));
  if (!dialog) return;
  RunDialog(dialog, owner, context.done, IDC_LIST_OK);
}

INT_PTR CALLBACK Win32View::ListProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, l);
    ListDialog& d = *reinterpret_cast<ListDialog*>(l);
    const ResultListModel& m = *d.model;
    SetWindowTextA(window, m.caption.c_str());
    HWND view = GetDlgItem(window, IDC_LIST_VIEW);
    const DWORD extended =
        LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | LVS_EX_INFOTIP;
    SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    for (size_t i = 0; i < m.columns.size(); ++i) {
      const ListColumn& c = m.columns[i];
      if (c.caption == "Comment") d.comment_column = static_cast<int>(i);
      LVCOLUMNA column{};
      column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
      column.fmt = c.align == ListColumn::Align::kCentre ? LVCFMT_CENTER : LVCFMT_LEFT;
      column.cx = c.initial_width;
      column.pszText = const_cast<char*>(c.caption.c_str());
      SendMessageA(view, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    for (size_t r = 0; r < m.rows.size(); ++r) {
      const std::vector<std::string>& row = m.rows[r];
      for (size_t c = 0; c < row.size() && c < m.columns.size(); ++c) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(r);
        item.iSubItem = static_cast<int>(c);
        item.pszText = const_cast<char*>(row[c].c_str());
        SendMessageA(view, c == 0 ? LVM_INSERTITEMA : LVM_SETITEMTEXTA, r,
                     reinterpret_cast<LPARAM>(&item));
      }
      if (row.empty()) {
        LVITEMA item{};
        item.iItem = static_cast<int>(r);
        SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
      }
    }
    // Each column as wide as the wider of its texts and its heading. Sized to its heading,
    // the last column would fill the rest of the list: a spare column stands last meanwhile.
    const int columns = static_cast<int>(m.columns.size());
    LVCOLUMNA spare{};
    SendMessageA(view, LVM_INSERTCOLUMNA, columns, reinterpret_cast<LPARAM>(&spare));
    for (int c = 0; c < columns; ++c) {
      SendMessageA(view, LVM_SETCOLUMNWIDTH, c, LVSCW_AUTOSIZE);
      const LRESULT content = SendMessageA(view, LVM_GETCOLUMNWIDTH, c, 0);
      SendMessageA(view, LVM_SETCOLUMNWIDTH, c, LVSCW_AUTOSIZE_USEHEADER);
      const LRESULT header = std::max<LRESULT>(SendMessageA(view, LVM_GETCOLUMNWIDTH, c, 0),
                                               HeadingWidth(view, m.columns[c].caption));
      SendMessageA(view, LVM_SETCOLUMNWIDTH, c, std::max(content, header));
    }
    SendMessageA(view, LVM_DELETECOLUMN, columns, 0);
    if (m.selected_row >= 0 && m.selected_row < static_cast<int>(m.rows.size())) {
      LVITEMA item{};
      item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageA(view, LVM_SETITEMSTATE, m.selected_row, reinterpret_cast<LPARAM>(&item));
    }
    if (HWND tip = reinterpret_cast<HWND>(SendMessageA(view, LVM_GETTOOLTIPS, 0, 0)))
      SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, kTipWidthPixels);
    SendDlgItemMessageA(window, IDC_LIST_WARNING, WM_SETFONT,
                        reinterpret_cast<WPARAM>(d.view->warning_font_), FALSE);
    SetDlgItemTextA(window, IDC_LIST_WARNING, m.warning.c_str());
    SetDlgItemTextA(window, IDC_LIST_HINT, m.hint.c_str());
    if (!m.warning_shown) {
      // No band: the OK button moves up and the dialog is that much lower.
      ShowWindow(GetDlgItem(window, IDC_LIST_WARNING), SW_HIDE);
      ShowWindow(GetDlgItem(window, IDC_LIST_HINT), SW_HIDE);
      MoveBy(GetDlgItem(window, IDC_LIST_OK), -kWarningBandPixels);
      RECT r;
      GetWindowRect(window, &r);
      SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - kWarningBandPixels,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::SetFocus(view);
    return FALSE;  // the focus is set
  }
  ListDialog* d = Context<ListDialog>(window);
  if (!d) return FALSE;
  switch (message) {
    case WM_COMMAND:
      // OK, Enter (the default button) and Escape all close it.
      if (LOWORD(w) == IDC_LIST_OK || LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) d->done = true;
      return TRUE;
    case WM_CLOSE:
      d->done = true;
      return TRUE;
    case WM_CTLCOLORSTATIC:
      if (GetDlgCtrlID(reinterpret_cast<HWND>(l)) != IDC_LIST_WARNING) return FALSE;
      SetTextColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
      SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 0, 0));
      return reinterpret_cast<INT_PTR>(d->view->warning_brush_);
    case WM_NOTIFY: {
      // A row's tooltip is its whole comment, which the column may cut short.
      const NMHDR* header = reinterpret_cast<const NMHDR*>(l);
      if (header->idFrom != IDC_LIST_VIEW || header->code != LVN_GETINFOTIPA) return FALSE;
      auto* tip = reinterpret_cast<NMLVGETINFOTIPA*>(l);
      const int row = tip->iItem, column = d->comment_column;
      if (column < 0 || row < 0 || row >= static_cast<int>(d->model->rows.size()) ||
          column >= static_cast<int>(d->model->rows[row].size()) || !tip->pszText ||
          tip->cchTextMax <= 0)
        return FALSE;
      const std::string& comment = d->model->rows[row][column];
      const size_t n = std::min(comment.size(), static_cast<size_t>(tip->cchTextMax - 1));
      comment.copy(tip->pszText, n);
      tip->pszText[n] = '\0';
      return Answer(window, 0);
    }
  }
  return FALSE;
}

bool Win32View::AskOverrideCode(const std::string& caption, const std::string& description,
                                std::string& code, const OverrideCodeCheck& ok) {
  Flush();
  if (StopSignal()) return false;
  CodeDialog context{this, &caption, &description, &code, &ok};
  HWND owner = Owner();
  HWND dialog = CreateDialogParamA(resources_, "_OverrideCodeDialog", owner, CodeProc,
                                   reinterpret_cast<LPARAM>(&context));
  if (!dialog) return false;
  RunDialog(dialog, owner, context.done, IDC_CODE_CANCEL);
  return context.accepted;
}

INT_PTR CALLBACK Win32View::CodeProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto select_entry = [window] {
    HWND entry = GetDlgItem(window, IDC_CODE_ENTRY);
    SendMessageA(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(entry), TRUE);
    SendMessageA(entry, EM_SETSEL, 0, -1);
  };
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(window, DWLP_USER, l);
    CodeDialog& d = *reinterpret_cast<CodeDialog*>(l);
    SetWindowTextA(window, d.caption->c_str());
    SendDlgItemMessageA(window, IDC_CODE_DESCRIPTION, WM_SETFONT,
                        reinterpret_cast<WPARAM>(d.view->bold_font_), FALSE);
    SetDlgItemTextA(window, IDC_CODE_DESCRIPTION, d.description->c_str());
    SendDlgItemMessageA(window, IDC_CODE_ENTRY, EM_LIMITTEXT, 15, 0);
    SetDlgItemTextA(window, IDC_CODE_ENTRY, d.code->c_str());
    select_entry();
    return FALSE;  // the focus is set
  }
  CodeDialog* d = Context<CodeDialog>(window);
  if (!d) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(w)) {
        case IDC_CODE_OK:
        case IDOK:
          if (d->done) return TRUE;
          *d->code = WindowText(GetDlgItem(window, IDC_CODE_ENTRY));
          // The boxes of a wrong code belong to this dialog (the innermost owner), which
          // stays open.
          if ((*d->ok)(*d->code)) {
            d->accepted = true;
            d->done = true;
          } else {
            select_entry();
          }
          return TRUE;
        case IDC_CODE_CANCEL:
        case IDCANCEL:
          d->done = true;
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      d->done = true;
      return TRUE;
  }
  return FALSE;
}

bool Win32View::ControlScreenRect(int id, int& x, int& y, int& width, int& height) {
  HWND control = main_ ? GetDlgItem(main_, id) : nullptr;
  RECT r;
  if (!control || !GetWindowRect(control, &r)) return false;
  x = r.left;
  y = r.top;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return true;
}

}  // namespace tovin
