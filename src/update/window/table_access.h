// The few table and engine services the run's spine needs itself: connection, server type,
// and the records it reads or stamps (version records, the folder table). The real one sits
// on the table layer (engine_table_access.cc); tests may give their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace tovin {

class TableEngine;
class UpdateDialog;

// One open table, walked with GoTop / Skip(1) until EoF. Closed by destruction.
class RunTable {
 public:
  virtual ~RunTable() = default;
  virtual bool IsOpen() = 0;
  // Why the open failed, worded for users; "" when it is open or nobody said.
  virtual std::string ErrorText() { return ""; }
  virtual void GoTop() = 0;
  virtual void Skip(int count) = 0;
  virtual bool EoF() = 0;
  virtual int LastRec() = 0;
  // Text of a CHARACTER field of the current record, as stored (padded); empty when the
  // field does not exist.
  virtual std::string GetText(const std::string& field) = 0;
  // Whether the table has the field (any case).
  virtual bool HasField(const std::string& field) {
    (void)field;
    return true;
  }
  virtual bool PutText(const std::string& field, const std::string& text) = 0;
  // True once the changes are on disk; false with the reason, and then nothing written
  // since the last true may be taken as saved.
  virtual bool Commit(std::string& message) = 0;
};

class TableAccess {
 public:
  virtual ~TableAccess() = default;
  // AdsConnectToServer of the dialog: data path, server type and messages as the run needs.
  virtual bool Connect(UpdateDialog& dialog, std::string& message) = 0;
  virtual void Disconnect() = 0;
  virtual void ApplicationExit() = 0;
  virtual bool SetServerType(bool remote, bool internet, bool local) = 0;
  virtual bool AxsLocking(bool on) = 0;
  // Opens the table exclusively; never null, the caller tests IsOpen.
  virtual std::unique_ptr<RunTable> OpenExclusive(const std::string& path) = 0;
  // The rebuild engine the table steps use; null when there is none (the rebuild
  // operations of the dialog then fail with a message).
  virtual TableEngine* Engine() { return nullptr; }
  // Before the run touches folder (a data folder, or the system folder before its version
  // table): finishes or undoes whatever an interrupted table pass left there. notes gets one
  // line per table brought back, for the run's log. False with message when a leftover
  // cannot be resolved; the folder must then not be converted.
  virtual bool RecoverFolder(const std::string& folder, std::vector<std::string>& notes,
                             std::string& message) {
    (void)folder, (void)notes, (void)message;
    return true;
  }
};

// The table layer's implementation; null when the program was built without it.
// fs: where the tables live (null: the real file system).
std::unique_ptr<TableAccess> MakeEngineTableAccess(FileSystem* fs = nullptr);

}  // namespace tovin
