// The Windows face in-process (under Wine with a display in the cross build): the three
// dialogs as the resource script lays them out, the events a user's keys and clicks give the
// controller, the boxes' owners and default buttons, the override code dialog's loop, the
// result list's band and tooltips, stop requests, and what a pump costs. The test drives
// the windows from thread timers, which every modal loop of the thread dispatches.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/stop_signals.h"
#include "platform/winsys.h"
#include "update/ui/view.h"
#include "update/ui/win32/dialog_ids.h"
#include "update/ui/win32/win32_face.h"

namespace tovin {
namespace {

constexpr char kMainCaption[] = "Kelvora Tovin (CCMS) Data Update";
constexpr char kListCaption[] = "Kelvora Tovin Update Status";
constexpr char kCodeCaption[] = "Special Override Code";

// --- one-shot thread timers: how the test acts while a modal loop runs ---
std::map<UINT_PTR, std::function<void()>>& Timers() {
  // Maps each pending timer's id to its action; a function-local static so it is ready before any
  // test uses it.
  static std::map<UINT_PTR, std::function<void()>> timers;
  return timers;
}

// The timer is killed first, so each one fires once. Its action is moved out and erased before it
// runs, because an action may call After or open a modal box, and timers then fire and change the
// map while the action is still running.
void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  std::function<void()> action = std::move(Timers()[id]);
  Timers().erase(id);
  if (action) action();
}

void After(int millis, std::function<void()> action) {
  // A thread timer, with no window and id 0, gets a new id from SetTimer. Every message loop of
  // this thread dispatches it, modal loops included.
  Timers()[SetTimer(nullptr, 0, static_cast<UINT>(millis), OnTick)] = std::move(action);
}

// What a case left pending must not act in the next one.
void CancelTimers() {
  // Kills every pending timer and drops its action, whose captures may refer to a finished case's
  // locals.
  for (const auto& timer : Timers()) KillTimer(nullptr, timer.first);
  Timers().clear();
}

// Texts of up to 1023 characters; longer ones come back cut.
std::string Text(HWND window) {
  char text[1024] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string ClassOf(HWND window) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  return name;
}

BOOL CALLBACK FindBox(HWND w, LPARAM out) {
  // Only visible windows of the dialog manager's class count; returning FALSE stops the walk at
  // the first match.
  if (ClassOf(w) != "#32770" || !IsWindowVisible(w)) return TRUE;
  *reinterpret_cast<HWND*>(out) = w;
  return FALSE;
}

// The message box open in this thread (the dialog manager's own class), or null.
HWND MessageBoxWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Counts every top-level window of the thread, visible or not.
BOOL CALLBACK CountWindow(HWND, LPARAM n) {
  ++*reinterpret_cast<int*>(n);
  return TRUE;
}

int TopLevelWindowsOfThisThread() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

// A key as the user presses it in window's dialog: to the focus, or to control.
void Key(HWND control, UINT key) {
  // Posted rather than sent, so it is handled by the running modal loop after the timer callback
  // returns, as a real key would be. With no focus it goes to control.
  HWND focus = GetFocus();
  PostMessageA(focus ? focus : control, WM_KEYDOWN, key, 0);
}

// Records each controller event by name and then runs its optional action; tests compare the whole
// log as one string.
struct Events : UpdateEvents {
  std::vector<std::string> log;
  std::function<void()> on_show, on_timer, on_update, on_cancel, on_close;
  void OnShowWindow() override { Note("show", on_show); }
  void OnTimer() override { Note("timer", on_timer); }
  void OnUpdateButton() override { Note("update", on_update); }
  void OnCancelButton() override { Note("cancel", on_cancel); }
  void OnCloseBox() override { Note("close", on_close); }
  // The name is logged before the action, so an action that ends the loop still leaves its event
  // in the log.
  void Note(const char* what, const std::function<void()>& then) {
    log.push_back(what);
    if (then) then();
  }
};

std::string Joined(const std::vector<std::string>& log) {
  std::string all;
  // Joins with single spaces: {"show", "timer"} gives "show timer".
  for (const std::string& s : log) all += (all.empty() ? "" : " ") + s;
  return all;
}

class Win32ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    // A stop set by an earlier test would otherwise close this test's window at once.
    SetStopSignalForTest(0);
    std::string message;
    face_ = OpenWin32Face(message);
    ASSERT_TRUE(face_) << message;
    view().SetCaption(kMainCaption);
  }
  void TearDown() override {
    SetStopSignalForTest(0);
    // Timers go before the face, since their actions capture this test's locals and may touch its
    // windows.
    CancelTimers();
    face_.reset();
    // Destroying the face must leave no top-level window of the thread behind.
    EXPECT_EQ(0, TopLevelWindowsOfThisThread());
  }
  UpdateView& view() { return face_->View(); }
  // Null until the main window has been created by RunModal.
  HWND Main() { return FindWindowA(kWindowClass, kMainCaption); }
  // Runs the window; a case that hangs ends it after a while and fails.
  int Run(Events& events) {
    // A guard: after 20 s the loop is ended with -1 and the test fails, instead of hanging.
    After(20000, [this] {
      ADD_FAILURE() << "the window was still open";
      view().EndModal(-1);
    });
    const int result = view().RunModal(events);
    // Clears the guard too, so it cannot fire during a later Run.
    CancelTimers();
    return result;
  }

  std::unique_ptr<WindowFace> face_;
};

