#include "update/window/app.h"

#include "platform/session_lock.h"
#include "platform/winsys.h"
#include "shared/app_window.h"
#include "shared/date.h"
#include "shared/numbers.h"
#include "shared/registry.h"
#include "update/tables/dbserver.h"
#include "update/versions/override_code_dialog.h"

namespace tovin {

namespace {

CM_App* g_app = nullptr;

// The table layer's error box as one more box of the view: through whatever decorators the
// view carries (the log, --yes), as every other box.
class ViewMessages : public MessageService {
 public:
  explicit ViewMessages(UpdateView& view) : view_(view) {}
  void ShowError(const std::string& caption, const std::string& text) override {
    view_.ErrorBox(caption, text);
  }

 private:
  UpdateView& view_;
};

// How long a copy waits for the one before it to show its window. Showing a window takes a
// fraction of a second; a copy that waited this long searches without the lock.
constexpr int kSingleCopyWaitMillis = 15000;

// The dialog's events as they come, and the single-copy lock let go once its window shows.
class LetGoWhenShown : public UpdateEvents {
 public:
  LetGoWhenShown(UpdateDialog& dialog, std::unique_ptr<SessionLock>& lock)
      : dialog_(dialog), lock_(lock) {}
  void OnShowWindow() override {
    lock_.reset();
    dialog_.OnShowWindow();
  }
  void OnTimer() override { dialog_.OnTimer(); }
  void OnUpdateButton() override { dialog_.OnUpdateButton(); }
  void OnCancelButton() override { dialog_.OnCancelButton(); }
  void OnCloseBox() override { dialog_.OnCloseBox(); }

 private:
  UpdateDialog& dialog_;
  std::unique_ptr<SessionLock>& lock_;
};

}  // namespace

CM_App* KW_GetAppObject() { return g_app; }

CM_App::CM_App(UpdateView& view, UpdateEnv env, WindowSystem* windows)
    : view_(view),
      env_(std::move(env)),
      windows_(windows),
      previous_(g_app),
      messages_(std::make_unique<ViewMessages>(view)) {
  g_app = this;
  previous_messages_ = SetMessageService(messages_.get());
}

CM_App::~CM_App() {
  SetMessageService(previous_messages_);
  g_app = previous_;
}

void CM_App::Settings() {
  FormatSettings& f = CurrentFormat();
  f.date_format = "DD/MM/YYYY";
  f.century = true;
  f.epoch = 1940;
  f.decimal_separator = '.';
  f.thousands_separator = ',';
}

int CM_App::Start() {
  bool error = false;
  Settings();
  UpdateDialog dialog(*this, view_, env_);
  dialog.Setup();
  EventPump();
  // Copies started at the same instant would each search before any of their windows is up
  // and all show one: from the search until its window shows, a copy holds the session's
  // lock of the caption, so the next one searches only once there is a window to find.
  std::unique_ptr<SessionLock> lock;
  if (windows_) {
    std::string why;
    lock = SessionLock::Acquire(kUpdateCaption, kSingleCopyWaitMillis, why);
    if (!lock) dialog.Log("Looking for another copy without the single-copy lock: " + why + ".");
  }
  // Our own window is not up yet, so any window of ours with the caption is another copy.
  WindowId other = windows_ ? KW_GetAppPtr(kUpdateCaption, 0, *windows_, kWindowClass) : 0;
  if (other == 0) {
    // UpdateDialog::ShowModal, with the lock let go as soon as the window shows.
    LetGoWhenShown events(dialog, lock);
    view_.RunModal(events);
    lock.reset();  // also when the window could not be made
  } else {
    lock.reset();
    other_copy_ = true;
    dialog.Log(
        "Another copy of the update program is running: its window was brought to "
        "the front and this copy ends.");
    windows_->BringToFront(other);
  }
  status_rows_ = dialog.StatusRows();
  if (!dialog.ValidUpdate()) error = true;
  exit_code_ = error ? 1 : 0;
  return exit_code_;
}

bool CM_App::ValOverrideCode(UpdateDialog& owner, const std::string& description) {
  LocalTime now = owner.Time().Now();
  OverrideCodeDialog dialog(view_, Date::FromYmd(now.year, now.month, now.day),
                            KW_TestMode(owner.Registry()));
  dialog.Setup(description);
  return dialog.ShowModal() >= 1;
}

}  // namespace tovin
