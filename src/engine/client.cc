/*
 * Keeps the process-wide connection table and the outcome of the last call, and carries out the
 * client calls on top of them. The calls that change connections or settings, as well as
 * CreateTable and CloseTable, all end in Record, so the stored Status follows the latest of them,
 * and GetLastError and GetErrorString read it back. Connect registers a folder and its file system
 * under a new handle. CreateTable, ConnectionFs and ConnectionOptions then look that connection up
 * by handle. Table creation itself is done by Table::Create; this module first checks the creation
 * settings and parses the field text.
 */
#include "engine/client.h"

#include <map>

#include "engine/errors.h"
#include "engine/table.h"

namespace tovin {
namespace engine {
namespace {

struct Connection {
  std::string path;
  uint16_t server_type = 0;
  uint32_t options = 0;
  FileSystem* fs = nullptr;
};

struct State {
  std::map<uint32_t, Connection> connections;
  uint32_t next_handle = 1;
  uint32_t next_table = 1;
  uint16_t server_mask = kServerLocal | kServerRemote | kServerInternet;
  std::string date_format = "MM/DD/YYYY";
  Status last;  // the last call's failure; ok after a success
};

// Allocated once and never deleted, so the state lasts until the process ends, static destructors
// included.
State& S() {
  static State* s = new State();
  return *s;
}

uint32_t Record(const Status& status) {
  S().last = status;
  return status.code();
}

// detail: the whole text; ErrorText(code) when empty.
uint32_t Record(uint32_t code, const std::string& detail = "") {
  // A success clears the stored failure. Otherwise detail replaces the code's text outright rather
  // than being appended, as EngineError does, so callers that want both texts build them
  // themselves, as Connect and CreateTable do.
  if (code == kOk) return Record(Status());
  return Record(Status::Error(KindOfCode(code), code, detail.empty() ? ErrorText(code) : detail));
}

}  // namespace

uint32_t Connect(const std::string& path, uint16_t server_type, uint32_t options, uint32_t& handle,
                 FileSystem* fs) {
  // Zeroed first so every refusal leaves handle 0, which no connection ever receives because
  // next_handle starts at 1.
  handle = 0;
  if (server_type != kServerLocal && server_type != kServerRemote && server_type != kServerInternet)
    return Record(kErrServerType);
  // Internet gets its own code before the mask is checked, so even a mask that includes 4 cannot
  // reach it; after SetServerType(1), a remote Connect fails with kErrServerType at the mask
  // check.
  if (server_type == kServerInternet) return Record(kErrInternet);
  if (!(S().server_mask & server_type)) return Record(kErrServerType);
  if (!fs) fs = FileSystem::Default();
  if (path.empty() || !fs->DirExists(path))
    return Record(kErrConnectPath, ErrorText(kErrConnectPath) + " " + path);
  Connection c;
  c.path = path;
  c.server_type = server_type;
  c.options = options & kCompressionBits;  // kept; compression means nothing to local files
  c.fs = fs;
  // Handles only count up, and ApplicationExit does not reset the counter, so a dropped handle is
  // not handed out again.
  handle = S().next_handle++;
  S().connections[handle] = c;
  return Record(kOk);
}

uint32_t Disconnect(uint32_t handle) {
  if (!S().connections.erase(handle)) return Record(kErrBadConnection);
  return Record(kOk);
}

uint32_t ApplicationExit() {
  S().connections.clear();
  return Record(kOk);
}

uint32_t SetServerType(uint16_t mask) {
  if (mask == 0 || (mask & ~(kServerLocal | kServerRemote | kServerInternet)))
    return Record(kErrServerType);
  S().server_mask = mask;
  return Record(kOk);
}

uint32_t SetDateFormat(const std::string& format) {
  S().date_format = format;
  return Record(kOk);
}

std::string DateFormat() { return S().date_format; }

bool ConnectionFs(uint32_t handle, FileSystem*& fs) {
  auto it = S().connections.find(handle);
  if (it == S().connections.end()) return false;
  fs = it->second.fs;
  return true;
}

bool ConnectionOptions(uint32_t handle, uint16_t& server_type, uint32_t& options) {
  auto it = S().connections.find(handle);
  if (it == S().connections.end()) return false;
  server_type = it->second.server_type;
  options = it->second.options;
  return true;
}

uint32_t CreateTable(uint32_t connection, const std::string& path, const std::string& alias,
                     uint16_t table_type, uint16_t char_type, uint16_t lock_type,
                     uint16_t check_rights, uint16_t memo_size, const std::string& fields,
                     uint32_t& table_handle, bool durable) {
  (void)alias;  // tables are reached by path only
  table_handle = 0;
  FileSystem* fs = nullptr;
  if (!ConnectionFs(connection, fs)) return Record(kErrBadConnection);
  // lock_type 0 or 1 and check_rights 0 to 2 pass; the other settings must match exactly.
  if (table_type != 3 || char_type != 1 || lock_type > 1 || check_rights > 2 || memo_size != 8)
    return Record(kErrTableType);
  std::vector<FieldDesc> descs;
  std::string why;
  if (!ParseFieldDefinitions(fields, descs, why))
    return Record(kErrFieldDefinition, ErrorText(kErrFieldDefinition) + " " + why);
  const Status created = Table::Create(*fs, path, descs, durable);
  if (!created.ok()) return Record(created);
  table_handle = S().next_table++;
  return Record(kOk);
}

uint32_t CloseTable(uint32_t table_handle) {
  return Record(table_handle ? kOk : kErrBadConnection);
}

uint32_t GetLastError(std::string& text) {
  text = S().last.text();
  return S().last.code();
}

std::string GetErrorString(uint32_t code) {
  if (!S().last.ok() && code == S().last.code()) return S().last.text();
  return ErrorText(code);
}

void SetLastError(const Status& status) { Record(status); }

}  // namespace engine
}  // namespace tovin
