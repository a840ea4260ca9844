// "--check" and "--info" over installations of real tables in the in-memory file system: the
// verdict of --check for each kind of installation, folders that cannot be read, the text
// folded for a terminal, and the result file written whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/memfs.h"
#include "platform/regstore.h"
#include "shared/paths.h"
#include "shared/registry.h"
#include "status_assert.h"
#include "table_damage.h"
#include "update/operator.h"
#include "update/operator_report.h"
#include "update/schema/previous.h"
#include "update/tables/rebuild.h"
#include "update/ui/scripted_view.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"

namespace tovin {
namespace {

// The in-memory file system with one folder that cannot be read, as a folder without
// permissions is on POSIX: the folder itself is seen, nothing in it is. The files in held
// refuse every open, as Windows' share modes refuse a table another process holds
// exclusively.
class DenyingFs : public FileSystem {
 public:
  // Keeps a reference to fs, which must outlive this wrapper. folder is compared exactly as given,
  // with no trailing slash and no normalising.
  DenyingFs(MemFileSystem& fs, std::string folder) : fs_(fs), folder_(std::move(folder)) {}
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override {
    // The folder itself and anything below it list as empty. Exists and DirExists do not test for
    // equality, so the folder itself is still seen to exist.
    if (folder == folder_ || Inside(folder)) return {};
    return fs_.List(folder, mask, options);
  }
  // Paths inside the folder answer false through Deny, the same answer a missing file gives.
  bool Exists(const std::string& p) override { return !Inside(p) ? fs_.Exists(p) : Deny(); }
  bool FileExists(const std::string& p) override { return !Inside(p) ? fs_.FileExists(p) : Deny(); }
  bool DirExists(const std::string& p) override { return !Inside(p) ? fs_.DirExists(p) : Deny(); }
  bool FileSize(const std::string& p, uint64_t& size) override {
    return !Inside(p) ? fs_.FileSize(p, size) : Deny();
  }
  bool GetAttributes(const std::string& p, FileAttributes& a) override {
    return !Inside(p) ? fs_.GetAttributes(p, a) : Deny();
  }
  bool SetAttributes(const std::string& p, const FileAttributes& a) override {
    return !Inside(p) ? fs_.SetAttributes(p, a) : Deny();
  }
  // Changing calls pass straight to the wrapped system, with no folder or held check.
  Status Rename(const std::string& f, const std::string& t) override { return fs_.Rename(f, t); }
  Status Replace(const std::string& f, const std::string& t) override { return fs_.Replace(f, t); }
  Status Erase(const std::string& p) override { return fs_.Erase(p); }
  Status MakeDir(const std::string& p) override { return fs_.MakeDir(p); }
  Status SyncDir(const std::string& f) override { return fs_.SyncDir(f); }
  Status FreeSpace(const std::string& p, uint64_t& b) override { return fs_.FreeSpace(p, b); }
  Status Open(const std::string& p, OpenMode mode, Share share,
              std::unique_ptr<File>& file) override {
    // The inside check runs before the held check, so a held path inside the folder still fails
    // with EACCES. A held path elsewhere gets Windows error 32, the sharing violation the class
    // comment describes.
    if (Inside(p)) return PosixError(EACCES);
    if (held.count(p)) return WindowsError(32);
    return fs_.Open(p, mode, share, file);
  }
  // Exact paths that refuse every open. Tests fill this set directly.
  std::set<std::string> held;

 private:
  // rfind from position 0 is a prefix test. With folder_ "/inst/Dat/Scheme02", the path
  // "/inst/Dat/Scheme02/Family.adt" is inside, while "/inst/Dat/Scheme02" and
  // "/inst/Dat/Scheme020/x" are not.
  bool Inside(const std::string& p) const { return p.rfind(folder_ + "/", 0) == 0; }
  static bool Deny() { return false; }
  MemFileSystem& fs_;
  std::string folder_;
};

// A small installation of real tables: the system folder with its tables, two data folders
// (Scheme01, Scheme02) with every table a run rebuilds, and the registry naming data_path.
struct Installation {
  MemFileSystem fs;
  // Declared after fs, so fs already exists when the constructor builds the store over it, and fs
  // is destroyed after the store.
  std::unique_ptr<RegStore> registry;
  std::string data_path;

