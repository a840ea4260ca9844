// TableEngine: the update run's connection to the table engine and the operations that
// rebuild tables (create, create-and-open, rename-and-open, append, plain rename).
// UpdateDialog owns one and forwards its operations to it; every failure is a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fs.h"
#include "update/structure.h"
#include "update/tables/dbserver.h"

namespace tovin {

class KW_Registry;

// "Name,TYPE,len,dec" rows joined by ";" (length and decimals below 1000).
std::string FieldDefinitionText(const StructureArray& structure);

// Renames a table and its memo file with the checks and messages of KW_RenameFileAndMemo.
// app is not used.
bool KW_RenameFileAndMemo1(const void* app, const std::string& from, const std::string& to,
                           std::string& message, FileSystem& fs = *FileSystem::Default());

class TableEngine {
 public:
  explicit TableEngine(FileSystem& fs = *FileSystem::Default());
  ~TableEngine();  // disconnects

  // Connects for the installation at data_path (the data path shown in the dialog) with the
  // server type code "L", "R" or "I"; for "R" the compression comes from registry.
  bool AdsConnectToServer(const std::string& data_path, const std::string& server_type_code,
                          KW_Registry& registry, std::string& message);
  // The same with the compression override (4, 8 or 0) already read.
  bool AdsConnectToServer(const std::string& data_path, const std::string& server_type_code,
                          int32_t compression_override, std::string& message);
  void AdsDisconnectConnection();
  void AdsApplicationExit();  // engine shutdown: every connection goes, handle 0
  uint32_t ConnectionHandle() const { return handle_; }

  bool AdsCreateTable(const StructureArray& structure, const std::string& path,
                      std::string& message);
  // Creates and opens the table pass's new table, under the pass's intent record: nothing
  // is synced until the table's first commit, which syncs both files.
  bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                         std::unique_ptr<KW_DbServer>& table, std::string& message);
  // The table pass's move aside under its intent record: both files renamed, the folder
  // left to the next record's sync (engine::UnitSync::kLater).
  bool UpdRenameOpenFile(const std::string& from, const std::string& to,
                         std::unique_ptr<KW_DbServer>& table, std::string& message);
  bool AdsAppendEmptyRecord(KW_DbServer& table, std::string& message);
  bool RenameFile(const std::string& from, const std::string& to);
  // Opens a table exclusively on this engine's file system; the caller tests IsOpen.
  std::unique_ptr<KW_DbServer> OpenTable(const std::string& path);

  FileSystem& Fs() { return fs_; }

 private:
  bool CreateTable(const StructureArray& structure, const std::string& path, bool durable,
                   std::string& message);
  FileSystem& fs_;
  uint32_t handle_ = 0;
};

}  // namespace tovin