// Where a control is, in dialog units over the dialog's font, and what it is.
struct Placed {
  int id;
  const char* window_class;
  LONG kind;  // the low style bits that tell the kind (SS_RIGHT, BS_GROUPBOX, ...)
  const char* text;
  int left, top, width, height;
  bool bold;
};

void ExpectLayout(HWND dialog, const Placed* controls, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const Placed& p = controls[i];
    SCOPED_TRACE("control " + std::to_string(p.id));
    HWND control = GetDlgItem(dialog, p.id);
    ASSERT_TRUE(control);
    // As the dialog manager maps them: the place and the size each on their own.
    RECT want{p.left, p.top, p.width, p.height};
    MapDialogRect(dialog, &want);
    RECT got;
    GetWindowRect(control, &got);
    // Two points, the rect's corners, from screen to dialog client coordinates.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&got), 2);
    EXPECT_EQ(want.left, got.left);
    EXPECT_EQ(want.top, got.top);
    EXPECT_EQ(want.right, got.right - got.left);
    EXPECT_EQ(want.bottom, got.bottom - got.top);
    EXPECT_STRCASEEQ(p.window_class, ClassOf(control).c_str());
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    // kind is checked only for Static and Button controls; for the progress bars and the Edit it
    // is not read.
    if (std::string(p.window_class) == "Static") {
      EXPECT_EQ(p.kind, style & SS_TYPEMASK);
    } else if (std::string(p.window_class) == "Button") {
      EXPECT_EQ(p.kind, style & BS_TYPEMASK);
    }
    if (std::string(p.window_class) == "SysListView32") {
      EXPECT_EQ(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS));
    }
    // A null text skips the text check, as for the progress bars and the list.
    if (p.text) {
      EXPECT_EQ(p.text, Text(control));
    }
    LOGFONTA font{};
    // The font comes from the control itself. Bold means a weight of at least FW_BOLD, and every
    // bold control must use MS Sans Serif.
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(p.bold, font.lfWeight >= FW_BOLD) << font.lfFaceName;
    if (p.bold) {
      EXPECT_STREQ("MS Sans Serif", font.lfFaceName);
    }
  }
}

void ExpectDialog(HWND dialog, const char* caption, int width, int height) {
  ASSERT_TRUE(dialog) << caption;
  EXPECT_EQ(caption, Text(dialog));
  EXPECT_EQ(kWindowClass, ClassOf(dialog));
  const LONG style = GetWindowLongA(dialog, GWL_STYLE);
  // Each style bit is checked on its own, so a failure names the bit that is missing.
  for (LONG bit : {LONG(WS_POPUP), LONG(WS_CAPTION), LONG(WS_SYSMENU), LONG(DS_MODALFRAME)})
    EXPECT_EQ(bit, style & bit);
  // Client size in dialog units, mapped to pixels: 329 by 150 for the main window.
  RECT want{0, 0, width, height}, got;
  MapDialogRect(dialog, &want);
  GetClientRect(dialog, &got);
  EXPECT_EQ(want.right, got.right);
  EXPECT_EQ(want.bottom, got.bottom);
}

// Short names for the style kinds the layout tables use.
const LONG kLeft = SS_LEFT, kRight = SS_RIGHT, kCentre = SS_CENTER, kGroup = BS_GROUPBOX,
           kButton = BS_PUSHBUTTON, kDefault = BS_DEFPUSHBUTTON;

