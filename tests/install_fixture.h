// A small installation for tests of the update run: data path, "Dat", the system folder
// with its tables and INI file, "Tmp", data folders, and the registry that names the data
// path, all in a MemFileSystem. The records the run reads live in FakeTables.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/memfs.h"
#include "platform/regstore.h"
#include "update/window/table_access.h"
#include "update/window/update_dialog.h"

namespace tovin {
namespace testing_fixture {

// Tables as lists of records (field name -> text). A table exists when its file exists in
// the file system; "locked" tables refuse to open as another user's exclusive hold would.
class FakeTables : public TableAccess {
 public:
  explicit FakeTables(MemFileSystem& fs) : fs_(fs) {}
  using Record = std::map<std::string, std::string>;
  std::map<std::string, std::vector<Record>> records;
  std::set<std::string> locked;
  int open_tables = 0;  // tables open right now
  bool connect_ok = true;
  int connects = 0, disconnects = 0, exits = 0;
  std::string server_type_calls;    // "R", "I", "L" per SetServerType call
  std::vector<std::string> opened;  // every path opened

  bool Connect(UpdateDialog&, std::string& message) override;
  void Disconnect() override { ++disconnects; }
  void ApplicationExit() override { ++exits; }
  bool SetServerType(bool remote, bool internet, bool local) override;
  bool AxsLocking(bool) override { return true; }
  std::unique_ptr<RunTable> OpenExclusive(const std::string& path) override;
  // Records each folder; notes / refusal (message) come from the maps below.
  bool RecoverFolder(const std::string& folder, std::vector<std::string>& notes,
                     std::string& message) override;
  std::vector<std::string> recovered;  // every folder RecoverFolder saw, in order
  std::map<std::string, std::vector<std::string>> recovery_notes;
  std::map<std::string, std::string> recovery_refusals;
  std::function<void(const std::string& folder)> on_recover;  // what recovery does to files

 private:
  MemFileSystem& fs_;
};

struct Installation {
  Installation();
  MemFileSystem fs;
  FakeClock clock;
  std::unique_ptr<RegStore> registry;
  FakeTables tables{fs};
  std::string data_path = "/inst";

  std::string Dat() const { return data_path + "/Dat"; }
  std::string System() const { return data_path + "/Dat/System"; }
  // Sets the data path in the registry ("" removes the value).
  void SetDataPath(const std::string& path);
  void SetTestMode(bool on);
  void SetServerType(const std::string& value);  // writes KT-System.ini
  void SetSystemVersion(const std::string& text);
  // A data folder with "Family.adt" and a carer record of version.
  void AddFolder(const std::string& name, const std::string& dir,
                 const std::string& version = "6.50", bool deleted = false, bool family = true);
  std::string FolderVersion(const std::string& dir);
  // The run's environment over this installation; the stand-in steps unless told.
  UpdateEnv Env(const UpdateSteps& steps = StandInUpdateSteps());
};

}  // namespace testing_fixture
}  // namespace tovin
