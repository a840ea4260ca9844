// The installation checks of the update window: folder layout, system tables, the access
// file that shuts other programs out, server type and disk space.
#include <cmath>

#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/checks/server_type.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

const char kAccessLine[] = "This file is used to control access to the Kelvora Tovin System.\r\n";

bool HasEntry(FileSystem& fs, const std::string& folder, const std::string& name) {
  ListOptions options;
  options.include_dirs = true;
  for (const DirEntry& e : fs.List(folder, "*.*", options))
    if (Upper(e.name) == Upper(name)) return true;
  return false;
}

}  // namespace

std::string UpdateDialog::FolderDat() const { return KW_FullPath(ControlText(kIdPathText), "Dat"); }
std::string UpdateDialog::FolderDatSystem() const { return KW_FullPath(FolderDat(), "System"); }
std::string UpdateDialog::FolderTmp() const { return KW_FullPath(ControlText(kIdPathText), "Tmp"); }
std::string UpdateDialog::ServerTypeName() const { return ServerTypeNameOf(server_type_); }

bool UpdateDialog::ValidFolders(std::string& message) {
  const std::string path = ControlText(kIdPathText);
  if (path.empty()) {
    message =
        "The Kelvora Tovin data path has not been set up in Registry.\n\n"
        "You must run the Kelvora Tovin Client installation program on this workstation "
        "before you can update the data.";
    return false;
  }
  ListOptions with_dirs;
  with_dirs.include_dirs = true;
  if (fs_->List(path, "*.*", with_dirs).empty()) {
    message = "The Kelvora Tovin path:\n\n" + Trim(path) +
              "\n\ndoes not exist or does not contain the mandatory Kelvora folder structure.";
    return false;
  }
  if (!HasEntry(*fs_, path, "Dat")) {
    message = "The Kelvora Tovin path:\n\n" + Trim(path) + "\n\ndoes not contain the Data folder.";
    return false;
  }
  if (!HasEntry(*fs_, FolderDat(), "System")) {
    message = "The Kelvora Tovin path:\n\n" + FolderDat() +
              "\n\ndoes not contain the System folder.";
    return false;
  }
  static const char* const kSystemTables[][2] = {
      {"User.adt", "User"}, {"Folder.adt", "Folder"}, {"Message.adt", "Message"},
      {"Version.adt", "Version"}};
  for (const auto& table : kSystemTables)
    if (!ValidSystemFile(table[0], table[1], message)) return false;

  // An empty folder lists nothing here (no "." entries), so ask whether it exists.
  if (!fs_->DirExists(FolderTmp())) {
    int os_error = 0;
    std::string reason;
    if (!fs_->MakeDir(FolderTmp(), os_error, reason)) {
      message = "Unable to create the Kelvora Tovin temporary folder:\n\n" + FolderTmp() +
                "\n\n(DOS Error: " + (os_error ? OsErrorText(os_error) : reason) + ")";
      return false;
    }
  }
  if (server_type_ != "L" && server_type_ != "R") {
    message =
        "The Advantage Database server type has not been set up in the Kelvora System INI "
        "file.\n\nYou must run the Kelvora Tovin Server installation program before you can "
        "update the data.";
    return false;
  }
  return true;
}

bool UpdateDialog::ValidSystemFile(const std::string& file, const std::string& /*description*/,
                                   std::string& message) {
  std::string path = KW_FullPath(FolderDatSystem(), file);
  if (!fs_->FileExists(path)) {
    message = "The following file does not exist:\n\n" + path;
    return false;
  }
  return true;
}

void UpdateDialog::RemoveReadOnlyStatus(const std::string& folder, const std::string& mask) {
  for (const DirEntry& e : fs_->List(folder, mask, ListOptions()))
    KW_RemoveHiddenReadOnlyFileAttrib(KW_FullPath(folder, e.name), *fs_);
}

bool UpdateDialog::SystemAccessLock(std::string& message) {
  const std::string path = KW_FullPath(FolderDatSystem(), "Access.Dat");
  std::string reason;
  bool ok = true;
  if (!fs_->FileExists(path)) {
    std::unique_ptr<File> created;
    ok = fs_->Open(path, OpenMode::kCreateNew, Share::kExclusive, created, reason);
    if (ok) {
      ok = created->Write(0, kAccessLine, sizeof kAccessLine - 1, reason) &&
           created->Sync(reason);
      access_file_ = std::move(created);
      access_state_ = 1;
      ok = SystemAccessClose() && ok;
    }
  }
  if (ok) {
    std::unique_ptr<File> held;
    if (fs_->Open(path, OpenMode::kRead, Share::kExclusive, held, reason)) {
      access_file_ = std::move(held);
      access_state_ = 1;
      return true;
    }
    access_state_ = -1;
  }
  message =
      "The update program cannot gain exclusive access to the Kelvora Tovin System. \n\n"
      "(DOS Error: " + reason + ")";
  return false;
}

bool UpdateDialog::SystemAccessClose() {
  bool result = true;
  if (access_file_) {
    if (!FolderTmp().empty()) {
      std::string ignored;
      for (const DirEntry& e : fs_->List(FolderTmp(), "*.*", ListOptions())) {
        std::string file = KW_FullPath(FolderTmp(), e.name);
        if (fs_->FileExists(file)) fs_->Erase(file, ignored);
      }
    }
    std::string reason;
    result = access_file_->Close(reason);
    access_file_.reset();
  }
  access_state_ = 0;
  EventPump();
  return result;
}

bool UpdateDialog::SetServerType(std::string& message) {
  message.clear();
  bool remote = server_type_ == "R", internet = server_type_ == "I", local = server_type_ == "L";
  if (!remote && !internet && !local) {
    message = "The Advantage Database Server type has not been specified.";
    return false;
  }
  tables_->SetServerType(remote, internet, local);
  tables_->AxsLocking(!local);
  return true;
}

bool UpdateDialog::CheckDiskSpace(const std::string& folder, const std::vector<std::string>& tables,
                                  std::string& message) {
  // Drive letters and absolute local paths are measured; shares and relative paths are not.
  bool drive = folder.size() >= 2 && folder[1] == ':';
  bool local = !folder.empty() && folder[0] == '/';
  if (!drive && !local) return true;
  uint64_t available = 0;
  std::string reason;
  if (!fs_->FreeSpace(folder, available, reason)) available = 0;

  uint64_t largest = 0;
  for (const std::string& name : tables) {
    std::string path = KW_FullPath(folder, name);
    uint64_t size = 0, memo = 0;
    if (!fs_->FileExists(path) || !fs_->FileSize(path, size)) size = 0;
    std::string memo_path = KW_ParseAllWoExt(path) + ".adm";
    if (fs_->FileExists(memo_path) && fs_->FileSize(memo_path, memo)) size += memo;
    if (size > largest) largest = size;
  }
  uint64_t required = largest + 100000;
  if (required > available) {
    message = "Insufficient disk space. Required: " + KW_FileSize2Str(double(required)) +
              "  Available: " + KW_FileSize2Str(double(available));
    return false;
  }
  return true;
}

}  // namespace tovin