// The main window's controls, ids 100 to 120, with the texts they hold before the controller sets
// any.
const Placed kMainControls[] = {
    {100, "Static", kRight, "Version:", 16, 12, 36, 10, false},
    {101, "Static", kLeft, "Kelvora Program Version", 56, 12, 93, 10, true},
    {102, "Static", kRight, "Update Program Build:", 156, 12, 78, 10, false},
    {103, "Static", kLeft, "99 Xxxxxxxxxx 9999", 238, 12, 82, 10, true},
    {104, "Static", kRight, "Path:", 27, 25, 25, 10, false},
    {105, "Static", kLeft, "Data path", 56, 25, 233, 10, true},
    {106, "Button", kGroup, "Kelvora:", 4, 1, 320, 39, false},
    {107, "Static", kLeft, "Folder Name", 56, 56, 253, 9, true},
    {108, "Static", kRight, "Folder:", 19, 67, 33, 9, false},
    {109, "msctls_progress32", 0, nullptr, 56, 67, 253, 9, false},
    {110, "Static", kLeft, "Start Time: 99:99a", 56, 79, 66, 10, false},
    {111, "Static", kLeft, "Elapsed: 99 hrs 99 min", 126, 79, 155, 10, false},
    {112, "Static", kLeft, "File Name", 56, 92, 253, 10, false},
    {113, "Static", kRight, "File:", 30, 103, 22, 10, false},
    {114, "msctls_progress32", 0, nullptr, 56, 103, 253, 10, false},
    {115, "Static", kLeft, "Start Time: 99:99a", 56, 115, 66, 10, false},
    {116, "Static", kLeft, "Elapsed: 99 hrs 99 min", 126, 115, 78, 10, false},
    {117, "Static", kLeft, "(99 hrs 99 min remaining)", 216, 115, 93, 10, false},
    {118, "Button", kGroup, "Update Status:", 4, 46, 320, 85, false},
    {119, "Button", kDefault, "Update Data", 106, 136, 54, 12, false},
    {120, "Button", kButton, "Cancel", 169, 136, 53, 12, false},
};

// The result list's controls: the list, its group, the warning band (102), the hint (103) and OK.
const Placed kListControls[] = {
    {100, "SysListView32", LVS_REPORT, nullptr, 11, 15, 373, 74, false},
    {101, "Button", kGroup, "Status:", 3, 1, 389, 97, false},
    {102, "Static", kCentre, "WARNING:  Not all the data was updated.", 38, 102, 320, 11, true},
    {103, "Static", kCentre,
     "(Please check the Comment column above for the reason and contact the hotline if you "
     "require help.)",
     33, 115, 330, 8, false},
    {104, "Button", kDefault, "OK", 171, 125, 53, 14, false},
};

// The override code dialog's controls; the entry (104) starts empty in the layout check.
const Placed kCodeControls[] = {
    {100, "Button", kGroup, "Details:", 4, 3, 200, 46, false},
    {101, "Static", kRight, "Option:", 29, 16, 27, 9, false},
    {102, "Static", kLeft, "Kelvora Tovin (CCMS) Data Update", 58, 16, 133, 9, true},
    {103, "Static", kRight, "Override Code:", 8, 28, 48, 10, false},
    {104, "Edit", 0, "", 58, 28, 66, 10, false},
    {105, "Button", kDefault, "OK", 61, 54, 40, 14, false},
    {106, "Button", kButton, "Cancel", 107, 54, 40, 14, false},
};

