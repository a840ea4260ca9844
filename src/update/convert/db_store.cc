#include "update/convert/db_store.h"

#include "shared/paths.h"
#include "update/tables/recovery.h"

namespace tovin {

std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

engine::Table* EngineTableOf(DbTable* table) {
  return table && table->Db() ? table->Db()->EngineTable() : nullptr;
}

}  // namespace

void DbTable::PrepareCopy(ConvertTable& from, const std::vector<int>& map) {
  ConvertTable::PrepareCopy(from, map);
  plan_.reset();
  plan_source_ = dynamic_cast<DbTable*>(&from);
  plan_from_ = EngineTableOf(plan_source_);
  plan_to_ = EngineTableOf(this);
  if (plan_from_ && plan_to_) plan_.reset(new engine::RecordCopy(*plan_from_, *plan_to_, map));
}

int DbTable::CopyFields(ConvertTable& from) {
  // The plan holds for the tables it was made for; any other pair goes field by field.
  if (plan_ && &from == plan_source_ && EngineTableOf(plan_source_) == plan_from_ &&
      EngineTableOf(this) == plan_to_)
    return plan_->Copy(*plan_from_, *plan_to_, copy_values_);
  return ConvertTable::CopyFields(from);
}

StructureArray DbTable::Structure() {
  StructureArray out;
  if (engine::Table* t = EngineTableOf(this))
    for (const engine::FieldDesc& f : t->Fields())
      out.push_back({f.name, engine::TypeWord(f.type), f.length, f.decimals});
  return out;
}

std::unique_ptr<ConvertTable> DbStoreBase::Wrap(std::unique_ptr<KW_DbServer> db) {
  if (!db) return nullptr;
  return std::unique_ptr<ConvertTable>(new DbTable(std::move(db)));
}

bool DbStoreBase::CloseDurably(std::unique_ptr<ConvertTable>& table, std::string& message) {
  if (!table) return true;
  bool ok = true;
  auto* db = static_cast<DbTable*>(table.get());
  // Closing commits once: the table and memo files synced. Their folder entries (the new
  // table was created without a sync) reach the disk with the caller's next folder sync
  // (the pass's "swap" record, a creation's move) before anything counts on them.
  if (db->IsOpen()) ok = db->Db()->CloseChecked(message);
  table.reset();
  return ok;
}

bool DbStoreBase::SwapIn(const std::string& new_path, const std::string& table_path,
                         std::string& message) {
  // The removal of the old table that follows syncs the same folder; until then recovery
  // finishes the swap from the record, whichever of the moves reached the disk.
  return MoveTableDurably(fs_, new_path, table_path, message, engine::UnitSync::kLater);
}

bool DbStoreBase::RenameFileAndMemo(const std::string& from, const std::string& to,
                                    std::string& message) {
  // Only the pass calls these, under its intent record: recovery finishes or undoes a
  // move or removal whichever of the two files it finds done, so each takes one folder sync.
  return MoveTableDurably(fs_, from, to, message, engine::UnitSync::kTogether);
}

bool DbStoreBase::DeleteFileAndMemo(const std::string& path, std::string& message) {
  return RemoveTableDurably(fs_, path, message, engine::UnitSync::kTogether);
}

bool DbStoreBase::WriteIntent(const std::string& folder, const PassIntent& intent,
                              std::string& message) {
  return WriteIntentRecord(fs_, folder, intent, message);
}

bool DbStoreBase::RemoveIntent(const std::string& folder, std::string& message) {
  // Called once the folder is consistent: a record that a power cut brings back finds its
  // work done (recovery.h), so the erase needs no sync of its own.
  return RemoveIntentRecord(fs_, folder, message, false);
}

bool DbStoreBase::UndoPass(const std::string& folder, const PassIntent&, std::string& message) {
  std::vector<std::string> notes;
  return RecoverTableFolder(fs_, folder, notes, message, RecoveryPreference::kUndo);
}

std::string DbTable::ErrorText() {
  if (!db_) return "";
  if (!db_->IsOpen()) return db_->OpenFailure().text();
  return db_->EngineTable()->LastError().text();
}

std::unique_ptr<ConvertTable> EngineStore::Open(const std::string& path) {
  return Wrap(engine_.OpenTable(path));
}

bool EngineStore::UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                                    std::unique_ptr<ConvertTable>& table, std::string& message) {
  std::unique_ptr<KW_DbServer> db;
  const bool ok = engine_.UpdCreateOpenFile(path, structure, db, message);
  table = Wrap(std::move(db));
  return ok;
}

bool EngineStore::UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                                    std::unique_ptr<ConvertTable>& table, std::string& message) {
  std::unique_ptr<KW_DbServer> db;
  const bool ok = engine_.UpdRenameOpenFile(path, new_path, db, message);
  table = Wrap(std::move(db));
  return ok;
}

}  // namespace tovin
