#include "update/tables/rebuild.h"

#include "engine/client.h"
#include "shared/paths.h"
#include "update/tables/connection.h"
#include "update/tables/recovery.h"

namespace tovin {
namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string FieldDefinitionText(const StructureArray& structure) {
  std::string text;
  for (const FieldRow& row : structure) {
    if (!text.empty()) text += ';';
    text += row.name + "," + row.type + "," + std::to_string(row.length) + "," +
            std::to_string(row.decimals);
  }
  return text;
}

bool KW_RenameFileAndMemo1(const void* app, const std::string& from, const std::string& to,
                           std::string& message, FileSystem& fs) {
  (void)app;
  // The rebuild relies on the new names surviving a power cut before it goes on; the one
  // durable move of a table and its memo reports a folder that cannot be synced.
  return MoveTableDurably(fs, from, to, message);
}

TableEngine::TableEngine(FileSystem& fs) : fs_(fs) {}

TableEngine::~TableEngine() { AdsDisconnectConnection(); }

bool TableEngine::AdsConnectToServer(const std::string& data_path,
                                     const std::string& server_type_code,
                                     int32_t compression_override, std::string& message) {
  std::string system = KW_FullPath(data_path, "System");
  if (data_path.empty() || system.empty()) {
    message =
        "Because the System Folder path has not been specified,\n"
        "a connection cannot be made to the Advantage Server.";
    return false;
  }
  handle_ = 0;
  std::string path = KW_RootPathName(system, true);
  if (path.size() > 2 && path.back() == '\\') path.pop_back();
  uint16_t type = engine::kServerInternet;
  uint32_t options = 12;
  if (server_type_code == "L") {
    type = engine::kServerLocal;
    options = 0;
  } else if (server_type_code == "R") {
    type = engine::kServerRemote;
    options = uint32_t(compression_override);
  }
  uint32_t handle = 0;
  uint32_t code = engine::Connect(path, type, options, handle, &fs_);
  if (code != 0) {
    message =
        "The following error message was reported when attempting to connect to the the "
        "Advantage " +
        ServerTypeName(server_type_code) + " :\n\n" + std::to_string(code) + " " +
        engine::GetErrorString(code);
    return false;
  }
  handle_ = handle;
  AX_SetConnectionHandle(handle_);
  engine::SetDateFormat("DD/MM/YYYY");
  return true;
}

void TableEngine::AdsDisconnectConnection() {
  if (handle_ == 0) return;
  engine::Disconnect(handle_);
  // No table handle may open on a connection that is gone.
  if (AX_ConnectionHandle() == handle_) AX_SetConnectionHandle(0);
  handle_ = 0;
}

void TableEngine::AdsApplicationExit() {
  engine::ApplicationExit();
  if (handle_ != 0 && AX_ConnectionHandle() == handle_) AX_SetConnectionHandle(0);
  handle_ = 0;
}

bool TableEngine::AdsCreateTable(const StructureArray& structure, const std::string& path,
                                 std::string& message) {
  return CreateTable(structure, path, true, message);
}

bool TableEngine::CreateTable(const StructureArray& structure, const std::string& path,
                              bool durable, std::string& message) {
  message.clear();
  std::string fields = FieldDefinitionText(structure);
  if (fs_.Exists(path)) {
    message = "The file to create already exists: " + path;
    return false;
  }
  uint32_t table = 0;
  uint32_t code = engine::CreateTable(handle_, path, "", 3, 1, 1, 2, 8, fields, table, durable);
  if (code != 0) {
    message = "File creation error: " + std::to_string(code) + " - " +
              engine::GetErrorString(code) + " Creating " + path;
    return false;
  }
  engine::CloseTable(table);
  return true;
}

bool TableEngine::UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                                    std::unique_ptr<KW_DbServer>& table, std::string& message) {
  table.reset();
  // The pass's new table, under its intent record: recovery removes whatever a crash left
  // of it, so it is made without a sync, and its first commit (the pass's durable close)
  // syncs both files.
  if (!CreateTable(structure, path, false, message)) return false;
  table = OpenTable(path);
  if (!table->IsOpen()) {
    message = "Unable to obtain exclusive access to the file " + path;
    if (!table->OpenFailure().text().empty()) message += ": " + table->OpenFailure().text();
    return false;
  }
  table->EngineTable()->AssumeUnsynced();
  return true;
}

bool TableEngine::UpdRenameOpenFile(const std::string& from, const std::string& to,
                                    std::unique_ptr<KW_DbServer>& table, std::string& message) {
  table.reset();
  // The pass's move of its table to "ZzTmpOld.adt", under its intent record ("copy"):
  // recovery puts back whichever of the two files it finds moved, whether the move reached
  // the disk or not, and the record of the next phase syncs the folder.
  if (!MoveTableDurably(fs_, from, to, message, engine::UnitSync::kLater)) return false;
  table = OpenTable(to);
  if (!table->IsOpen()) {
    message = "Unable to obtain exclusive access to the file " + to;
    if (!table->OpenFailure().text().empty()) message += ": " + table->OpenFailure().text();
    return false;
  }
  return true;
}

bool TableEngine::AdsAppendEmptyRecord(KW_DbServer& table, std::string& message) {
  if (!table.Append(false)) {
    message = "Unable to append a record to the file.";
    return false;
  }
  return true;
}

bool TableEngine::RenameFile(const std::string& from, const std::string& to) {
  if (!fs_.FileExists(from)) return false;
  KW_RemoveHiddenReadOnlyFileAttrib(from, fs_);
  // The target is replaced in one step rather than erased first, so that a crash never
  // leaves neither name holding the file.
  if (!fs_.Replace(from, to).ok()) return false;
  (void)fs_.SyncDir(FolderOf(to));
  return true;
}

std::unique_ptr<KW_DbServer> TableEngine::OpenTable(const std::string& path) {
  return std::make_unique<KW_DbServer>(path, false);
}

}  // namespace tovin
