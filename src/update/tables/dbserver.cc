/*
 * Wraps one engine table so that every call checks table_ first: a handle that failed to open or
 * was closed answers empty, zero or false (true for EoF) instead of reaching the engine. Both
 * constructors end in OpenOn, which stores the outcome in open_failure_ and in the engine's last
 * error. Name lookups go through FieldPos and report a missing name to the installed
 * MessageService or to the stderr fallback. KW_CloseServer unlocks, closes and releases the
 * handle.
 */
#include "update/tables/dbserver.h"

#include <cstdio>

#include "engine/client.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "update/tables/connection.h"

namespace tovin {
namespace {

class StderrMessages : public MessageService {
 public:
  void ShowError(const std::string& caption, const std::string& text) override {
    fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
};

MessageService* g_service = nullptr;

// With no service installed, or after SetMessageService(nullptr), boxes go to a local static that
// is built on first use.
MessageService& Messages() {
  static StderrMessages fallback;
  return g_service ? *g_service : fallback;
}

}  // namespace

MessageService* SetMessageService(MessageService* service) {
  MessageService* previous = g_service;
  g_service = service;
  return previous;
}

KW_DbServer::KW_DbServer(const std::string& path, bool shared) {
  FileSystem* fs = nullptr;
  // When the current connection handle yields no file system, nothing is opened. Both
  // open_failure_ and the engine's last error carry kErrBadConnection, and table_ stays null.
  if (!engine::ConnectionFs(AX_ConnectionHandle(), fs)) {
    open_failure_ = engine::EngineError(engine::kErrBadConnection);
    engine::SetLastError(open_failure_);
    return;
  }
  OpenOn(*fs, path, shared);
}

KW_DbServer::KW_DbServer(const std::string& path, bool shared, FileSystem& fs) {
  OpenOn(fs, path, shared);
}

void KW_DbServer::OpenOn(FileSystem& fs, const std::string& path, bool shared) {
  // shared is inverted into the engine's exclusive flag. The last error is set from this open's
  // result before the check below reads it.
  open_failure_ = engine::Table::Open(fs, path, !shared, table_);
  engine::SetLastError(open_failure_);
  if (!open_failure_.ok()) return;
  // The check after opening: an error the engine reports at once means the table is not
  // fit to use, whatever the open itself said.
  std::string text;
  uint32_t code = engine::GetLastError(text);
  if (code != 0) {
    open_failure_ = Status::Error(engine::KindOfCode(code), code, text);
    // Dropping the table makes IsOpen false, while OpenFailure keeps the engine's kind, code and
    // text.
    table_.reset();
  }
}

KW_DbServer::~KW_DbServer() = default;  // drops the table unwritten: see engine::Table

bool KW_DbServer::IsOpen() const { return table_ != nullptr; }

void KW_DbServer::Close() {
  if (!table_) return;
  (void)table_->Close();
  table_.reset();
}

bool KW_DbServer::CloseChecked(std::string& message) {
  if (!table_) return true;
  const Status closed = table_->Close();
  // The table is released before the result is read, so a failed close still leaves the handle
  // closed. message changes only on failure.
  table_.reset();
  if (!closed.ok()) message = closed.text();
  return closed.ok();
}

void KW_DbServer::UnLock() {}  // exclusive opens take no record locks

bool KW_DbServer::Commit(std::string& message) {
  // A closed handle reports the engine's I/O error text rather than succeeding.
  if (!table_) return (message = engine::ErrorText(engine::kErrIo), false);
  const Status committed = table_->Commit();
  if (!committed.ok()) return (message = committed.text(), false);
  return true;
}

void KW_DbServer::GoTop() {
  if (table_) table_->GoTop();
}
void KW_DbServer::GoTo(uint32_t recno) {
  if (table_) table_->GoTo(recno);
}
void KW_DbServer::Skip(int64_t count) {
  if (table_) table_->Skip(count);
}
bool KW_DbServer::EoF() const { return !table_ || table_->EoF(); }
uint32_t KW_DbServer::RecNo() const { return table_ ? table_->RecNo() : 0; }
uint32_t KW_DbServer::LastRec() const { return table_ ? table_->LastRec() : 0; }
uint32_t KW_DbServer::DeletedRows() { return table_ ? table_->DeletedRows() : 0; }
int KW_DbServer::FCount() const { return table_ ? int(table_->FCount()) : 0; }

std::string KW_DbServer::FieldName(int pos) const {
  // Positions run from 1 to FCount; a position out of that range gives an empty name.
  if (!table_ || pos < 1 || pos > FCount()) return "";
  return table_->Fields()[pos - 1].name;
}

int KW_DbServer::FieldPos(const std::string& name) const {
  return table_ ? table_->FieldPos(name) : 0;
}

FieldValue KW_DbServer::FieldGet(int pos) {
  FieldValue v;
  FieldGet(pos, v);
  return v;
}

bool KW_DbServer::FieldPut(int pos, const std::string& text) {
  FieldValue v;
  v.SetText(text);
  return FieldPut(pos, v);
}

bool KW_DbServer::FieldPut(int pos, double number) {
  FieldValue v;
  v.SetNumber(number);
  return FieldPut(pos, v);
}

FieldValue KW_DbServer::FieldGetSym(const std::string& name) {
  int pos = FieldPos(name);
  // The box does not stop the call: it goes on with position 0.
  if (pos == 0)
    Messages().ShowError(std::string(ClassName()) + ":FieldGetSym()",
                         "Field not found: #" + name + ")");
  return FieldGet(pos);
}

bool KW_DbServer::FieldPutSym(const std::string& name, const FieldValue& value) {
  int pos = FieldPos(name);
  if (pos == 0)
    Messages().ShowError(std::string(ClassName()) + ":FieldPutSym()",
                         "Field not found: #" + name + ")");
  return FieldPut(pos, value);
}

int KW_DbServer::FieldPosFromSym(const std::string& name) const { return FieldPos(name); }

int KW_DbServer::IndexOrd() const { return 0; }

bool KW_DbServer::Append(bool release_locks) {
  (void)release_locks;  // no record locks to release
  return table_ && table_->Append();
}

void KW_CloseServer(std::unique_ptr<KW_DbServer>& db) {
  if (db && db->IsOpen()) {
    db->UnLock();
    db->Close();
  }
  db.reset();
}

}  // namespace tovin
