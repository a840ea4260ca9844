// The installation checks as operations of the window: each works on the installation the
// window read at set-up and calls the check functions of the checks module, which
// "--check" and "--info" share.
#include "shared/paths.h"
#include "update/checks/checks.h"
#include "update/window/update_dialog.h"

namespace tovin {

std::string UpdateDialog::FolderDat() const { return inst_.FolderDat(); }
std::string UpdateDialog::FolderDatSystem() const { return inst_.FolderDatSystem(); }
std::string UpdateDialog::FolderTmp() const { return inst_.FolderTmp(); }
std::string UpdateDialog::ServerTypeName() const { return inst_.ServerTypeName(); }

bool UpdateDialog::ValidFolders(std::string& message) {
  return tovin::ValidFolders(*fs_, inst_, /*create_tmp=*/true, message);
}

bool UpdateDialog::ValidSystemFile(const std::string& file, const std::string& /*description*/,
                                   std::string& message) {
  return tovin::ValidSystemFile(*fs_, inst_, file, message);
}

void UpdateDialog::RemoveReadOnlyStatus(const std::string& folder, const std::string& mask) {
  tovin::RemoveReadOnlyStatus(*fs_, folder, mask);
}

bool UpdateDialog::SystemAccessLock(std::string& message) {
  const std::string path = AccessFilePath(inst_);
  std::string reason;
  bool ok = true;
  if (!fs_->FileExists(path)) {
    ok = CreateAccessFile(*fs_, path, reason);
    // Held while the temporary folder is emptied, as on every release of the file.
    std::unique_ptr<File> created;
    if (ok) ok = OpenAccessFile(*fs_, path, created, reason);
    if (ok) {
      access_file_ = std::move(created);
      access_state_ = 1;
      ok = SystemAccessClose();
    }
  }
  if (ok) {
    std::unique_ptr<File> held;
    if (OpenAccessFile(*fs_, path, held, reason)) {
      // A file left empty by a full disk is written whole again; the lock is what counts,
      // so a rewrite that fails only goes into the log, while losing the file to another
      // run that took the rewritten one refuses this run.
      if (!RepairAccessFile(*fs_, path, held, reason)) {
        if (held) Log("Access.Dat could not be written whole: " + reason);
      }
      if (held) {
        access_file_ = std::move(held);
        access_state_ = 1;
        return true;
      }
    }
    access_state_ = -1;
  }
  message = AccessRefusal(reason);
  return false;
}

bool UpdateDialog::SystemAccessClose() {
  bool result = true;
  if (access_file_) {
    if (!inst_.data_path.empty()) {
      for (const DirEntry& e : fs_->List(FolderTmp(), "*.*", ListOptions())) {
        std::string file = KW_FullPath(FolderTmp(), e.name);
        if (fs_->FileExists(file)) (void)fs_->Erase(file);
      }
    }
    result = access_file_->Close().ok();
    access_file_.reset();
  }
  access_state_ = 0;
  EventPump();
  return result;
}

bool UpdateDialog::SetServerType(std::string& message) {
  message = ServerTypeRefusal(inst_.server_type);
  if (!message.empty()) return false;
  const std::string& code = inst_.server_type;
  tables_->SetServerType(code == "R", code == "I", code == "L");
  tables_->AxsLocking(code != "L");
  return true;
}

bool UpdateDialog::CheckDiskSpace(const std::string& folder, const std::vector<std::string>& tables,
                                  std::string& message) {
  DiskSpaceNeed need;
  bool ok = tovin::CheckDiskSpace(*fs_, folder, tables, message, &need);
  if (need.measured)
    Log("  disk space: required " + std::to_string(need.required) + " bytes (" + need.largest +
        " rebuilt, with the margin), available " + std::to_string(need.available) + " bytes" +
        (ok ? "" : ": too little"));
  return ok;
}

bool UpdateDialog::RenameFile(const std::string& from, const std::string& to) {
  return RenameFileOver(*fs_, from, to);
}

}  // namespace tovin
