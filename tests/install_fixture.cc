/*
 * Implements the update-run test fixture. FakeTable is a cursor over one record list held in
 * FakeTables. FakeTables counts and records each call the run makes (connect, server type,
 * exclusive open, folder recovery) and answers from its public maps. Installation builds, inside
 * its MemFileSystem, a registry file, the system folder with its tables and KT-System.ini, a Tmp
 * folder, data folders and a set clock; its setters rewrite those after construction. Env hands
 * out raw pointers into the Installation, so the Installation must outlive the UpdateEnv it
 * returns.
 */
#include "install_fixture.h"

#include "engine/table.h"
#include "shared/numbers.h"
#include "shared/registry.h"

namespace tovin {
namespace testing_fixture {

namespace {

// A null records_ stands for a table that failed to open: IsOpen is false, EoF is always true,
// reads give "" and writes fail.
class FakeTable : public RunTable {
 public:
  // Only an opened table counts itself in open_tables, so the destructor's decrement matches and
  // open_tables counts the opened tables still alive.
  FakeTable(FakeTables& owner, std::vector<FakeTables::Record>* records)
      : owner_(owner), records_(records) {
    if (records_) ++owner_.open_tables;
  }
  ~FakeTable() override {
    if (records_) --owner_.open_tables;
  }
  bool IsOpen() override { return records_ != nullptr; }
  void GoTop() override { pos_ = 0; }
  void Skip(int count) override { pos_ += count; }
  bool EoF() override { return !records_ || pos_ >= records_->size(); }
  int LastRec() override { return records_ ? int(records_->size()) : 0; }
  // Gives "" both past the end and for a field the current record lacks.
  std::string GetText(const std::string& field) override {
    if (EoF()) return "";
    auto& r = (*records_)[pos_];
    auto it = r.find(field);
    return it == r.end() ? "" : it->second;
  }
  // Writes straight into FakeTables::records, so a later open of the same path sees the change.
  bool PutText(const std::string& field, const std::string& text) override {
    if (EoF()) return false;
    (*records_)[pos_][field] = text;
    return true;
  }
  bool Commit(std::string&) override { return true; }

 private:
  FakeTables& owner_;
  std::vector<FakeTables::Record>* records_;
  size_t pos_ = 0;
};

const char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin";

}  // namespace

bool FakeTables::Connect(UpdateDialog&, std::string& message) {
  ++connects;
  if (!connect_ok) message = "connect refused";
  return connect_ok;
}

bool FakeTables::SetServerType(bool remote, bool internet, bool local) {
  // The first true flag picks the letter: (true, true, false) appends "R", and all false appends
  // "?".
  server_type_calls += remote ? "R" : internet ? "I" : local ? "L" : "?";
  return true;
}

// Every request lands in opened, refused ones too. records[path] makes an empty list for a file
// with no records, so such a table opens with LastRec 0.
std::unique_ptr<RunTable> FakeTables::OpenExclusive(const std::string& path) {
  opened.push_back(path);
  if (locked.count(path) || !fs_.FileExists(path))
    return std::make_unique<FakeTable>(*this, nullptr);
  return std::make_unique<FakeTable>(*this, &records[path]);
}

bool FakeTables::RecoverFolder(const std::string& folder, std::vector<std::string>& notes,
                               std::string& message) {
  recovered.push_back(folder);
  // on_recover runs before the notes and refusal are looked up, so it can change files even for a
  // folder that is then refused; notes stay as they were when the folder has no entry.
  if (on_recover) on_recover(folder);
  auto n = recovery_notes.find(folder);
  if (n != recovery_notes.end()) notes = n->second;
  auto r = recovery_refusals.find(folder);
  if (r == recovery_refusals.end()) return true;
  message = r->second;
  return false;
}

Installation::Installation() {
  // The registry file must exist before FileRegStore reads it, and the keys must be created before
  // SetDataPath writes under Folders.
  fs.AddFile("/etc/registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n");
  registry = std::make_unique<FileRegStore>(fs, "/etc/registry.reg");
  registry->CreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\Folders");
  registry->CreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\General");
  (void)kKey;
  SetDataPath(data_path);
  // The system tables are plain files so that OpenExclusive, which checks FileExists, opens them.
  for (const char* t : {"User.adt", "Folder.adt", "Message.adt", "Version.adt"})
    fs.AddFile(System() + "/" + t, "table");
  fs.AddDir(data_path + "/Tmp");
  SetServerType("Local");
  SetSystemVersion("6.50");
  LocalTime t;
  t.year = 2026, t.month = 12, t.day = 11, t.hour = 9, t.minute = 5;
  clock.Set(t);
}

void Installation::SetDataPath(const std::string& path) {
  const std::string key = "SOFTWARE\\Kelvora Software\\Tovin\\Folders";
  if (path.empty()) registry->DeleteValue(HKEY_LOCAL_MACHINE_, key, "DataPath");
  else
    registry->SetValue(HKEY_LOCAL_MACHINE_, key, "DataPath", REG_SZ_, path + std::string(1, '\0'));
}

void Installation::SetTestMode(bool on) {
  registry->SetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\General", "TestMode",
                     REG_SZ_, std::string(on ? "Y" : "N") + std::string(1, '\0'));
}

void Installation::SetServerType(const std::string& value) {
  // Replaces the whole INI with a single Advantage section with CRLF line ends.
  fs.AddFile(System() + "/KT-System.ini", "[Advantage]\r\nServerType=" + value + "\r\n");
}

void Installation::SetSystemVersion(const std::string& text) {
  tables.records[System() + "/Version.adt"] = {{{"Ve_VerNum", text}, {"Ve_BoLabel", ""}}};
}

void Installation::AddFolder(const std::string& name, const std::string& dir,
                             const std::string& version, bool deleted, bool family) {
  // The names are stored padded, so the run must trim them: name "Main" is stored as "Main   " and
  // dir "A" as " A ".
  std::string path = Dat() + "/" + dir;
  fs.AddDir(path);
  // A table: the disk-space check looks at it through the engine's checked look.
  if (family) {
    std::vector<engine::FieldDesc> fields;
    std::string message;
    // A one-field definition; parse and create results are not checked.
    engine::ParseFieldDefinitions("Fa_Code,CHARACTER,5,0", fields, message);
    (void)engine::Table::Create(fs, path + "/Family.adt", fields);
  }
  fs.AddFile(path + "/Carer.adt", "carer");
  tables.records[path + "/Carer.adt"] = {{{"CA_VERNUM", version}}};
  tables.records[System() + "/Folder.adt"].push_back({{"FOLD_NAME", name + "   "},
                                                      {"FOLD_PATH", " " + dir + " "},
                                                      {"Del_Status", deleted ? "Y" : "N"}});
}

std::string Installation::FolderVersion(const std::string& dir) {
  // operator[] adds an empty entry for an unknown dir, which then gives "".
  auto& r = tables.records[Dat() + "/" + dir + "/Carer.adt"];
  return r.empty() ? "" : r[0]["CA_VERNUM"];
}

UpdateEnv Installation::Env(const UpdateSteps& steps) {
  UpdateEnv env;
  env.fs = &fs;
  env.clock = &clock;
  env.registry = registry.get();
  env.tables = &tables;
  env.steps = steps;
  return env;
}

}  // namespace testing_fixture
}  // namespace tovin
