// The table handle KW_DbServer: one open table as every record-level step of the update
// sees it (open, walk, read and write fields by position or name), closed with
// KW_CloseServer. Owned by the tables module; the message box goes through MessageService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/field_value.h"
#include "engine/table.h"
#include "platform/fs.h"

namespace tovin {

// Where the handle's error boxes go. The update program's application object (CM_App)
// installs one that shows them through its view; the default writes "caption: text" to
// standard error.
class MessageService {
 public:
  virtual ~MessageService() = default;
  // A modal error box without owner.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

// Installs the process's message service and returns the one it replaces (null: the
// default); nullptr restores the default. Not owned. Called on the program's one thread.
MessageService* SetMessageService(MessageService* service);

class KW_DbServer {
 public:
  // Opens the table on the current connection (AX_SetConnectionHandle), shared or
  // exclusive. With no connection, or when the table cannot be opened (held by another
  // program, missing, damaged), IsOpen is false and the engine's last error says why.
  KW_DbServer(const std::string& path, bool shared);
  // Opens on fs without a connection: for the tools and tests.
  KW_DbServer(const std::string& path, bool shared, FileSystem& fs);
  virtual ~KW_DbServer();
  KW_DbServer(const KW_DbServer&) = delete;
  KW_DbServer& operator=(const KW_DbServer&) = delete;

  bool IsOpen() const;
  void Close();
  // Close that reports: true once everything written is synced to disk and the table closed.
  // The table is closed either way.
  bool CloseChecked(std::string& message);
  void UnLock();
  // True once what was written is on disk; false with the reason (the table stays open and
  // the next Commit tries again). Nothing counts as saved without a true from here.
  bool Commit(std::string& message);
  void GoTop();
  void GoTo(uint32_t recno);
  void Skip(int64_t count = 1);
  bool EoF() const;  // also true when not open
  uint32_t RecNo() const;
  uint32_t LastRec() const;
  uint32_t DeletedRows();  // rows LastRec counts that a walk skips as deleted
  int FCount() const;
  std::string FieldName(int pos) const;  // "" for a position out of range
  int FieldPos(const std::string& name) const;

  // Fills out in place (text keeps its capacity); empty for position 0 or a closed table.
  void FieldGet(int pos, FieldValue& out) {
    if (table_) return table_->FieldGet(pos, out);
    out.kind = FieldValue::Kind::kEmpty;
    out.text.clear();
    out.number = 0;
  }
  FieldValue FieldGet(int pos);
  bool FieldPut(int pos, const FieldValue& value) { return table_ && table_->FieldPut(pos, value); }
  bool FieldPut(int pos, const std::string& text);
  bool FieldPut(int pos, double number);

  // By name; a missing name shows "Field not found: #<name>)" first, then acts on position 0.
  virtual FieldValue FieldGetSym(const std::string& name);
  virtual bool FieldPutSym(const std::string& name, const FieldValue& value);
  virtual int FieldPosFromSym(const std::string& name) const;  // no box
  virtual int IndexOrd() const;                                // we keep no index orders: 0

  bool Append(bool release_locks = false);

  // The engine's table while open (else null): for copy loops that work on it directly.
  engine::Table* EngineTable() { return table_.get(); }
  // Where the engine's table is held while open; the same place for this server's life.
  std::unique_ptr<engine::Table>& EngineTableHolder() { return table_; }

  // The class name shown in the error box captions.
  static const char* ClassName() { return "KW_DbServer"; }
  // Why the open failed: the engine's code and text, and what kind of failure it was
  // (missing, in use, damaged, no space, I/O ...); ok when open.
  const Status& OpenFailure() const { return open_failure_; }

 private:
  void OpenOn(FileSystem& fs, const std::string& path, bool shared);
  std::unique_ptr<engine::Table> table_;
  Status open_failure_;
};

// If the handle is open, releases its locks and closes it; then drops it. Accepts a null
// or already-closed handle. Leaves db null.
void KW_CloseServer(std::unique_ptr<KW_DbServer>& db);

}  // namespace tovin
