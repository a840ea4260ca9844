// Builds without the table layer: every table service refuses with a clear message.
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

// The single text that every refusal in this build returns to its caller.
const char kNoEngine[] = "The table engine is not available.";

// A table that never opens. EoF is true from the start and LastRec is 0, so a GoTop / Skip(1) walk
// ends before any record, and every PutText reports failure.
class AbsentTable : public RunTable {
 public:
  bool IsOpen() override { return false; }
  void GoTop() override {}
  void Skip(int) override {}
  bool EoF() override { return true; }
  int LastRec() override { return 0; }
  std::string GetText(const std::string&) override { return ""; }
  bool PutText(const std::string&, const std::string&) override { return false; }
  void Commit() override {}
};

class AbsentAccess : public TableAccess {
 public:
  // The comma operator fills message and then returns false, so the caller gets the refusal text
  // along with the failure.
  bool Connect(UpdateDialog&, std::string& message) override { return message = kNoEngine, false; }
  void Disconnect() override {}
  void ApplicationExit() override {}
  bool SetServerType(bool, bool, bool) override { return false; }
  bool AxsLocking(bool) override { return true; }
  // A closed table is returned rather than null, as OpenExclusive requires; the caller's IsOpen
  // test then sees false.
  std::unique_ptr<RunTable> OpenExclusive(const std::string&) override {
    return std::make_unique<AbsentTable>();
  }
};

}  // namespace

// The file system argument goes unused because this build opens no tables.
std::unique_ptr<TableAccess> MakeEngineTableAccess(FileSystem*) {
  return std::make_unique<AbsentAccess>();
}

}  // namespace tovin
