// The spine of the update window: set-up, the automatic start, the run in its fixed order,
// cancelling and closing.
//
// A close request that arrives through the event pump while a run is in its checks or its
// system-folder phase (before the data-folder loop) is deferred: tearing the access file or
// the connection down under a running step would break that step. The request is carried out
// when the run returns to idle, or becomes the cancel question once the data-folder loop
// starts.
#include "update/window/update_dialog.h"

#include "shared/numbers.h"
#include "shared/paths.h"
#include "shared/registry.h"
#include "update/checks/server_type.h"
#include "update/window/app.h"

namespace tovin {

namespace {
const char kCaption[] = "Kelvora Tovin (CCMS) Data Update";
const char kBuildDate[] = "06 November 2014";
}  // namespace

UpdateDialog::UpdateDialog(CM_App& app, UpdateView& view, const UpdateEnv& env)
    : app_(app),
      view_(view),
      fs_(env.fs ? env.fs : FileSystem::Default()),
      clock_(env.clock ? env.clock : Clock::Default()),
      registry_(env.registry),
      command_line_(env.command_line),
      steps_(env.steps),
      tables_(env.tables) {
  if (!tables_) {
    own_tables_ = MakeEngineTableAccess(fs_);
    tables_ = own_tables_.get();
  }
  caption_ = "Kelvora Tovin (CCMS) Update Program";
}

UpdateDialog::~UpdateDialog() {
  // Whatever happened, the installation is not left locked by a window that is gone.
  if (!closed_) {
    SystemAccessClose();
    AdsDisconnectConnection();
  }
}

std::string UpdateDialog::ControlText(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void UpdateDialog::SetControlText(int id, const std::string& text) {
  texts_[id] = text;
  view_.SetText(id, text);
}

int UpdateDialog::BarPosition(int id) const {
  auto it = bars_.find(id);
  return it == bars_.end() ? 0 : it->second.position;
}

int UpdateDialog::BarMaximum(int id) const {
  auto it = bars_.find(id);
  return it == bars_.end() ? 100 : it->second.maximum;
}

void UpdateDialog::SetBarRange(int id, int minimum, int maximum) {
  Bar& bar = bars_[id];
  bar.minimum = minimum;
  bar.maximum = maximum;
  view_.SetBarRange(id, minimum, maximum);
}

void UpdateDialog::SetBarPosition(int id, int position) {
  bars_[id].position = position;
  view_.SetBarPosition(id, position);
}

void UpdateDialog::EventPump() { app_.EventPump(); }

bool UpdateDialog::Setup() {
  valid_update_ = false;
  KW_Registry registry(KW_Registry::Variant::kUpdate, registry_);
  cancel_requested_ = false;
  data_phase_running_ = false;
  access_file_.reset();
  access_state_ = 0;

  caption_ = kCaption;
  view_.SetCaption(caption_);
  for (int id : {kIdFolderStart, kIdFolderElapsed, kIdFileStart, kIdFileElapsed,
                 kIdFileRemaining})
    SetControlText(id, "");
  SetControlText(kIdVersionText, KW_FmtVersionNumberAsString(kThisRelease) + "  Update");
  SetControlText(kIdBuildText, kBuildDate);
  SetControlText(kIdPathText, registry.DataFolderGetValue());

  if (!ControlText(kIdPathText).empty())
    RenameFile(KW_FullPath(FolderDatSystem(), "KT6-System.ini"),
               KW_FullPath(FolderDatSystem(), "KT-System.ini"));
  server_type_ = ReadServerTypeCode(*fs_, KW_FullPath(FolderDatSystem(), "KT-System.ini"));

  ShowFolderStatusControls(false);
  ShowFileStatusControls(false);
  EnableDisableControls(true);

  std::string line = Upper(Trim(command_line_));
  auto_start_pending_ = false;
  auto_mode_ = line.size() >= 4 && line.compare(line.size() - 4, 4, "AUTO") == 0;
  if (auto_mode_) view_.StartTimer(500);
  return true;
}

void UpdateDialog::EnableDisableControls(bool allow) {
  // The window has no data-entry controls, so only the buttons change.
  if (!allow) return;
  view_.EnableControl(kIdUpdateButton, true);
  view_.EnableControl(kIdCancelButton, true);
  view_.SetFocus(kIdUpdateButton);
}

int UpdateDialog::ShowModal() { return view_.RunModal(*this); }

void UpdateDialog::OnShowWindow() {
  if (auto_mode_) {
    auto_start_pending_ = true;
    auto_mode_ = false;
  }
}

void UpdateDialog::OnTimer() {
  if (!auto_start_pending_) return;
  EventPump();
  auto_start_pending_ = false;
  EventPump();
  UpdateDataButton();
}

void UpdateDialog::UpdateDataButton() {
  if (run_in_progress_ || closed_) return;
  run_in_progress_ = true;
  view_.SetWaitPointer(true);
  view_.EnableControl(kIdUpdateButton, false);
  ChangeDefaultPushButton(kIdCancelButton);
  view_.SetFocus(kIdCancelButton);

  bool ok = true, connected = false, completed = false;
  std::string message;

  ok = ValidFolders(message);
  if (ok) RemoveReadOnlyStatus(FolderDatSystem(), "*.*");
  if (ok) ok = SystemAccessLock(message);
  if (ok) ok = SetServerType(message);
  if (ok) {
    if (AdsConnectToServer(message))
      connected = true;
    else
      ok = false;
  }
  if (ok) ok = ValidSystemVersionNumber(message);
  if (ok && !KW_DeleteFiles(FolderDatSystem(), "*.adi", *fs_)) {
    ok = false;
    message = "Unable to erase ALL the index files in the Kelvora Tovin System Folder:\n\n" +
              FolderDatSystem();
  }
  if (ok) ok = UpdateSystemFolder(message);
  if (ok) {
    if (UpdateDataFolders(message))
      completed = true;
    else
      ok = false;
  }
  if (connected) AdsApplicationExit();
  SystemAccessClose();
  if (!ok) view_.InfoBox(Trim(caption_), "Update cancelled!\n\n" + message);

  view_.SetWaitPointer(false);
  view_.EnableControl(kIdUpdateButton, true);
  ChangeDefaultPushButton(kIdUpdateButton);
  view_.SetFocus(kIdUpdateButton);
  run_in_progress_ = false;

  if (completed) {
    close_deferred_ = false;
    closed_ = true;
    AdsDisconnectConnection();
    view_.EndModal(1);
    return;
  }
  if (close_deferred_) {
    close_deferred_ = false;
    CloseIdle();
  }
}

void UpdateDialog::CancelButton() { OnClose(); }

void UpdateDialog::OnClose() {
  if (closed_) return;
  if (data_phase_running_) {
    if (CloseDialog()) cancel_requested_ = true;
    return;
  }
  if (run_in_progress_) {
    close_deferred_ = true;
    return;
  }
  CloseIdle();
}

void UpdateDialog::CloseIdle() {
  EventPump();
  CloseAndEraseTmpDataFolderFiles();
  SystemAccessClose();
  AdsDisconnectConnection();
  AdsApplicationExit();
  closed_ = true;
  view_.EndModal(0);
}

bool UpdateDialog::CloseDialog() {
  if (!data_phase_running_) return true;
  std::string text = "The update program will stop as soon as the current Folder is completed.";
  if (cancel_requested_) {
    view_.InfoBox(Trim(caption_), text);
    return true;
  }
  return view_.YesNoBox(Trim(caption_),
                        text + "\n\nAre you sure you want to cancel the update?");
}

}  // namespace tovin
