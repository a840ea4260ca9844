// The run's table services on the table layer (TableEngine, KW_DbServer), and the dialog's
// rebuild operations forwarded to it.
#include "shared/numbers.h"
#include "shared/registry.h"
#include "update/tables/connection.h"
#include "update/tables/rebuild.h"
#include "update/tables/recovery.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

// Wraps one KW_DbServer for the run. IsOpen, ErrorText, EoF, LastRec and HasField check for a null
// db_ first, while GoTop, Skip, GetText, PutText and Commit use db_ directly.
class EngineTable : public RunTable {
 public:
  explicit EngineTable(std::unique_ptr<KW_DbServer> db) : db_(std::move(db)) {}
  // The server is closed through KW_CloseServer when the wrapper is destroyed, which is how
  // RunTable expects a table to be closed.
  ~EngineTable() override { KW_CloseServer(db_); }
  bool IsOpen() override { return db_ && db_->IsOpen(); }
  std::string ErrorText() override { return db_ ? db_->OpenFailure().text() : std::string(); }
  void GoTop() override { db_->GoTop(); }
  void Skip(int count) override { db_->Skip(count); }
  // A missing server counts as end of file, so a GoTop / Skip(1) loop over it runs zero times.
  bool EoF() override { return !db_ || db_->EoF(); }
  int LastRec() override { return db_ ? int(db_->LastRec()) : 0; }
  std::string GetText(const std::string& field) override {
    // The field position is looked up by name on every call; position 0 means there is no such
    // field, and the result is then "".
    int pos = db_->FieldPosFromSym(field);
    if (pos == 0) return "";
    // value_ is a member reused across calls. Only a text value is returned, so a field of any
    // other kind reads as "".
    db_->FieldGet(pos, value_);
    return value_.kind == FieldValue::Kind::kText ? value_.text : std::string();
  }
  bool HasField(const std::string& field) override {
    return db_ && db_->FieldPosFromSym(field) != 0;
  }
  bool PutText(const std::string& field, const std::string& text) override {
    int pos = db_->FieldPosFromSym(field);
    // Short-circuit evaluation means FieldPut is never tried for an unknown field; that case
    // returns false.
    return pos != 0 && db_->FieldPut(pos, text);
  }
  bool Commit(std::string& message) override { return db_->Commit(message); }

 private:
  std::unique_ptr<KW_DbServer> db_;
  FieldValue value_;
};

class EngineTableAccess : public TableAccess {
 public:
  // The engine is built over the given file system, and the opening, rebuild and recovery
  // operations below all run on it.
  explicit EngineTableAccess(FileSystem& fs) : engine_(fs) {}
  bool Connect(UpdateDialog& dialog, std::string& message) override {
    // Registry settings come from the dialog's RegStore as the update variant. They are passed on
    // with the path control's text and the server-type code that Setup read from the installation.
    KW_Registry registry(KW_Registry::Variant::kUpdate, dialog.Registry());
    return engine_.AdsConnectToServer(dialog.ControlText(kIdPathText), dialog.ServerTypeCode(),
                                      registry, message);
  }
  void Disconnect() override { engine_.AdsDisconnectConnection(); }
  void ApplicationExit() override { engine_.AdsApplicationExit(); }
  bool SetServerType(bool remote, bool internet, bool local) override {
    return AX_SetServerType(remote, internet, local);
  }
  bool AxsLocking(bool on) override { return AX_AxsLocking(on); }
  std::unique_ptr<RunTable> OpenExclusive(const std::string& path) override {
    // The result is wrapped even if OpenTable gives nothing, so OpenExclusive never returns null;
    // EngineTable's null checks cover an empty db_.
    return std::make_unique<EngineTable>(engine_.OpenTable(path));
  }
  // This returns non-null, so the UpdateDialog forwarders below reach the engine instead of
  // failing with kNoEngine.
  TableEngine* Engine() override { return &engine_; }
  bool RecoverFolder(const std::string& folder, std::vector<std::string>& notes,
                     std::string& message) override {
    // Recovery runs on the engine's own file system, the same one the tables are opened on.
    return RecoverTableFolder(engine_.Fs(), folder, notes, message);
  }

 private:
  TableEngine engine_;
};

const char kNoEngine[] = "The table engine is not available.";

}  // namespace

std::unique_ptr<TableAccess> MakeEngineTableAccess(FileSystem* fs) {
  // A null fs selects FileSystem::Default(); UpdateDialog passes its own fs_, which it has already
  // defaulted.
  return std::make_unique<EngineTableAccess>(fs ? *fs : *FileSystem::Default());
}

bool UpdateDialog::AdsCreateTable(const StructureArray& structure, const std::string& path,
                                  std::string& message) {
  // Each forwarder guards against a TableAccess without an engine, such as one a test supplies. It
  // fills message with kNoEngine and returns false through the comma operator.
  if (!tables_->Engine()) return message = kNoEngine, false;
  return tables_->Engine()->AdsCreateTable(structure, path, message);
}

bool UpdateDialog::UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                                     std::unique_ptr<KW_DbServer>& table, std::string& message) {
  if (!tables_->Engine()) return message = kNoEngine, false;
  return tables_->Engine()->UpdCreateOpenFile(path, structure, table, message);
}

bool UpdateDialog::UpdRenameOpenFile(const std::string& from, const std::string& to,
                                     std::unique_ptr<KW_DbServer>& table, std::string& message) {
  if (!tables_->Engine()) return message = kNoEngine, false;
  return tables_->Engine()->UpdRenameOpenFile(from, to, table, message);
}

bool UpdateDialog::AdsAppendEmptyRecord(KW_DbServer& table, std::string& message) {
  if (!tables_->Engine()) return message = kNoEngine, false;
  return tables_->Engine()->AdsAppendEmptyRecord(table, message);
}

std::unique_ptr<KW_DbServer> UpdateDialog::OpenTable(const std::string& path) {
  // Without an engine, the fallback builds a KW_DbServer directly over the dialog's fs_ instead of
  // failing.
  if (tables_->Engine()) return tables_->Engine()->OpenTable(path);
  return std::make_unique<KW_DbServer>(path, false, *fs_);
}

}  // namespace tovin
