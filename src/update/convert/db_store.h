// The conversions on the real table layer: a ConvertTable over KW_DbServer and a TableStore
// whose create, open and rename go to the rebuild engine (TableEngine, or the update dialog
// that forwards to it) and whose swap is made durable on the file system.
// Owned by the convert module.
#pragma once

#include <memory>
#include <string>

#include "engine/record_copy.h"
#include "platform/fs.h"
#include "update/convert/table_io.h"
#include "update/tables/dbserver.h"
#include "update/tables/rebuild.h"

namespace tovin {

class DbTable : public ConvertTable {
 public:
  explicit DbTable(std::unique_ptr<KW_DbServer> db) : db_(std::move(db)) {
    if (db_) engine_ = &db_->EngineTableHolder();
  }
  ~DbTable() override { KW_CloseServer(db_); }
  KW_DbServer* Db() { return db_.get(); }

  bool IsOpen() override { return db_ && db_->IsOpen(); }
  int FCount() override { return db_->FCount(); }
  std::string FieldName(int pos) override { return db_->FieldName(pos); }
  int FieldPos(const std::string& name) override { return db_->FieldPos(name); }
  StructureArray Structure() override;
  void GoTop() override { db_->GoTop(); }
  void Skip(int count) override { db_->Skip(count); }
  bool EoF() override { return db_->EoF(); }
  uint32_t RecNo() override { return db_->RecNo(); }
  uint32_t LastRec() override { return db_->LastRec(); }
  uint32_t DeletedRows() override { return db_->DeletedRows(); }
  void FieldGet(int pos, FieldValue& out) override { db_->FieldGet(pos, out); }
  bool FieldPut(int pos, const FieldValue& value) override { return db_->FieldPut(pos, value); }
  bool Append() override { return db_->Append(false); }
  bool Commit() override {
    std::string ignored;
    return db_->Commit(ignored);
  }
  std::string ErrorText() override;
  // Between two engine tables the copy is resolved into byte moves once per pass.
  void PrepareCopy(ConvertTable& from, const std::vector<int>& map) override;
  int CopyFields(ConvertTable& from) override;

 private:
  std::unique_ptr<KW_DbServer> db_;
  std::unique_ptr<engine::RecordCopy> plan_;
  DbTable* plan_source_ = nullptr;      // the from of PrepareCopy, when it is one of ours
  engine::Table* plan_from_ = nullptr;  // the tables the plan was made for
  engine::Table* plan_to_ = nullptr;
};

// The file-level half, common to both stores: existence, the durable close, the memo-aware
// rename and delete, each followed by a sync of the folder.
class DbStoreBase : public TableStore {
 public:
  explicit DbStoreBase(FileSystem& fs) : fs_(fs) {}
  bool FileExists(const std::string& path) override { return fs_.FileExists(path); }
  bool CloseDurably(std::unique_ptr<ConvertTable>& table, std::string& message) override;
  bool SwapIn(const std::string& new_path, const std::string& table_path,
              std::string& message) override;
  bool RenameFileAndMemo(const std::string& from, const std::string& to,
                         std::string& message) override;
  bool DeleteFileAndMemo(const std::string& path, std::string& message) override;
  bool WriteIntent(const std::string& folder, const PassIntent& intent,
                   std::string& message) override;
  bool RemoveIntent(const std::string& folder, std::string& message) override;
  // Recovery itself, told to prefer undoing over finishing.
  bool UndoPass(const std::string& folder, const PassIntent& intent, std::string& message) override;

 protected:
  // Wraps a handle the rebuild engine handed out (null stays null).
  static std::unique_ptr<ConvertTable> Wrap(std::unique_ptr<KW_DbServer> db);
  FileSystem& fs_;
};

// Over a TableEngine of its own or the caller's: for tools, benchmarks and tests.
class EngineStore : public DbStoreBase {
 public:
  explicit EngineStore(TableEngine& engine) : DbStoreBase(engine.Fs()), engine_(engine) {}
  std::unique_ptr<ConvertTable> Open(const std::string& path) override;
  bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override;
  bool UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override;

 private:
  TableEngine& engine_;
};

// The folder of a path ("/" separators), "." when it has none.
std::string FolderOfPath(const std::string& path);

}  // namespace tovin