// Two rows, with widths that sum to 790. With warning, row 1 is "No" with a long comment; without
// it, both rows read "Yes" with the short comment.
ResultListModel ListModel(bool warning) {
  ResultListModel m;
  m.caption = kListCaption;
  m.columns = {{"Folder", ListColumn::Align::kLeft, 100},
               {"Updated", ListColumn::Align::kCentre, 60},
               {"Comment", ListColumn::Align::kLeft, 400},
               {"Location", ListColumn::Align::kLeft, 130},
               {"Total Time", ListColumn::Align::kLeft, 100}};
  m.rows = {
      {"Scheme One", "Yes", "Data successfully updated.", "C:\\Kt\\Dat\\One", "Elapsed: 01 sec"},
      {"Scheme Two", "No",
       "Update Family File: unable to rename C:\\Kt\\Dat\\Two\\ZzTmpNew.adt to "
       "C:\\Kt\\Dat\\Two\\Family.adt: the file is in use by another program. Close every "
       "program of the installation on every workstation and run the update again.",
       "C:\\Kt\\Dat\\Two", "Elapsed: 02 sec"}};
  if (!warning) {
    // All updated: short comments, and the list has room to spare.
    m.rows[1][1] = "Yes";
    m.rows[1][2] = m.rows[0][2];
  }
  // Row 0 is to start selected; the list test checks its selected and focused state.
  m.selected_row = 0;
  m.warning_shown = warning;
  m.warning = "WARNING:  Not all the data was updated.";
  m.hint =
      "(Please check the Comment column above for the reason and contact the hotline if you "
      "require help.)";
  return m;
}

TEST_F(Win32ViewTest, NothingTopLevelBeforeTheWindowRunsThenItIsFoundByCaptionAndClass) {
  view().SetText(kIdPathText, "C:\\Kelvora");
  // SetText and Pump before RunModal must create no window.
  view().Pump();
  EXPECT_EQ(0, TopLevelWindowsOfThisThread());
  Events events;
  events.on_show = [&] {
    std::vector<WindowInfo> windows;
    ASSERT_TRUE(face_->Windows().TopLevelWindows(windows));
    int found = 0;
    for (const WindowInfo& w : windows)
      found += w.title == kMainCaption && w.class_name == kWindowClass;
    EXPECT_EQ(1, found);
    view().EndModal(7);
  };
  EXPECT_EQ(7, Run(events));
}

// Each nested dialog is checked from a timer armed before the call that shows it, because
// ShowResultList and AskOverrideCode do not return until their dialog closes.
TEST_F(Win32ViewTest, TheThreeDialogsAsTheResourceTablesLayThemOut) {
  Events events;
  events.on_show = [&] {
    HWND main = Main();
    ExpectDialog(main, kMainCaption, 329, 150);
    ExpectLayout(main, kMainControls, std::size(kMainControls));
    int x, y, w, h;
    // The face's screen rect for the file bar must match the control's own left edge and height.
    ASSERT_TRUE(face_->ControlScreenRect(kIdFileBar, x, y, w, h));
    RECT bar;
    GetWindowRect(GetDlgItem(main, kIdFileBar), &bar);
    EXPECT_EQ(bar.left, x);
    EXPECT_EQ(bar.bottom - bar.top, h);

    // Runs inside the result list's own modal loop.
    After(100, [&] {
      HWND list = FindWindowA(kWindowClass, kListCaption);
      ExpectDialog(list, kListCaption, 396, 141);
      ExpectLayout(list, kListControls, std::size(kListControls));
      EXPECT_EQ(main, GetWindow(list, GW_OWNER));
      // Posting the OK command closes the list, which lets ShowResultList return.
      PostMessageA(list, WM_COMMAND, IDC_LIST_OK, 0);
    });
    view().ShowResultList(ListModel(true));

    After(100, [&] {
      HWND code = FindWindowA(kWindowClass, kCodeCaption);
      ExpectDialog(code, kCodeCaption, 208, 72);
      ExpectLayout(code, kCodeControls, std::size(kCodeControls));
      EXPECT_EQ(main, GetWindow(code, GW_OWNER));
      // Cancel closes the dialog without calling the check, so AskOverrideCode returns false.
      PostMessageA(code, WM_COMMAND, IDC_CODE_CANCEL, 0);
    });
    std::string code;
    EXPECT_FALSE(view().AskOverrideCode(kCodeCaption, kMainCaption, code,
                                        [](const std::string&) { return true; }));
    view().EndModal(0);
  };
  Run(events);
}

// With StartTimer before the run, exactly one timer event follows the show; without it, none does.
TEST_F(Win32ViewTest, TheStartTimerTicksOnceAndOnlyAfterTheWindowIsShown) {
  view().StartTimer(30);
  Events events;
  // The 300 ms wait gives a second tick time to show up in the log if one came.
  events.on_timer = [&] { After(300, [&] { view().EndModal(1); }); };
  EXPECT_EQ(1, Run(events));
  EXPECT_EQ("show timer", Joined(events.log));

  Events no_timer;
  // A fresh face on which StartTimer was never called.
  face_.reset();
  std::string message;
  face_ = OpenWin32Face(message);
  no_timer.on_show = [&] { After(300, [&] { view().EndModal(2); }); };
  EXPECT_EQ(2, Run(no_timer));
  EXPECT_EQ("show", Joined(no_timer.log));
}