  // The expected messages in these tests name /inst paths, so they rely on this default.
  explicit Installation(const std::string& path = "/inst") : data_path(path) {
    fs.AddFile("/etc/registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n");
    registry = std::make_unique<FileRegStore>(fs, "/etc/registry.reg");
    registry->CreateKey(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\Folders");
    // The value carries its terminating NUL explicitly, as REG_SZ data is stored with it.
    registry->SetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\Folders",
                       "DataPath", REG_SZ_, path + std::string(1, '\0'));
    // ServerType=Local is the setting the "as made" case accepts. One case overwrites this file
    // with a type the engine does not offer.
    fs.AddFile(System() + "/KT-System.ini", "[Advantage]\r\nServerType=Local\r\n");
    fs.AddDir(path + "/Tmp");
    for (const char* t : {"User.adt", "Message.adt"})
      Table(System() + "/" + t, "X,CHARACTER,4,0", {});
    // 6.50 is a version a run converts without asking, as the "as made" case shows. Cases call
    // VersionTable again to replace it.
    VersionTable("6.50");
    // Two live folders and one marked deleted with Del_Status Y. --info reports this as three
    // records, one of them deleted.
    Table(System() + "/Folder.adt",
          "FOLD_NAME,CHARACTER,30,0;FOLD_PATH,CHARACTER,60,0;Del_Status,CHARACTER,1,0",
          {{"Scheme 1", "Scheme01", "N"}, {"Scheme 2", "Scheme02", "N"}, {"Gone", "Gone", "Y"}});
    for (const char* dir : {"Scheme01", "Scheme02"}) {
      const std::string folder = Dat() + "/" + dir;
      // Each folder's Carer version matches the system's 6.50. One case lowers a folder to 5.00.
      Table(folder + "/Carer.adt", "CA_VERNUM,CHARACTER,10,0", {{"6.50"}});
      // Each in the previous release's structure, as a pass finds it.
      for (const std::string& t : RebuiltTablesOnce()) {
        StructureArray previous, current;
        // Only the previous structure is used. The two rows fill just its first field.
        RebuiltStructures(t, previous, current);
        Table(folder + "/" + t, FieldDefinitionText(previous), {{"a"}, {"b"}});
      }
    }
  }
  // The system's version table in the previous release's structure, holding one version.
  void VersionTable(const char* version) {
    Table(System() + "/Version.adt", FieldDefinitionText(PreviousStructureVersion()), {{version}});
  }
  std::string Dat() const { return data_path + "/Dat"; }
  std::string System() const { return Dat() + "/System"; }

