// The spine of the update window: set-up, the automatic start, the run in its fixed order,
// cancelling and closing.
//
// The run's phase (RunPhase) decides what a close request means. The window re-enters
// OnClose through the event pump while a step works: during the checks and the system
// folder a close is held (tearing the access file or the connection down under a running
// step would break it) and carried out when the run returns to idle, or it becomes the
// cancel question once the data-folder loop starts; during the data folders it is the
// cancel question; a second request after a confirmed cancel only informs.
#include "update/window/update_dialog.h"

#include <chrono>

#include "platform/stop_signals.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/checks/checks.h"
#include "update/run_log.h"
#include "update/tables/intent.h"
#include "update/window/app.h"

namespace tovin {

const char* RunPhaseName(RunPhase phase) {
  switch (phase) {
    case RunPhase::kIdle:
      return "idle";
    case RunPhase::kChecks:
      return "checks";
    case RunPhase::kSystemFolder:
      return "system folder";
    case RunPhase::kDataFolders:
      return "data folders";
    case RunPhase::kClosed:
      return "closed";
  }
  return "?";
}

UpdateDialog::UpdateDialog(CM_App& app, UpdateView& view, const UpdateEnv& env)
    : app_(app),
      view_(view),
      fs_(env.fs ? env.fs : FileSystem::Default()),
      clock_(env.clock ? env.clock : Clock::Default()),
      registry_(env.registry),
      log_(env.log),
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
  if (phase_ != RunPhase::kClosed) {
    SystemAccessClose();
    AdsDisconnectConnection();
  }
}

void UpdateDialog::Log(const std::string& text) {
  if (log_) log_->Line(text);
}

std::string UpdateDialog::ControlText(int id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::string() : it->second;
}