// What a user's key or click, or the window's close box, gives the controller.
TEST_F(Win32ViewTest, KeysClicksAndTheCloseBoxReachTheController) {
  struct Case {
    const char* name;
    std::function<void(UpdateView&)> before;  // model changes before the window runs
    std::function<void(HWND main)> act;
    const char* expected;
  };
  // Each case acts once on the main window and expects the single controller event that must
  // follow "show".
  const Case cases[] = {
      {"Update Data clicked", nullptr,
       [](HWND m) { PostMessageA(GetDlgItem(m, kIdUpdateButton), BM_CLICK, 0, 0); }, "update"},
      {"Cancel clicked", nullptr,
       [](HWND m) { PostMessageA(GetDlgItem(m, kIdCancelButton), BM_CLICK, 0, 0); }, "cancel"},
      {"Escape", nullptr, [](HWND m) { Key(GetDlgItem(m, kIdUpdateButton), VK_ESCAPE); }, "cancel"},
      {"Enter presses the default button", nullptr,
       [](HWND m) { Key(GetDlgItem(m, kIdUpdateButton), VK_RETURN); }, "update"},
      {"Enter with Cancel the default",
       [](UpdateView& v) {
         v.SetDefaultButton(kIdCancelButton);
         v.SetFocus(kIdCancelButton);
       },
       [](HWND m) {
         // DM_GETDEFID gives the default button's id with DC_HASDEFID in the high word; Update
         // Data must have lost its default style.
         EXPECT_EQ(MAKELONG(kIdCancelButton, DC_HASDEFID), SendMessageA(m, DM_GETDEFID, 0, 0));
         EXPECT_EQ(BS_PUSHBUTTON,
                   GetWindowLongA(GetDlgItem(m, kIdUpdateButton), GWL_STYLE) & BS_TYPEMASK);
         Key(GetDlgItem(m, kIdCancelButton), VK_RETURN);
       },
       "cancel"},
      {"the close box", nullptr, [](HWND m) { PostMessageA(m, WM_CLOSE, 0, 0); }, "close"},
      {"the close box from the system menu", nullptr,
       [](HWND m) { PostMessageA(m, WM_SYSCOMMAND, SC_CLOSE, 0); }, "close"},
      // The controller disabled the button; a click that was waiting must not start a run,
      // whether or not the control has caught up yet.
      {"a click on a disabled Update Data",
       [](UpdateView& v) { v.EnableControl(kIdUpdateButton, false); },
       [](HWND m) {
         // The command is posted straight to the dialog, past the disabled control; the close
         // gives the expected end. The log must show no "update".
         PostMessageA(m, WM_COMMAND, kIdUpdateButton, 0);
         PostMessageA(m, WM_CLOSE, 0, 0);
       },
       "close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh face per case, so a default button or a disabled control set by an earlier case does
    // not carry over.
    face_.reset();
    std::string message;
    face_ = OpenWin32Face(message);
    ASSERT_TRUE(face_) << message;
    view().SetCaption(kMainCaption);
    if (c.before) c.before(view());
    Events events;
    // 50 ms after the show, so the window is up and has its focus when the case acts.
    events.on_show = [&] { After(50, [&] { c.act(Main()); }); };
    auto end = [&] { view().EndModal(3); };
    // Any of the three events ends the loop with 3, so the log must hold show and exactly one more
    // event.
    events.on_update = events.on_cancel = events.on_close = end;
    EXPECT_EQ(3, Run(events));
    EXPECT_EQ(std::string("show ") + c.expected, Joined(events.log));
  }
}

TEST_F(Win32ViewTest, BoxesBelongToTheWindowAndNoIsTheDefaultAnswer) {
  Events events;
  events.on_show = [&] {
    HWND main = Main();
    // Enter answers No.
    After(100, [&] {
      HWND box = MessageBoxWindow();
      ASSERT_TRUE(box);
      EXPECT_EQ(main, GetWindow(box, GW_OWNER));
      EXPECT_EQ("Question", Text(box));
      // No is the default button, so the Enter below answers No.
      EXPECT_EQ(BS_DEFPUSHBUTTON, GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK);
      Key(GetDlgItem(box, IDNO), VK_RETURN);
    });
    EXPECT_FALSE(view().YesNoBox("Question", "Are you sure?"));
    // Clicking Yes answers true.
    After(100, [&] { PostMessageA(GetDlgItem(MessageBoxWindow(), IDYES), BM_CLICK, 0, 0); });
    EXPECT_TRUE(view().YesNoBox("Question", "Are you sure?"));

    After(100, [&] {
      HWND box = MessageBoxWindow();
      ASSERT_TRUE(box);
      EXPECT_EQ(main, GetWindow(box, GW_OWNER));
      Key(GetDlgItem(box, IDOK), VK_RETURN);
    });
    view().InfoBox("Info", "Update cancelled!");

    // The table layer's error box belongs to no window.
    After(100, [&] {
      HWND box = MessageBoxWindow();
      ASSERT_TRUE(box);
      // The error box has no owner, unlike the Yes/No and Info boxes, which belong to the main
      // window.
      EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER));
      EXPECT_EQ("KW_DbServer:FieldGetSym()", Text(box));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    view().ErrorBox("KW_DbServer:FieldGetSym()", "Field not found: #X)");
    view().EndModal(0);
  };
  Run(events);
}

TEST_F(Win32ViewTest, AWrongOverrideCodeKeepsTheDialogOpenWithItsBoxAndTheEntrySelected) {
  Events events;
  // The entry must start with this text, and the accepted code is written back into it.
  std::string code = "TESTCODE";
  bool accepted = false;
  std::vector<std::string> entered;
  HWND dialog = nullptr;
  // The check logs each entry. It accepts only "RIGHT"; for any other text it shows an info box
  // from inside the dialog and returns false.
  auto check = [&](const std::string& text) {
    entered.push_back(text);
    if (text == "RIGHT") return true;
    // Armed before InfoBox, which does not return until its box is closed.
    After(100, [&] {
      HWND box = MessageBoxWindow();
      ASSERT_TRUE(box);
      EXPECT_EQ(dialog, GetWindow(box, GW_OWNER));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    view().InfoBox(kCodeCaption, "Invalid override code.");
    // Runs after the check has returned false and the dialog is back in its loop.
    After(100, [&] {
      // Back in the dialog: the entry has the focus and all its text selected.
      HWND entry = GetDlgItem(dialog, IDC_CODE_ENTRY);
      DWORD from = 0, to = 0;
      SendMessageA(entry, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                   reinterpret_cast<LPARAM>(&to));
      EXPECT_EQ(0u, from);
      // 5 is the length of "WRONG", so all of the entry's text is selected.
      EXPECT_EQ(5u, to);
      EXPECT_EQ(entry, GetFocus());
      SetWindowTextA(entry, "RIGHT");
      Key(entry, VK_RETURN);
    });
    return false;
  };
  events.on_show = [&] {
    After(100, [&] {
      dialog = FindWindowA(kWindowClass, kCodeCaption);
      ASSERT_TRUE(dialog);
      HWND entry = GetDlgItem(dialog, IDC_CODE_ENTRY);
      EXPECT_EQ("TESTCODE", Text(entry));
      // The entry accepts at most 15 characters.
      EXPECT_EQ(15, SendMessageA(entry, EM_GETLIMITTEXT, 0, 0));
      SetWindowTextA(entry, "WRONG");
      PostMessageA(GetDlgItem(dialog, IDC_CODE_OK), BM_CLICK, 0, 0);
    });
    // "RIGHT" passes the check, so the dialog closes accepted and code becomes "RIGHT".
    accepted = view().AskOverrideCode(kCodeCaption, kMainCaption, code, check);
    // Escape is Cancel.
    After(100, [&] {
      Key(GetDlgItem(FindWindowA(kWindowClass, kCodeCaption), IDC_CODE_ENTRY), VK_ESCAPE);
    });
    std::string again;
    // Escape cancels the second dialog before any OK, so the check is not called again and entered
    // keeps its two texts.
    EXPECT_FALSE(view().AskOverrideCode(kCodeCaption, kMainCaption, again, check));
    view().EndModal(0);
  };
  Run(events);
  EXPECT_TRUE(accepted);
  EXPECT_EQ("RIGHT", code);
  EXPECT_EQ((std::vector<std::string>{"WRONG", "RIGHT"}), entered);
}

TEST_F(Win32ViewTest, TheResultListWithAndWithoutItsWarningBand) {
  for (bool warning : {true, false}) {
    SCOPED_TRACE(warning ? "warning" : "all updated");
    face_.reset();
    std::string message;
    face_ = OpenWin32Face(message);
    view().SetCaption(kMainCaption);
    const ResultListModel model = ListModel(warning);
    Events events;
    events.on_show = [&] {
      After(100, [&] {
        HWND list = FindWindowA(kWindowClass, kListCaption);
        ASSERT_TRUE(list);
        HWND rows = GetDlgItem(list, IDC_LIST_VIEW);
        // The list control has the focus, so the Enter at the end reaches it and closes the list
        // through its default OK.
        EXPECT_EQ(rows, GetFocus());
        const DWORD extended =
            static_cast<DWORD>(SendMessageA(rows, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        for (DWORD bit :
             {DWORD(LVS_EX_GRIDLINES), DWORD(LVS_EX_FULLROWSELECT), DWORD(LVS_EX_HEADERDRAGDROP)})
          EXPECT_EQ(bit, extended & bit);
        // Two items, and item 0, the model's selected row, is both selected and focused.
        EXPECT_EQ(2, SendMessageA(rows, LVM_GETITEMCOUNT, 0, 0));
        EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED,
                  SendMessageA(rows, LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED));
        // Every column at least as wide as its heading and its widest text.
        for (int c = 0; c < 5; ++c) {
          const int width = static_cast<int>(SendMessageA(rows, LVM_GETCOLUMNWIDTH, c, 0));
          for (const std::string& text : {model.columns[c].caption, model.rows[1][c]})
            EXPECT_GE(width, SendMessageA(rows, LVM_GETSTRINGWIDTHA, 0,
                                          reinterpret_cast<LPARAM>(text.c_str())))
                << text;
        }
        // The last column is sized, not stretched to the list's end.
        EXPECT_LT(SendMessageA(rows, LVM_GETCOLUMNWIDTH, 4, 0), 200);

        // A row's tooltip is its whole comment, wrapped.
        char buffer[1024] = "";
        // Builds the notification the list control would send for row 1's tooltip and sends it to
        // the list dialog, which must fill the buffer with that row's whole comment.
        NMLVGETINFOTIPA tip{};
        tip.hdr.hwndFrom = rows;
        tip.hdr.idFrom = IDC_LIST_VIEW;
        tip.hdr.code = LVN_GETINFOTIPA;
        tip.pszText = buffer;
        tip.cchTextMax = sizeof buffer;
        tip.iItem = 1;
        SendMessageA(list, WM_NOTIFY, IDC_LIST_VIEW, reinterpret_cast<LPARAM>(&tip));
        EXPECT_EQ(model.rows[1][2], buffer);
        HWND tips = reinterpret_cast<HWND>(SendMessageA(rows, LVM_GETTOOLTIPS, 0, 0));
        ASSERT_TRUE(tips);
        // A 400-pixel maximum tip width makes long comments wrap.
        EXPECT_EQ(400, SendMessageA(tips, TTM_GETMAXTIPWIDTH, 0, 0));

        // The band: white on red, or gone with the OK button 38 pixels higher.
        HWND band = GetDlgItem(list, IDC_LIST_WARNING);
        // The band and the hint are shown only with the warning, but the band's text is set either
        // way.
        EXPECT_EQ(warning, IsWindowVisible(band) != FALSE);
        EXPECT_EQ(warning, IsWindowVisible(GetDlgItem(list, IDC_LIST_HINT)) != FALSE);
        EXPECT_EQ(model.warning, Text(band));
        // A memory DC is passed as the static's DC, so the colours the dialog chooses for the band
        // can be read back from it.
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageA(list, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(band));
        EXPECT_EQ(RGB(255, 255, 255), GetTextColor(dc));
        EXPECT_EQ(RGB(255, 0, 0), GetBkColor(dc));
        DeleteDC(dc);
        // Without the band, the OK button and the client area end 38 pixels higher. ok_want is
        // OK's 171, 125, 53, 14 given as right and bottom, 224 and 139.
        const int moved = warning ? 0 : 38;
        RECT ok_want{171, 125, 224, 139}, ok, client, client_want{0, 0, 396, 141};
        MapDialogRect(list, &ok_want);
        MapDialogRect(list, &client_want);
        GetWindowRect(GetDlgItem(list, IDC_LIST_OK), &ok);
        MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&ok), 2);
        GetClientRect(list, &client);
        EXPECT_EQ(ok_want.top - moved, ok.top);
        EXPECT_EQ(client_want.bottom - moved, client.bottom);
        Key(rows, VK_RETURN);  // Enter closes it, the list has the focus
      });
      view().ShowResultList(model);
      view().EndModal(0);
    };
    Run(events);
  }
}

// A stop request (a signal, or the end of the session) where the controller's pump cannot
// see it: at idle the window closes as by its close box, an open box is answered "No".
TEST_F(Win32ViewTest, AStopRequestClosesTheIdleWindowAndAnswersAnOpenBox) {
  struct Case {
    const char* name;
    std::function<void(HWND main)> stop;
  };
  const Case cases[] = {
      {"a signal", [](HWND) { SetStopSignalForTest(SIGTERM); }},
      {"the session ends", [](HWND m) { SendMessageA(m, WM_QUERYENDSESSION, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetStopSignalForTest(0);
    face_.reset();
    std::string message;
    face_ = OpenWin32Face(message);
    view().SetCaption(kMainCaption);
    Events events;
    events.on_show = [&] { After(50, [&] { c.stop(Main()); }); };
    events.on_close = [&] { view().EndModal(4); };
    EXPECT_EQ(4, Run(events));
    EXPECT_EQ("show close", Joined(events.log));
    // In both cases the stop is left recorded as SIGTERM afterwards.
    EXPECT_EQ(SIGTERM, StopSignal());
  }

  SetStopSignalForTest(0);
  face_.reset();
  std::string message;
  face_ = OpenWin32Face(message);
  view().SetCaption(kMainCaption);
  Events events;
  bool answer = true;
  events.on_update = [&] {
    // Inside a run: the box is answered, no box opens after it, the window stays.
    After(100, [] { SetStopSignalForTest(SIGTERM); });
    answer = view().YesNoBox("Question", "Cancel?");
    EXPECT_FALSE(view().YesNoBox("Question", "Again?"));
    view().EndModal(5);
  };
  // Posted on show so the update event runs inside the window's loop, where the boxes open.
  events.on_show = [&] { PostMessageA(Main(), WM_COMMAND, kIdUpdateButton, 0); };
  EXPECT_EQ(5, Run(events));
  EXPECT_FALSE(answer);
  EXPECT_EQ("show update", Joined(events.log));
}

// A step pumps once per record: the pump looks at the queue and redraws by the clock, not
// by the call, and the bar ends where the run left it.
TEST_F(Win32ViewTest, APumpPerRecordCostsAClockReadAndTheBarCatchesUp) {
  Events events;
  DWORD took = 0;
  events.on_update = [&] {
    view().SetBarRange(kIdFileBar, 1, 200000);
    const DWORD start = GetTickCount();
    for (int record = 1; record <= 200000; ++record) {
      // One position and one pump per record, 200000 times; the time this takes sets the bound on
      // draws below.
      view().SetBarPosition(kIdFileBar, record);
      view().Pump();
    }
    took = GetTickCount() - start;
    // Set before returning, so the cursor query below must find the wait pointer.
    view().SetWaitPointer(true);
  };
  events.on_show = [&] {
    PostMessageA(Main(), WM_COMMAND, kIdUpdateButton, 0);
    After(100, [&] {
      HWND main = Main();
      // The bar reaches its final position even though most redraws were skipped.
      EXPECT_EQ(200000, SendDlgItemMessageA(main, kIdFileBar, PBM_GETPOS, 0, 0));
      // Sent as for a mouse move over the client area, which makes the window choose its cursor.
      SendMessageA(main, WM_SETCURSOR, reinterpret_cast<WPARAM>(main),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
      EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), GetCursor());
      view().EndModal(0);
    });
  };
  Run(events);
  // A look every 10 ms and a paint every 40 ms at most, whatever the number of records.
  EXPECT_GT(face_->ProgressDraws(), 0);
  // At most one paint per 40 ms plus three: a 400 ms loop allows 13 draws, whatever the record
  // count.
  EXPECT_LE(face_->ProgressDraws(), static_cast<long>(took / 40 + 3)) << took << " ms";
}

}  // namespace
}  // namespace tovin
