// The two rebuild phases of a run: the system folder, then every data folder listed in the
// folder table, each yielding one status row for the result list.
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/checks/checks.h"
#include "update/window/status_dialog.h"
#include "update/window/update_dialog.h"

namespace tovin {

bool UpdateDialog::UpdateSystemFolder(std::string& message) {
  bool ok = true;
  if (steps_.update_version_file)
    ok = RunStep(
        "UpdateVersionFile", [&](std::string& m) { return steps_.update_version_file(*this, m); },
        message);
  if (ok)
    ok = RunStep(
        "UpdateSystemVersionNumber", [&](std::string& m) { return UpdateSystemVersionNumber(m); },
        message);
  return ok;
}

bool UpdateDialog::UpdateDataFolders(std::string& message) {
  bool ok = true;
  bool list_wanted = false;
  status_rows_.clear();

  std::unique_ptr<RunTable> folders =
      tables_->OpenExclusive(KW_FullPath(FolderDatSystem(), "Folder.adt"));
  if (!folders->IsOpen()) {
    ok = false;
    message = OpenRefusal("Unable to obtain exclusive access to the Data Folder file.",
                          KW_FullPath(FolderDatSystem(), "Folder.adt"), folders->ErrorText());
  } else {
    // Only a phase that can walk its folders counts as begun: a locked folder table is a
    // failed run and must not end with the exit code of an update.
    valid_update_ = true;
    phase_ = RunPhase::kDataFolders;
    if (close_pending_) {
      // A close that came during the checks is now the cancel question it would have been.
      close_pending_ = false;
      OnClose();
    }
    ShowFolderStatusControls(true);
    ShowFileStatusControls(true);
    for (folders->GoTop(); !folders->EoF(); folders->Skip(1)) {
      EventPump();
      StatusRow row;
      row.folder_name = Trim(folders->GetText("FOLD_NAME"));
      std::string outside;
      const bool inside =
          DataFolderPath(inst_, folders->GetText("FOLD_PATH"), row.folder_path, outside);
      row.status = "I";
      bool process = TrimRight(folders->GetText("Del_Status")) != "Y";
      if (process && !inside) {
        row.comment = outside;
        Log("Folder " + row.folder_name + " (" + row.folder_path + "): " + outside);
      }
      // Recovery comes before the family-table test: an interrupted swap of "Family.adt"
      // would otherwise hide the folder from the list.
      bool recovered = inside;
      if (process && inside && fs_->DirExists(row.folder_path))
        recovered = RecoverFolder(row.folder_path, row.comment);
      // A folder that cannot be read is a failed folder with its reason: only one that can
      // be read and holds no family table is not a data folder.
      bool data_folder = false;
      if (process && recovered) {
        DataFolderState state = DataFolderStateOf(*fs_, row.folder_path);
        data_folder = state.kind == FolderKind::kDataFolder;
        if (state.kind == FolderKind::kNotDataFolder) {
          process = false;
          Log("Folder " + row.folder_name + " (" + row.folder_path +
              "): no Family.adt, not a data folder; skipped");
        } else if (state.kind == FolderKind::kUnreadable) {
          row.comment = state.reason;
          Log("Folder " + row.folder_name + " (" + row.folder_path + "): " + state.reason);
        }
      }
      if (process && data_folder && !cancel_requested_) {
        Log("Folder " + row.folder_name + " (" + row.folder_path + "):");
        RunFolderSequence(row.folder_name, row.folder_path, row);
      }
      if (process) {
        if (cancel_requested_) {
          valid_update_ = false;
          if (row.comment.empty()) row.comment = "Update cancelled by user.";
        }
        Log("Result: " + row.folder_name + " | " + (row.status == "I" ? "No" : "Yes") + " | " +
            row.comment + " | " + row.folder_path + " | " + row.elapsed);
        status_rows_.push_back(row);
      }
    }
    // The loop is over but the run is not: a close now waits for its end, as in the checks.
    phase_ = RunPhase::kChecks;
    list_wanted = true;
  }
  folders.reset();

  if (list_wanted) ShowStatusList();
  return ok;
}

void UpdateDialog::RunFolderSequence(const std::string& name, const std::string& path,
                                     StatusRow& row) {
  int task = 0;
  SetFolderStartTime();
  SetControlText(kIdFolderName, name);
  SetBarRange(kIdFolderBar, 1, kFolderTasks);
  SetBarPosition(kIdFolderBar, 0);
  EventPump();
  SetFileStartTime("");

  auto check = [&](const char* what, bool ok) {
    Log(std::string("  check ") + what + ": " + (ok ? "passed" : "failed: " + row.comment));
    return ok;
  };
  IncrementFolderTask(task);
  bool ok = check("ValidFolderVersionNumber", ValidFolderVersionNumber(path, row.comment));
  IncrementFolderTask(task);
  if (ok && !KW_DeleteFiles(path, "*.adi", *fs_)) {
    row.comment = "Unable to erase ALL the index files in the data folder.";
    ok = check("index files", false);
  }
  IncrementFolderTask(task);
  if (ok) RemoveReadOnlyStatus(path, "*.*");
  IncrementFolderTask(task);
  if (ok) ok = check("CheckDiskSpace", CheckDiskSpace(path, DiskCheckTables(), row.comment));
  IncrementFolderTask(task);
  if (ok) ok = check("ValidFolderVersionNumber", ValidFolderVersionNumber(path, row.comment));
  if (ok && UpdateDataFolderControl(name, path, task, row.comment)) {
    row.status = "V";
    row.comment = "Data successfully updated.";
  }
  row.elapsed = ControlText(kIdFolderElapsed);
  SetBarPosition(kIdFolderBar, BarMaximum(kIdFolderBar));
  EventPump();
}

bool UpdateDialog::UpdateDataFolderControl(const std::string& /*folder_name*/,
                                           const std::string& folder_path, int& folder_task,
                                           std::string& message) {
  RenameFile(KW_FullPath(folder_path, "KT6-Data.ini"), KW_FullPath(folder_path, "KT-Data.ini"));
  bool ok = true;
  for (const NamedFolderStep& step : steps_.folder_steps) {
    IncrementFolderTask(folder_task);
    if (step.run)
      ok = RunStep(
          step.name, [&](std::string& m) { return step.run(*this, folder_path, m); }, message);
    if (!ok) break;
  }
  return ok;
}

void UpdateDialog::CloseAndEraseTmpDataFolderFiles() { EventPump(); }

void UpdateDialog::ShowStatusList() {
  UpdateStatusDialog list(view_);
  list.Setup(status_rows_);
  list.Show();
}

}  // namespace tovin