void UpdateDialog::SetControlText(int id, const std::string& text) {
  // Only this sets the view's texts: one it already shows needs no call. The progress sets
  // the same elapsed times for every record of a table.
  auto it = texts_.find(id);
  if (it != texts_.end() && it->second == text) return;
  if (it == texts_.end()) it = texts_.emplace(id, std::string()).first;
  it->second = text;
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

void UpdateDialog::EventPump() {
  app_.EventPump();
  TakeStopSignal();
}

void UpdateDialog::TakeStopSignal() {
  const int signal = StopSignal();
  if (signal == 0 || signal == stop_seen_) return;
  stop_seen_ = signal;
  Log(std::string("Stop requested (") + StopSignalName(signal) +
      "): the folder in progress finishes, later folders are cancelled.");
  if (phase_ == RunPhase::kIdle) {
    // Nothing is running: the window closes as by its close box.
    CloseIdle();
    return;
  }
  if (phase_ != RunPhase::kClosed) cancel_requested_ = true;
}

bool UpdateDialog::Setup() {
  valid_update_ = false;
  cancel_requested_ = false;
  close_pending_ = false;
  phase_ = RunPhase::kIdle;
  access_file_.reset();
  access_state_ = 0;

  caption_ = kUpdateCaption;
  view_.SetCaption(caption_);
  for (int id : {kIdFolderStart, kIdFolderElapsed, kIdFileStart, kIdFileElapsed, kIdFileRemaining})
    SetControlText(id, "");
  SetControlText(kIdVersionText, KW_FmtVersionNumberAsString(kThisRelease) + "  Update");
  SetControlText(kIdBuildText, kBuildDate);
  // The installation is read once; the path control only shows it.
  inst_ = ReadInstallation(*fs_, registry_, /*take_previous_ini=*/true);
  SetControlText(kIdPathText, inst_.data_path);
  if (log_) {
    log_->Open(inst_.data_path);
    Log("TovinUpd " + KW_FmtVersionNumberAsString(kThisRelease) + " (build " + kBuildDate +
        ") started. Registry file: " + inst_.registry_file +
        "; data path: " + (inst_.data_path.empty() ? "(not set up)" : inst_.data_path) +
        "; server type: " + inst_.ServerTypeName() + "; command line: \"" + command_line_ + "\"");
  }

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
  if (phase_ == RunPhase::kIdle) {
    Log("Automatic start (AUTO).");
    UpdateDataButton();
  }
}

bool UpdateDialog::RecoverFolder(const std::string& folder, std::string& message) {
  std::vector<std::string> notes;
  const bool ok = tables_->RecoverFolder(folder, notes, message);
  for (const std::string& note : notes) Log("  recovery in " + folder + ": " + note);
  if (!ok) Log("  recovery in " + folder + " failed: " + message);
  return ok;
}

bool UpdateDialog::SystemFolderHasLeftovers() {
  if (inst_.data_path.empty() || !fs_->DirExists(FolderDatSystem())) return false;
  for (const DirEntry& e : fs_->List(FolderDatSystem(), "*.*", ListOptions()))
    if (IsPassFile(e.name)) return true;
  return false;
}

bool UpdateDialog::RunStep(const std::string& name, const std::function<bool(std::string&)>& step,
                           std::string& message) {
  file_range_set_ = false;
  const auto start = std::chrono::steady_clock::now();
  const bool ok = step(message);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.2f s", seconds);
  std::string line = "  " + name + ": ";
  // A creation step's bar counts its two tasks, not records.
  if (name.rfind("Create", 0) == 0) line += "new table, ";
  else if (file_range_set_)
    line += std::to_string(BarMaximum(kIdFileBar)) +
            (BarMaximum(kIdFileBar) == 1 ? " record, " : " records, ");
  line += took;
  line += ok ? ", done" : ", failed: " + message;
  Log(line);
  return ok;
}

void UpdateDialog::UpdateDataButton() {
  if (phase_ != RunPhase::kIdle) return;
  phase_ = RunPhase::kChecks;
  Log("Update run started.");
  view_.SetWaitPointer(true);
  view_.EnableControl(kIdUpdateButton, false);
  ChangeDefaultPushButton(kIdCancelButton);
  view_.SetFocus(kIdCancelButton);

  bool ok = true, connected = false, completed = false;
  std::string message;
  auto check = [&](const char* name, bool result) {
    Log(std::string("Check ") + name + ": " + (result ? "passed" : "failed: " + message));
    return result;
  };
  auto stopped = [&] {
    TakeStopSignal();
    if (!ok || !StopSignal()) return false;
    message = "Update cancelled by user.";
    return true;
  };

  ok = check("ValidFolders", ValidFolders(message));
  if (!ok && SystemFolderHasLeftovers()) {
    // A rebuild of the version table that was interrupted leaves "Version.adt" under a
    // temporary name, and the check above would refuse every later run. Bring it back
    // first, holding the access file as for any change, then check again.
    std::string why;
    if (SystemAccessLock(why) && RecoverFolder(FolderDatSystem(), why))
      ok = check("ValidFolders", ValidFolders(message));
    if (!ok) SystemAccessClose();
  }
  if (ok) RemoveReadOnlyStatus(FolderDatSystem(), "*.*");
  if (ok && !HoldsAccessFile()) ok = check("SystemAccessLock", SystemAccessLock(message));
  if (ok) ok = check("SetServerType", SetServerType(message));
  if (ok) {
    if (check("AdsConnectToServer", AdsConnectToServer(message))) connected = true;
    else ok = false;
  }
  if (ok) ok = RecoverFolder(FolderDatSystem(), message);
  if (ok) ok = check("ValidSystemVersionNumber", ValidSystemVersionNumber(message));
  if (ok && !KW_DeleteFiles(FolderDatSystem(), "*.adi", *fs_)) {
    ok = false;
    message = "Unable to erase ALL the index files in the Kelvora Tovin System Folder:\n\n" +
              FolderDatSystem();
    check("index files of the system folder", false);
  }
  if (stopped()) ok = false;
  if (ok) {
    phase_ = RunPhase::kSystemFolder;
    Log("System folder " + FolderDatSystem() + ":");
    ok = UpdateSystemFolder(message);
  }
  // A stop from here on is a cancel like any other: the folder loop lists every folder as
  // cancelled and the result list shows it.
  if (ok) {
    if (UpdateDataFolders(message)) completed = true;
    else ok = false;
  }
  if (connected) AdsApplicationExit();
  SystemAccessClose();
  if (!ok) {
    Log("Update run ended without the data folders: " + message);
    view_.InfoBox(Trim(caption_), "Update cancelled!\n\n" + message);
  }

  view_.SetWaitPointer(false);
  view_.EnableControl(kIdUpdateButton, true);
  ChangeDefaultPushButton(kIdUpdateButton);
  view_.SetFocus(kIdUpdateButton);
  phase_ = RunPhase::kIdle;

  if (completed) {
    close_pending_ = false;
    phase_ = RunPhase::kClosed;
    AdsDisconnectConnection();
    Log(std::string("Update run completed; exit code ") + (valid_update_ ? "0." : "1."));
    view_.EndModal(1);
    return;
  }
  if (close_pending_ || StopSignal()) {
    close_pending_ = false;
    CloseIdle();
  }
}

void UpdateDialog::CancelButton() { OnClose(); }

void UpdateDialog::OnClose() {
  switch (phase_) {
    case RunPhase::kClosed:
      return;
    case RunPhase::kDataFolders:
      if (CloseDialog()) {
        if (!cancel_requested_) Log("Cancel confirmed: later folders will not be updated.");
        cancel_requested_ = true;
      }
      return;
    case RunPhase::kChecks:
    case RunPhase::kSystemFolder:
      close_pending_ = true;
      return;
    case RunPhase::kIdle:
      CloseIdle();
      return;
  }
}

void UpdateDialog::CloseIdle() {
  if (phase_ == RunPhase::kClosed) return;
  phase_ = RunPhase::kClosed;
  app_.EventPump();
  CloseAndEraseTmpDataFolderFiles();
  SystemAccessClose();
  AdsDisconnectConnection();
  AdsApplicationExit();
  Log(view_.ClosedNote());
  view_.EndModal(0);
}

bool UpdateDialog::CloseDialog() {
  if (phase_ != RunPhase::kDataFolders) return true;
  std::string text = "The update program will stop as soon as the current Folder is completed.";
  if (cancel_requested_) {
    view_.InfoBox(Trim(caption_), text);
    return true;
  }
  return view_.YesNoBox(Trim(caption_), text + "\n\nAre you sure you want to cancel the update?");
}

}  // namespace tovin