  // A table of fields ("Name,TYPE,len,dec;...") holding rows of texts.
  void Table(const std::string& path, const std::string& fields,
             const std::vector<std::vector<std::string>>& rows) {
    std::vector<engine::FieldDesc> descs;
    std::string message;
    // An ASSERT failing in this helper returns only from the helper. The calling test goes on,
    // with the failure recorded.
    ASSERT_TRUE(engine::ParseFieldDefinitions(fields, descs, message)) << message;
    Status error;
    // An existing file is erased first, so a case can replace a table the constructor made, such
    // as Carer.adt with a different structure.
    if (fs.FileExists(path)) (void)fs.Erase(path);
    fs.AddDir(path.substr(0, path.rfind('/')));
    ASSERT_TRUE(Ok(engine::Table::Create(fs, path, descs))) << path;
    std::unique_ptr<engine::Table> t;
    ASSERT_TRUE(Ok(engine::Table::Open(fs, path, true, t)));
    for (const auto& row : rows) {
      ASSERT_TRUE(t->Append());
      for (size_t i = 0; i < row.size(); ++i) {
        FieldValue v;
        v.SetText(row[i]);
        // Fields are numbered from 1, so text i goes into field i + 1. Fields beyond the row's
        // length keep whatever Append gave them.
        ASSERT_TRUE(t->FieldPut(int(i) + 1, v));
      }
    }
    // Closing writes the table out. Without it, the commands could read a table still being
    // written.
    ASSERT_TRUE(Ok(t->Close()));
  }
};

struct Output {
  // Stays -1 unless the command ran.
  int code = -1;
  std::string out, err;
};

// Rewinds first, because the command left the position at the end of what it wrote. Reads in
// 4096-byte chunks and closes f, so the caller must not use it afterwards.
std::string Drain(FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Runs one operator command with temporary files standing in for standard output and error.
// columns sets both folding widths, and 0 means no folding, as the width-0 FoldText case shows.
Output Command(int (*command)(const OperatorEnv&, bool, FILE*, FILE*), FileSystem& fs,
               RegStore* registry, bool json, size_t columns = 0) {
  OperatorEnv env;
  env.fs = &fs;
  env.registry = registry;
  env.out_columns = env.err_columns = columns;
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  Output o;
  o.code = command(env, json, out, err);
  o.out = Drain(out);
  o.err = Drain(err);
  return o;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each case builds a fresh installation, applies its change, and runs --check once as text and
// once as JSON. The exit code must be 0 exactly when a run would go ahead, and any reason must
// appear both in the JSON reasons and on standard error.
TEST(OperatorCheck, VerdictsOfInstallations) {
  static const struct Case {
    const char* what;
    std::function<void(Installation&)> change;
    bool would_run, needs_yes;
    const char* reason;  // in the reasons ("" : none)
  } cases[] = {
      {"as made", [](Installation&) {}, true, false, ""},
      {"at this release", [](Installation& i) { i.VersionTable("7.04"); }, true, true, ""},
      {"too old", [](Installation& i) { i.VersionTable("5.00"); }, false, false,
       "Version 6.00 must be installed before installing this update."},
      {"later", [](Installation& i) { i.VersionTable("7.10"); }, false, false,
       "A later version has already been installed"},
      {"version table damaged",
       [](Installation& i) { i.fs.AddFile(i.System() + "/Version.adt", "garbage"); }, false, false,
       "Unable to obtain exclusive access to the Version file. "
       "/inst/Dat/System/Version.adt: The file is not a table of this engine."},
      {"version table empty",
       [](Installation& i) {
         // A version table in the right structure but with no record.
         i.Table(i.System() + "/Version.adt", FieldDefinitionText(PreviousStructureVersion()), {});
       },
       false, false, "A record does not exist in the Version file to verify the version."},
      {"folder table damaged",
       [](Installation& i) { i.fs.AddFile(i.System() + "/Folder.adt", std::string(200, 'x')); },
       false, false,
       "Unable to obtain exclusive access to the Data Folder file. "
       "/inst/Dat/System/Folder.adt: "},
      {"server type the engine does not offer",
       [](Installation& i) {
         i.fs.AddFile(i.System() + "/KT-System.ini", "[Advantage]\r\nServerType=Internet\r\n");
       },
       false, false, "The Advantage Database server type has not been set up"},
      {"folder at a version it does not convert",
       [](Installation& i) {
         i.Table(i.Dat() + "/Scheme01/Carer.adt", "CA_VERNUM,CHARACTER,10,0", {{"5.00"}});
       },
       false, false, "Scheme 1: Invalid version data version: (5.00)"},
      {"carer table damaged",
       [](Installation& i) { i.fs.AddFile(i.Dat() + "/Scheme01/Carer.adt", "garbage"); }, false,
       false,
       "Scheme 1: Unable to obtain exclusive access to the Carer file to "
       "validate the version number. /inst/Dat/Scheme01/Carer.adt: The file is "
       "not a table of this engine."},
      {"family table garbage",
       [](Installation& i) {
         i.fs.AddFile(i.Dat() + "/Scheme01/Family.adt", "garbage that is no table at all");
       },
       false, false,
       "Scheme 1: Unable to obtain exclusive access to the file "
       "/inst/Dat/Scheme01/Family.adt: The file is not a table of this engine."},
      {"family table of another structure",
       [](Installation& i) {
         i.Table(i.Dat() + "/Scheme01/Family.adt", "Fa_Cnde,CHARACTER,5,0", {{"F0001"}});
       },
       false, false,
       "Scheme 1: Unexpected structure of the table "
       "/inst/Dat/Scheme01/Family.adt, left as it was: the field Fa_Cnde is unknown and differs "
       "in one character from Fa_Code (CHARACTER 5), which is missing"},
      {"timesheets cut short",
       [](Installation& i) {
         // Cutting the last two bytes leaves the size out of agreement with the record count in
         // the header.
         const std::string p = i.Dat() + "/Scheme02/ActualTs.adt";
         const std::string bytes = i.fs.Contents(p);
         i.fs.AddFile(p, bytes.substr(0, bytes.size() - 2));
       },
       false, false,
       "Scheme 2: Unable to obtain exclusive access to the file "
       "/inst/Dat/Scheme02/ActualTs.adt: The table file is damaged: its size "
       "does not agree with its record count."},
      {"memo file missing",
       [](Installation& i) {
         // Child.adt is remade with a memo field, and its .adm file is then erased, so the table
         // exists without its memo file.
         i.Table(i.Dat() + "/Scheme02/Child.adt", "X,CHARACTER,4,0;Note,MEMO,10,0", {{"a"}});
         ASSERT_TRUE(Ok(i.fs.Erase(i.Dat() + "/Scheme02/Child.adm")));
       },
       false, false, "The memo file of the table is missing."},
      {"child table missing",
       [](Installation& i) { ASSERT_TRUE(Ok(i.fs.Erase(i.Dat() + "/Scheme02/Child.adt"))); }, false,
       false, "/inst/Dat/Scheme02/Child.adt: The table file does not exist."},
      {"family table a folder",
       [](Installation& i) {
         // A folder stands where the family table should be, which the check must report as a
         // folder rather than a table error.
         ASSERT_TRUE(Ok(i.fs.Erase(i.Dat() + "/Scheme01/Family.adt")));
         i.fs.AddDir(i.Dat() + "/Scheme01/Family.adt");
       },
       false, false,
       "Scheme 1: Unable to read the data folder: /inst/Dat/Scheme01/Family.adt is a "
       "folder, not a file."},
      {"no family table: no data folder",
       [](Installation& i) { ASSERT_TRUE(Ok(i.fs.Erase(i.Dat() + "/Scheme01/Family.adt"))); }, true,
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Installation inst;
    c.change(inst);
    const Output text = Command(RunCheck, inst.fs, inst.registry.get(), false);
    const Output json = Command(RunCheck, inst.fs, inst.registry.get(), true);
    EXPECT_EQ(c.would_run ? 0 : 1, text.code) << text.out;
    EXPECT_EQ(text.code, json.code);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(c.would_run, j["would_run"].get<bool>()) << json.out;
    EXPECT_EQ(c.needs_yes, j["needs_yes"].get<bool>());
    std::string reasons;
    for (const auto& r : j["reasons"]) reasons += r.get<std::string>() + "\n";
    // *c.reason tests for a non-empty expected reason.
    if (*c.reason) {
      EXPECT_TRUE(Has(reasons, c.reason)) << reasons;
      EXPECT_TRUE(Has(text.err, c.reason)) << text.err;
      // The prefix must start standard error at position 0, so it begins the first line.
      EXPECT_EQ(0u, text.err.find("TovinUpd --check: ")) << text.err;
    } else {
      EXPECT_EQ("", reasons);
      EXPECT_EQ("", text.err);
    }
    // Refusing cases share only the prefix "A run would", so for them this checks just that some
    // verdict line is printed.
    EXPECT_TRUE(Has(text.out, c.needs_yes ? "A run would go ahead once its question is answered Yes"
                              : c.would_run ? "A run would go ahead.\n"
                                            : "A run would"))
        << text.out;
  }
}

// A data path the programs cannot use is said to be what it is, by the run's checks, --check
// and --info alike: relative (though it names a folder from here), a file, longer than a
// path can be.
TEST(OperatorCheck, AnUnusableDataPathIsSaidToBeWhatItIs) {
  // The expected text for the 300-character name depends on the system. On Windows, 301 characters
  // including the slash exceed the 259-character path limit. On POSIX, the single name exceeds the
  // 255-character name limit.
  const bool windows = SystemPathStyle() == PathStyle::kWindows;
  const struct {
    const char* label;
    std::string path;
    std::string says;
  } cases[] = {
      {"relative", "inst", "is relative: the data path must be absolute, for example "},
      {"a file", "/etc/registry.reg", "\n\nis a file, not a folder."},
      {"5,000 characters", "/" + std::string(5000, 'x'),
       "...\n\nis longer than the 2047 characters the registry gives a path."},
      {"a name of 300 characters", "/" + std::string(300, 'x'),
       windows ? "...\n\nis 301 characters long: a path on this system has at most 259."
               : "...\n\nholds a folder name of 300 characters: a name has at most 255."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Installation inst;
    // The DataPath value is replaced after construction, so the tables under /inst exist while the
    // registry names an unusable path.
    inst.registry->SetValue(HKEY_LOCAL_MACHINE_, "SOFTWARE\\Kelvora Software\\Tovin\\Folders",
                            "DataPath", REG_SZ_, c.path + std::string(1, '\0'));
    const Output check = Command(RunCheck, inst.fs, inst.registry.get(), false);
    EXPECT_EQ(1, check.code) << check.out;
    EXPECT_TRUE(Has(check.out, "  FAILED  installation folders, system tables, server type:\n"))
        << check.out;
    EXPECT_TRUE(Has(check.err, "TovinUpd --check: The Kelvora Tovin path:\n\n")) << check.err;
    EXPECT_TRUE(Has(check.err, c.says)) << check.err;
    const Output info = Command(RunInfo, inst.fs, inst.registry.get(), false);
    EXPECT_EQ(1, info.code) << info.out;
    EXPECT_TRUE(Has(info.err, c.says)) << info.err;
    // --info puts the reason on standard error, exits 1 and prints nothing on standard output.
    EXPECT_EQ("", info.out);
  }
}

// A record count its file does not hold is a damaged table wherever it is met: named so by
// --check and --info (never taken for a full disk, never called healthy), in the words of
// the run's own refusal.
TEST(OperatorCheck, ADamagedRecordCountIsADamagedTableEverywhere) {
  const std::string damaged =
      ": The table file is damaged: its size does not agree with its record count.";
  static const struct {
    const char* label;
    const char* table;  // below the data path
    uint32_t count;
    const char* check;  // what --check says, before the damage
    const char* info;   // what --info says, before the damage
    // --info exits 1 only when a system table is damaged. A damaged table in a data folder is
    // reported under that folder with exit code 0.
    int info_code;
  } cases[] = {
      {"timesheets, 2^31 - 1", "Dat/Scheme02/ActualTs.adt", 2147483647u,
       "Scheme 2: Unable to obtain exclusive access to the file /inst/Dat/Scheme02/ActualTs.adt",
       "  a run fails it: Unable to obtain exclusive access to the file "
       "/inst/Dat/Scheme02/ActualTs.adt",
       0},
      {"timesheets, 2^32 - 1", "Dat/Scheme02/ActualTs.adt", 4294967295u,
       "Scheme 2: Unable to obtain exclusive access to the file /inst/Dat/Scheme02/ActualTs.adt",
       "  a run fails it: Unable to obtain exclusive access to the file "
       "/inst/Dat/Scheme02/ActualTs.adt",
       0},
      {"folder table", "Dat/System/Folder.adt", 5,
       "Unable to obtain exclusive access to the Data Folder file. /inst/Dat/System/Folder.adt",
       "Folder table:   cannot be read (/inst/Dat/System/Folder.adt)", 1},
      {"version table", "Dat/System/Version.adt", 5,
       "Unable to obtain exclusive access to the Version file. /inst/Dat/System/Version.adt",
       "System version: (cannot be read: /inst/Dat/System/Version.adt", 1},
      {"carer table", "Dat/Scheme01/Carer.adt", 7,
       "Scheme 1: Unable to obtain exclusive access to the Carer file to validate the version "
       "number. /inst/Dat/Scheme01/Carer.adt",
       "  a run fails it: Unable to obtain exclusive access to the Carer file to validate the "
       "version number. /inst/Dat/Scheme01/Carer.adt",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Installation inst;
    // Each path is built below /inst, the default data path.
    ASSERT_TRUE(testing_damage::SetRecordCount(inst.fs, "/inst/" + std::string(c.table), c.count));
    const Output check = Command(RunCheck, inst.fs, inst.registry.get(), false);
    EXPECT_EQ(1, check.code);
    EXPECT_TRUE(Has(check.err, std::string(c.check) + damaged)) << check.err;
    EXPECT_FALSE(Has(check.err, "Insufficient disk space")) << check.err;
    const Output info = Command(RunInfo, inst.fs, inst.registry.get(), false);
    EXPECT_EQ(c.info_code, info.code) << info.out;
    EXPECT_TRUE(Has(info.out, std::string(c.info) + damaged)) << info.out;
    // The false count must never be printed as the table's record count.
    EXPECT_FALSE(Has(info.out, "ActualTs=" + std::to_string(c.count))) << info.out;
    if (std::string(c.table).find("Folder") != std::string::npos) {
      // When the folder table is unreadable, --info must not claim any folders to update.
      EXPECT_FALSE(Has(info.out, "to update")) << info.out;
    }
    const auto j = nlohmann::json::parse(Command(RunInfo, inst.fs, inst.registry.get(), true).out);
    if (std::string(c.table).find("ActualTs") != std::string::npos) {
      // folders[1] is Scheme02. Its record count for the damaged table is null, and the damage
      // text moves into the conversion problem.
      EXPECT_TRUE(j["folders"][1]["records"]["ActualTs.adt"].is_null());
      EXPECT_TRUE(Has(j["folders"][1]["conversion"]["ActualTs.adt"]["problem"], damaged));
    }
  }
}

// What the files below folder take.
uint64_t UsedBytes(MemFileSystem& fs, const std::string& folder) {
  uint64_t used = 0;
  ListOptions options;
  // Directories, hidden files and system files are all listed, so nothing is left out of the
  // total.
  options.include_dirs = options.include_hidden = options.include_system = true;
  for (const DirEntry& e : fs.List(folder, "*", options)) {
    const std::string path = folder == "/" ? "/" + e.name : folder + "/" + e.name;
    uint64_t size = 0;
    // A directory adds its own total. A file whose size cannot be read adds nothing.
    if (fs.DirExists(path)) used += UsedBytes(fs, path);
    else if (fs.FileSize(path, size)) used += size;
  }
  return used;
}

// --check counts in what a run writes before it measures a folder (its log, the version
// table, the folders before it): with exactly the space --check asks for free, a run updates
// every folder; with a byte less, --check says a run would not.
TEST(OperatorCheck, CheckAndTheRunAgreeOnDiskSpace) {
  Installation inst;
  // Every folder must ask for at least 100000 bytes beyond what is written before it. The second
  // folder's earlier writes include the first folder's, so they are at least as large. Returns the
  // largest requirement.
  auto required = [&] {
    const auto j = nlohmann::json::parse(Command(RunCheck, inst.fs, inst.registry.get(), true).out);
    uint64_t most = 0;
    for (const auto& f : j["folders"]) {
      const uint64_t r = f["disk_space"]["required"].get<uint64_t>();
      EXPECT_GE(r, f["disk_space"]["written_before"].get<uint64_t>() + 100000);
      most = std::max(most, r);
    }
    EXPECT_GE(j["folders"][1]["disk_space"]["written_before"].get<uint64_t>(),
              j["folders"][0]["disk_space"]["written_before"].get<uint64_t>());
    return most;
  };
  const uint64_t most = required();
  // Exactly that many free bytes gives exit 0, and one byte less gives 1.
  inst.fs.SetFreeSpace(most - 1);
  EXPECT_EQ(1, Command(RunCheck, inst.fs, inst.registry.get(), false).code);
  inst.fs.SetFreeSpace(most);
  EXPECT_EQ(0, Command(RunCheck, inst.fs, inst.registry.get(), false).code);

  // The run on the same installation, the free space shrinking as it writes.
  Installation run;
  // Capacity is what the fresh installation already uses plus the largest requirement, so free
  // space starts at exactly that requirement and shrinks as the run writes.
  run.fs.SetCapacity(UsedBytes(run.fs, "/") + most);
  ScriptedView view;
  // The scripted view answers the run's question with Update.
  view.actions = {ScriptedView::Action::kUpdate};
  UpdateEnv env;
  env.fs = &run.fs;
  env.registry = run.registry.get();
  CM_App app(view, env);
  EXPECT_EQ(0, app.Start());
  ASSERT_EQ(1u, view.result_lists.size());
  // row[1] must be "Yes" for every folder in the result list. row[2] goes into the failure
  // message.
  for (const auto& row : view.result_lists[0].rows) EXPECT_EQ("Yes", row[1]) << row[2];
}

// A FOLD_PATH that leads out of the data path is a failed folder, said so by --check and
// --info, which look into nothing there.
TEST(OperatorCheck, AFolderOutsideTheDataPathFails) {
  // Both slash and backslash separators must be caught as leading out of the data path.
  for (const char* fold_path : {"../../outside", "..\\..\\outside"}) {
    SCOPED_TRACE(fold_path);
    Installation inst;
    inst.Table(inst.System() + "/Folder.adt",
               "FOLD_NAME,CHARACTER,30,0;FOLD_PATH,CHARACTER,60,0;Del_Status,CHARACTER,1,0",
               {{"Scheme 1", "Scheme01", "N"}, {"Away", fold_path, "N"}});
    // The denied folder is spelled exactly as the data path joined with FOLD_PATH, without
    // normalising.
    DenyingFs fs(inst.fs, "/inst/Dat/" + std::string(fold_path));  // nothing there is read
    const std::string says = "The data folder /inst/Dat/" + std::string(fold_path) +
                             " (FOLD_PATH \"" + fold_path +
                             "\" in Folder.adt) lies outside the data path /inst: it is not "
                             "updated, and nothing there is touched.";
    const Output check = Command(RunCheck, fs, inst.registry.get(), false);
    EXPECT_EQ(1, check.code);
    EXPECT_TRUE(Has(check.err, "TovinUpd --check: Away: " + says)) << check.err;
    EXPECT_TRUE(Has(check.out, "  FAILED  outside the data path\n")) << check.out;
    const auto cj = nlohmann::json::parse(Command(RunCheck, fs, inst.registry.get(), true).out);
    // folders[1] is the Away record, flagged as outside.
    EXPECT_TRUE(cj["folders"][1]["outside"].get<bool>());
    const Output info = Command(RunInfo, fs, inst.registry.get(), false);
    EXPECT_TRUE(Has(info.out,
                    "Folders:        1 data folder to update (of 2 records: 1 outside "
                    "the data path)\n"))
        << info.out;
    EXPECT_TRUE(Has(info.out, ", outside the data path: a run fails it\n  " + says)) << info.out;
  }
}

// A version record without its version field names the table and the field, in the run,
// --check and --info alike, where reading it as empty would give version 0.00.
TEST(OperatorCheck, AVersionTableWithoutItsFieldNamesIt) {
  Installation inst;
  inst.Table(inst.Dat() + "/Scheme01/Carer.adt", "CA_CODE,CHARACTER,5,0", {{"C1"}});
  const std::string says =
      "Scheme 1: The Carer file /inst/Dat/Scheme01/Carer.adt has no field CA_VERNUM: its "
      "version cannot be read.";
  const Output check = Command(RunCheck, inst.fs, inst.registry.get(), false);
  EXPECT_TRUE(Has(check.err, says)) << check.err;
  EXPECT_FALSE(Has(check.err, "(0.00)")) << check.err;
  EXPECT_TRUE(Has(Command(RunInfo, inst.fs, inst.registry.get(), false).out,
                  "  a run fails it: The Carer file /inst/Dat/Scheme01/Carer.adt has no field "
                  "CA_VERNUM"));

  inst.Table(inst.System() + "/Version.adt", "Ve_AlLabel,CHARACTER,6,0", {{"Alert"}});
  EXPECT_TRUE(Has(Command(RunCheck, inst.fs, inst.registry.get(), false).err,
                  "The Version file /inst/Dat/System/Version.adt has no field Ve_VerNum: its "
                  "version cannot be read."));
}

// A folder the program cannot read is a failed folder with the system's reason, never "not
// a data folder"; one that can be read and holds no family table is skipped.
TEST(OperatorInfo, FolderThatCannotBeReadIsNoDataFolderOmitted) {
  Installation inst;
  // Scheme02 can be seen but nothing in it can be read.
  DenyingFs fs(inst.fs, inst.Dat() + "/Scheme02");
  const Output check = Command(RunCheck, fs, inst.registry.get(), true);
  EXPECT_EQ(1, check.code);
  const auto cj = nlohmann::json::parse(check.out);
  // Only the two live folders appear. The deleted record is left out.
  ASSERT_EQ(2u, cj["folders"].size()) << check.out;
  EXPECT_TRUE(cj["folders"][1]["unreadable"].get<bool>());
  // Scheme 1 is healthy, so the unreadable folder gives the only reason.
  EXPECT_EQ(
      "Scheme 2: Unable to read the data folder: /inst/Dat/Scheme02/Family.adt: Access is "
      "denied.",
      cj["reasons"][0]);

  const Output info = Command(RunInfo, fs, inst.registry.get(), false);
  // --info reports the unreadable folder but still exits 0, while --check exits 1.
  EXPECT_EQ(0, info.code);
  EXPECT_TRUE(Has(info.out,
                  "Folders:        1 data folder to update (of 3 records: 1 deleted, "
                  "1 that cannot be read)\n"))
      << info.out;
  EXPECT_TRUE(Has(info.out,
                  "Scheme 2  /inst/Dat/Scheme02\n  version (none), cannot be read: a "
                  "run fails it\n  Unable to read the data folder: "
                  "/inst/Dat/Scheme02/Family.adt: Access is denied.\n"))
      << info.out;
  const auto ij = nlohmann::json::parse(Command(RunInfo, fs, inst.registry.get(), true).out);
  EXPECT_FALSE(ij["folders"][1]["data_folder"].get<bool>());
  EXPECT_EQ("Unable to read the data folder: /inst/Dat/Scheme02/Family.adt: Access is denied.",
            ij["folders"][1]["unreadable"]);
  EXPECT_TRUE(ij["folders"][0]["unreadable"].is_null());

  // Readable and without a family table: no data folder, a run skips it.
  ASSERT_TRUE(Ok(inst.fs.Erase(inst.Dat() + "/Scheme01/Family.adt")));
  const std::string skipped = Command(RunInfo, inst.fs, inst.registry.get(), false).out;
  EXPECT_TRUE(Has(skipped, "(of 3 records: 1 deleted, 1 without Family.adt)")) << skipped;
  EXPECT_TRUE(Has(skipped, ", not a data folder (no Family.adt): a run skips it")) << skipped;
}

// A system table held by the running update (on Windows even a look is refused) is said to
// be in use, naming it; one that is damaged is said so, its path once.
TEST(OperatorInfo, SystemTablesThatCannotBeReadSayWhy) {
  Installation inst;
  // "/none" matches no path, so only the held set refuses anything.
  DenyingFs held(inst.fs, "/none");
  held.held = {inst.System() + "/Version.adt", inst.System() + "/Folder.adt"};
  const std::string in_use = Command(RunInfo, held, inst.registry.get(), false).out;
  EXPECT_TRUE(Has(in_use,
                  "System version: (cannot be read: /inst/Dat/System/Version.adt: it is in "
                  "use by the running update or another program)\n"))
      << in_use;
  EXPECT_TRUE(Has(in_use,
                  "Folder table:   cannot be read (/inst/Dat/System/Folder.adt): it is in "
                  "use by the running update or another program\n"))
      << in_use;

  // This run uses inst.fs without the wrapper, so nothing is held, and the table is simply not a
  // table.
  inst.fs.AddFile(inst.System() + "/Folder.adt", "not a table");
  const std::string damaged = Command(RunInfo, inst.fs, inst.registry.get(), false).out;
  EXPECT_TRUE(Has(damaged,
                  "Folder table:   cannot be read (/inst/Dat/System/Folder.adt): The "
                  "file is not a table of this engine.\n"))
      << damaged;
}

// Width 0 leaves text as it is. In the second case, "Data path: aaa bbb ccc" is 22 characters and
// adding " ddd" would make 26, beyond 24, so the line breaks there and continues under the first
// word after the label. A word longer than the width gets a line of its own, and blank lines are
// kept.
TEST(OperatorText, FoldedOnlyForATerminalAndNeverInsideAPath) {
  const std::string path = "/srv/Kelvora Tovin/a rather long folder name/Dat/Scheme01";
  const std::string line = "Folder Scheme 1  " + path + "\n";
  static const struct {
    size_t width;
    const char* text;
    const char* want;
  } cases[] = {
      {0, "Data path:      /a/b c d e f g h i j\n", "Data path:      /a/b c d e f g h i j\n"},
      {24, "Data path: aaa bbb ccc ddd eee\n", "Data path: aaa bbb ccc\n           ddd eee\n"},
      {20, "  reason: /a-very-long-path/without-any-blank x\n",
       "  reason:\n    /a-very-long-path/without-any-blank\n    x\n"},
      {20, "word\n\nnext words here and more\n", "word\n\nnext words here and\n  more\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.want, FoldText(c.text, c.width));
  }
  // A path with blanks is kept whole, on a line of its own when it does not fit.
  EXPECT_EQ("Folder Scheme 1\n  " + path + "\n", FoldText(line, 40, {path}));
  EXPECT_EQ(line, FoldText(line, 200, {path}));
}

// --result-json goes through the file system's atomic write: no fixed temporary name that
// another file could hold, and the folder synced so the result survives a power cut.
TEST(OperatorResult, WrittenWholeAndDurably) {
  MemFileSystem fs;
  fs.AddDir("/out");
  // A file already sitting at the obvious temporary name must survive untouched, which shows the
  // writer does not use that fixed name.
  fs.AddFile("/out/r.json.tmp", "someone else's file");
  std::vector<StatusRow> rows = {
      {"Scheme 1", "/inst/Dat/Scheme01", "V", "Data successfully updated.", "01 second"}};
  std::string error;
  ASSERT_TRUE(WriteResultJson(fs, "/out/r.json", rows, 0, "", error)) << error;
  EXPECT_EQ("someone else's file", fs.Contents("/out/r.json.tmp"));
  // Dropping unsynced data stands for a power cut. The result must still be there, so it was
  // synced, folder included.
  fs.DropUnsyncedData();
  ASSERT_TRUE(fs.FileExists("/out/r.json"));
  const auto j = nlohmann::json::parse(fs.Contents("/out/r.json"));
  EXPECT_EQ(0, j["exit_code"].get<int>());
  EXPECT_EQ("Scheme 1", j["folders"][0]["name"]);
  // The two entries are the result and the foreign file. No temporary of the writer's own is left
  // behind.
  EXPECT_EQ(2u, fs.List("/out", "*", ListOptions()).size());  // no temporary left

  // A write that fails leaves the old result and no temporary.
  fs.FailNth(FsOp::kWrite, 1);
  EXPECT_FALSE(WriteResultJson(fs, "/out/r.json", {}, 1, "stopped", error));
  EXPECT_EQ(0, nlohmann::json::parse(fs.Contents("/out/r.json"))["exit_code"].get<int>());
  EXPECT_EQ(2u, fs.List("/out", "*", ListOptions()).size());
}

}  // namespace
}  // namespace tovin
