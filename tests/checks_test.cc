// The installation checks that do not need a whole run: server type, access file, disk
// space, and the access file held by a second process.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/table.h"
#include "engine/table_peek.h"
#include "install_fixture.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "shared/registry.h"
#include "status_assert.h"
#include "table_damage.h"
#include "temp_dir.h"
#include "update/checks/checks.h"
#include "update/checks/server_type.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/tables/rebuild.h"
#include "update/ui/scripted_view.h"
#include "update/window/app.h"

namespace tovin {
namespace {

using testing_fixture::Installation;

struct Window {
  explicit Window(FileSystem* fs = nullptr) {
    env = inst.Env();
    if (fs) env.fs = fs;
  }
  Installation inst;
  ScriptedView view;
  UpdateEnv env;
  std::unique_ptr<CM_App> app;
  std::unique_ptr<UpdateDialog> dialog;
  UpdateDialog& Open() {
    app = std::make_unique<CM_App>(view, env);
    dialog = std::make_unique<UpdateDialog>(*app, view, env);
    dialog->Setup();
    return *dialog;
  }
};

TEST(Checks, ServerTypeFromTheSystemIni) {
  static const struct {
    const char* ini;  // nullptr: no file
    const char* code;
    const char* name;
    const char* default_reason;  // why the code is the default ("" : read from the key)
  } cases[] = {
      {nullptr, "L", "Local Database Server", "no file /inst/Dat/System/KT-System.ini"},
      {"[Advantage]\n", "L", "Local Database Server",
       "no ServerType in section [Advantage] of /inst/Dat/System/KT-System.ini"},
      {"[Other]\nServerType=Remote\n", "L", "Local Database Server",
       "no ServerType in section [Advantage] of /inst/Dat/System/KT-System.ini"},
      {"[advantage]\r\n servertype =  remote \r\n", "R", "Remote Database Server", ""},
      {"[Advantage]\nServerType=Internet\n", "I", "Internet Database Server", ""},
      {"[Advantage]\nServerType=\n", "U", "Not Specified", ""},
      {"[Advantage]\nServerType=Lokal\n", "U", "Not Specified", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini ? c.ini : "(none)");
    Window w;
    (void)w.inst.fs.Erase(w.inst.System() + "/KT-System.ini");
    if (c.ini) w.inst.fs.AddFile(w.inst.System() + "/KT-System.ini", c.ini);
    UpdateDialog& d = w.Open();
    EXPECT_EQ(c.code, d.ServerTypeCode());
    EXPECT_EQ(c.name, d.ServerTypeName());
    EXPECT_EQ(c.default_reason,
              ServerTypeDefaultReason(w.inst.fs, w.inst.System() + "/KT-System.ini"));
    std::string message;
    bool known = std::string(c.code) != "U";
    EXPECT_EQ(known, d.SetServerType(message));
    EXPECT_EQ(known ? "" : "The Advantage Database Server type has not been specified.", message);
  }
}

// Only the exclusive hold of a running update counts as a running update; the probe leaves
// the file as it was.
TEST(Checks, AccessFileHeldByUpdate) {
  static const struct {
    bool exists;
    Share held;  // kAny: not held
    bool running;
  } cases[] = {
      {false, Share::kAny, false},
      {true, Share::kAny, false},
      {true, Share::kShared, false},
      {true, Share::kExclusive, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.held) * 2 + c.exists);
    Installation inst;
    const std::string access = inst.System() + "/Access.Dat";
    if (c.exists) inst.fs.AddFile(access, "x");
    std::unique_ptr<File> held;
    if (c.held != Share::kAny) {
      ASSERT_TRUE(Ok(inst.fs.Open(access, OpenMode::kRead, c.held, held)));
    }
    UpdateInstallation ui;
    ui.data_path = inst.data_path;
    EXPECT_EQ(c.running, AccessFileHeldByUpdate(inst.fs, ui));
    EXPECT_EQ(c.exists, inst.fs.FileExists(access));
    held.reset();
    // Released: the probe kept no lock behind.
    if (c.exists) {
      EXPECT_TRUE(Ok(inst.fs.Open(access, OpenMode::kRead, Share::kExclusive, held)));
    }
  }
}

TEST(Checks, AccessFileIsCreatedHeldAndReleased) {
  Window w;
  UpdateDialog& d = w.Open();
  const std::string access = w.inst.System() + "/Access.Dat";
  w.inst.fs.AddFile(w.inst.data_path + "/Tmp/a.tmp", "x");
  w.inst.fs.AddDir(w.inst.data_path + "/Tmp/sub");
  std::string message;
  ASSERT_TRUE(d.SystemAccessLock(message)) << message;
  EXPECT_EQ("This file is used to control access to the Kelvora Tovin System.\r\n",
            w.inst.fs.Contents(access));
  EXPECT_FALSE(w.inst.fs.FileExists(w.inst.data_path + "/Tmp/a.tmp"));  // emptied on creation
  std::unique_ptr<File> other;
  EXPECT_FALSE(w.inst.fs.Open(access, OpenMode::kRead, Share::kShared, other).ok());
  EXPECT_TRUE(d.SystemAccessClose());
  EXPECT_TRUE(w.inst.fs.DirExists(w.inst.data_path + "/Tmp/sub"));  // subfolders stay
  EXPECT_TRUE(Ok(w.inst.fs.Open(access, OpenMode::kRead, Share::kExclusive, other)));
  EXPECT_TRUE(d.SystemAccessClose());  // nothing held: true
}

TEST(Checks, MissingTmpIsCreatedOnlyByARun) {
  Installation i;
  for (const char* root : {"/b", "/c"})
    for (const char* t : {"User.adt", "Folder.adt", "Message.adt", "Version.adt"})
      i.fs.AddFile(std::string(root) + "/Dat/System/" + t, "table");
  UpdateInstallation inst;
  inst.server_type = "L";
  inst.data_path = "/b";
  std::string m;
  // A look (--check) passes without creating anything; a run creates the folder.
  EXPECT_TRUE(ValidFolders(i.fs, inst, /*create_tmp=*/false, m)) << m;
  EXPECT_FALSE(i.fs.DirExists("/b/Tmp"));
  EXPECT_TRUE(ValidFolders(i.fs, inst, /*create_tmp=*/true, m)) << m;
  EXPECT_TRUE(i.fs.DirExists("/b/Tmp"));
  i.fs.FailNth(FsOp::kMakeDir, 1);
  inst.data_path = "/c";
  EXPECT_FALSE(ValidFolders(i.fs, inst, true, m));
  const std::string want =
      "Unable to create the Kelvora Tovin temporary folder:\n\n/c/Tmp\n\n(DOS Error: ";
  EXPECT_EQ(want, m.substr(0, want.size()));
  EXPECT_EQ(')', m.back());
}

#ifndef _WIN32  // the other process is a fork of this one
// A second program holding "Access.Dat": a child process of this test takes it and waits.
TEST(Checks, AccessFileHeldByAnotherProcess) {
  char dir_template[] = "/tmp/tovin-access-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir_template));
  const std::string root = dir_template;
  FileSystem& fs = *FileSystem::Default();
  for (const char* sub : {"", "/Dat", "/Dat/System", "/Tmp"}) (void)fs.MakeDir(root + sub);
  const std::string access = root + "/Dat/System/Access.Dat";
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(access, "held\r\n")));

  int ready[2], release[2];
  ASSERT_EQ(0, pipe(ready));
  ASSERT_EQ(0, pipe(release));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<File> held;
    bool ok = FileSystem::Default()->Open(access, OpenMode::kRead, Share::kExclusive, held).ok();
    char c = ok ? '1' : '0';
    if (write(ready[1], &c, 1) != 1) _exit(2);
    if (read(release[0], &c, 1) < 0) _exit(3);
    _exit(ok ? 0 : 1);
  }
  char c = 0;
  ASSERT_EQ(1, read(ready[0], &c, 1));
  ASSERT_EQ('1', c);

  Window w(&fs);
  w.inst.SetDataPath(root);
  UpdateDialog& d = w.Open();
  std::string message;
  EXPECT_FALSE(d.SystemAccessLock(message));
  const std::string want =
      "The update program cannot gain exclusive access to the Kelvora Tovin System. \n\n(DOS "
      "Error: ";
  EXPECT_EQ(want, message.substr(0, want.size()));
  EXPECT_GT(message.size(), want.size() + 5);  // the system's reason follows
  EXPECT_EQ(')', message.back());

  ASSERT_EQ(1, write(release[1], "x", 1));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(d.SystemAccessLock(message)) << message;  // free once the other is gone
  d.SystemAccessClose();
  for (const char* f : {"/Dat/System/Access.Dat", "/Dat/System", "/Dat", "/Tmp", ""}) {
    (void)fs.Erase(root + f);
    rmdir((root + f).c_str());
  }
}
#endif

// The probes of "--check" and "--info" beside runs that take and release the access file
// over and over, on the real file system: no run is ever refused for a probe.
TEST(Checks, AccessProbesNeverMakeAStartingRunFail) {
  const std::string root = MakeTempDir("tovin-probe-");
  ASSERT_FALSE(root.empty());
  FileSystem& fs = *FileSystem::Default();
  for (const char* sub : {"", "/Dat", "/Dat/System", "/Tmp"}) (void)fs.MakeDir(root + sub);
  Window w(&fs);
  w.inst.SetDataPath(root);
  UpdateDialog& d = w.Open();
  UpdateInstallation inst;
  inst.data_path = root;

  std::atomic<bool> stop{false};
  std::atomic<int> probes{0}, seen_running{0};
  std::thread prober([&] {
    std::string message;
    while (!stop) {
      AccessFileFree(fs, inst, message);
      seen_running += AccessFileHeldByUpdate(fs, inst);
      ++probes;
    }
  });
  int refused = 0;
  std::string first_refusal;
  for (int run = 0; run < 300; ++run) {
    std::string message;
    if (!d.SystemAccessLock(message)) {
      if (!refused++) first_refusal = message;
      continue;
    }
    std::this_thread::yield();  // a probe meets the held file now and then
    d.SystemAccessClose();
  }
  stop = true;
  prober.join();
  EXPECT_EQ(0, refused) << first_refusal;
  EXPECT_GT(probes, 300);
  EXPECT_EQ((std::vector<std::string>{"Access.Dat"}), [&] {
    std::vector<std::string> names;
    for (const DirEntry& e : fs.List(root + "/Dat/System", "*", ListOptions()))
      names.push_back(e.name);
    return names;
  }());
  RemoveTree(root);
}

// A run that meets another opener's brief hold waits for it; a hold that lasts refuses it
// with the system's reason.
TEST(Checks, TheRunWaitsOutABriefHoldOfTheAccessFile) {
  for (int hold_ms : {50, 1500}) {
    SCOPED_TRACE(hold_ms);
    Window w;
    UpdateDialog& d = w.Open();
    const std::string access = w.inst.System() + "/Access.Dat";
    w.inst.fs.AddFile(access, AccessFileLine());
    std::unique_ptr<File> probe;
    ASSERT_TRUE(Ok(w.inst.fs.Open(access, OpenMode::kRead, Share::kShared, probe)));
    std::thread releaser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
      probe.reset();
    });
    std::string message;
    const bool taken = d.SystemAccessLock(message);
    if (hold_ms < 1000) {
      EXPECT_TRUE(taken) << message;
    } else {
      EXPECT_FALSE(taken);
      EXPECT_EQ(AccessRefusal("The process cannot access the file because it is being used by "
                              "another process."),
                message);
    }
    releaser.join();
    d.SystemAccessClose();
  }
}

// "Access.Dat" is there whole or not at all: a full disk at its creation leaves nothing, and
// a file an earlier release left short is written whole again, held by the run.
TEST(Checks, TheAccessFileIsWrittenWholeOrNotAtAll) {
  const std::string line = "This file is used to control access to the Kelvora Tovin System.\r\n";
  enum After { kNone, kWhole, kAsBefore };
  static const struct {
    const char* label;
    const char* before;  // nullptr: no file
    bool disk_full;
    bool taken;
    After after;
    bool leftover;  // a temporary of a run killed while writing the file lies beside it
  } cases[] = {
      {"created", nullptr, false, true, kWhole, false},
      {"created beside a killed run's temporary", nullptr, false, true, kWhole, true},
      {"full disk at creation", nullptr, true, false, kNone, false},
      {"left empty", "", false, true, kWhole, false},
      {"left short", "This file", false, true, kWhole, false},
      {"left empty, disk still full", "", true, true, kAsBefore, false},  // a later run writes it
      {"whole", "This file is used to control access to the Kelvora Tovin System.\r\n", false, true,
       kWhole, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Window w;
    UpdateDialog& d = w.Open();
    const std::string access = w.inst.System() + "/Access.Dat";
    if (c.before) w.inst.fs.AddFile(access, c.before);
    if (c.leftover) w.inst.fs.AddFile(access + ".123-0.tmp", "This fi");
    if (c.disk_full) w.inst.fs.SetCapacity(0);
    std::string message;
    EXPECT_EQ(c.taken, d.SystemAccessLock(message)) << message;
    if (!c.taken) {
      EXPECT_EQ(AccessRefusal("There is not enough space on the disk."), message);
    }
    if (c.after == kNone) {
      EXPECT_FALSE(w.inst.fs.Exists(access));
    } else {
      EXPECT_EQ(c.after == kAsBefore ? std::string(c.before) : line, w.inst.fs.Contents(access));
    }
    // Held by the run, and nothing left beside it.
    std::unique_ptr<File> other;
    if (c.after != kNone) {
      EXPECT_FALSE(w.inst.fs.Open(access, OpenMode::kRead, Share::kShared, other).ok());
    }
    std::vector<std::string> left;
    for (const DirEntry& e : w.inst.fs.List(w.inst.System(), "Access.Dat*", ListOptions()))
      left.push_back(e.name);
    EXPECT_EQ(
        c.after != kNone ? std::vector<std::string>{"Access.Dat"} : std::vector<std::string>{},
        left);
    d.SystemAccessClose();
    // Room again: the next run makes it whole.
    w.inst.fs.SetCapacity(UINT64_MAX);
    ASSERT_TRUE(d.SystemAccessLock(message)) << message;
    EXPECT_EQ(line, w.inst.fs.Contents(access));
    d.SystemAccessClose();
  }
}

#ifdef _WIN32
// On Windows a data path from the root of the current drive ("\\Tovin") and one written with
// "/" after its drive ("C:/Tovin") name one folder, for every check and the connection alike.
TEST(Checks, WindowsDataPathsNameOneFolderForTheChecksAndTheConnection) {
  const std::string dir = MakeTempDir("tovin_checks_");
  ASSERT_FALSE(dir.empty());
  FileSystem& fs = *FileSystem::Default();
  for (const char* sub : {"\\Dat", "\\Dat\\System", "\\Tmp"})
    ASSERT_TRUE(Ok(fs.MakeDir(dir + sub)));
  for (const char* table : {"User.adt", "Folder.adt", "Message.adt", "Version.adt"})
    ASSERT_TRUE(Ok(fs.WriteFileAtomic(dir + "\\Dat\\System\\" + table, "t")));
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(dir + "\\Dat\\System\\KT-System.ini",
                                    "[Advantage]\r\nServerType=Local\r\n")));
  char here[MAX_PATH + 1];
  ASSERT_NE(0u, ::GetCurrentDirectoryA(sizeof here, here));
  ASSERT_TRUE(::SetCurrentDirectoryA(dir.substr(0, 3).c_str()));  // its drive is the current one
  std::string forward = dir;
  std::replace(forward.begin(), forward.end(), '\\', '/');
  for (const std::string& path : {dir.substr(2), forward}) {
    SCOPED_TRACE(path);
    FileRegStore registry(fs, dir + "\\registry.reg");
    const std::string key = "SOFTWARE\\Kelvora Software\\Tovin\\Folders";
    registry.CreateKey(HKEY_LOCAL_MACHINE_, key);
    registry.SetValue(HKEY_LOCAL_MACHINE_, key, "DataPath", REG_SZ_, path + std::string(1, '\0'));
    const UpdateInstallation inst = ReadInstallation(fs, &registry, false);
    EXPECT_EQ("", inst.data_path_refusal);
    EXPECT_EQ(Upper(dir), Upper(inst.data_path));
    std::string message;
    EXPECT_TRUE(ValidFolders(fs, inst, false, message)) << message;
    TableEngine engine(fs);
    EXPECT_TRUE(engine.AdsConnectToServer(inst.data_path, "L", 0, message)) << message;
  }
  ::SetCurrentDirectoryA(here);
  RemoveTree(dir);
}
#endif

// Only a folder that answers "no such file" for its family table is no data folder; one
// whose family table cannot be reached is a failed folder with the reason.
TEST(Checks, DataFolderState) {
  // The in-memory file system with one folder that refuses every look, as a folder without
  // permissions does.
  struct DeniedFolderFs : MemFileSystem {
    std::string denied;
    bool Denied(const std::string& path) {
      if (path.compare(0, denied.size(), denied) != 0 || path.size() == denied.size()) return false;
      return true;
    }
    bool FileExists(const std::string& path) override {
      return !Denied(path) && MemFileSystem::FileExists(path);
    }
    bool DirExists(const std::string& path) override {
      return !Denied(path) && MemFileSystem::DirExists(path);
    }
    Status Open(const std::string& path, OpenMode mode, Share share,
                std::unique_ptr<File>& file) override {
      if (Denied(path)) return PosixError(EACCES);
      return MemFileSystem::Open(path, mode, share, file);
    }
  };
  static const struct {
    const char* folder;
    FolderKind kind;
    const char* reason;
  } cases[] = {
      {"/d/Data", FolderKind::kDataFolder, ""},
      {"/d/Empty", FolderKind::kNotDataFolder, ""},
      {"/d/Missing", FolderKind::kNotDataFolder, ""},
      {"/d/File.txt", FolderKind::kNotDataFolder, ""},
      {"/d/FamilyFolder", FolderKind::kUnreadable,
       "Unable to read the data folder: /d/FamilyFolder/Family.adt is a folder, not a file."},
      {"/d/Denied", FolderKind::kUnreadable,
       "Unable to read the data folder: /d/Denied/Family.adt: Access is denied."},
  };
  DeniedFolderFs fs;
  fs.denied = "/d/Denied/";
  fs.AddFile("/d/Data/family.ADT", "t");
  fs.AddDir("/d/Empty");
  fs.AddFile("/d/File.txt", "x");
  fs.AddDir("/d/FamilyFolder/Family.adt");
  fs.AddFile("/d/Denied/Family.adt", "t");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    DataFolderState state = DataFolderStateOf(fs, c.folder);
    EXPECT_EQ(int(c.kind), int(state.kind));
    EXPECT_EQ(c.reason, state.reason);
  }
}

// A table of the previous release in the in-memory file system, with records blank rows.
void MakeTable(MemFileSystem& fs, const std::string& path, const StructureArray& structure,
               int records, const std::vector<std::vector<std::string>>& texts = {}) {
  std::vector<engine::FieldDesc> fields;
  std::string m;
  ASSERT_TRUE(engine::ParseFieldDefinitions(FieldDefinitionText(structure), fields, m)) << m;
  Status e;
  ASSERT_TRUE(Ok(engine::Table::Create(fs, path, fields)));
  std::unique_ptr<engine::Table> t;
  ASSERT_TRUE(Ok(engine::Table::Open(fs, path, true, t)));
  FieldValue v;
  for (int i = 0; i < records; ++i) {
    ASSERT_TRUE(t->Append());
    if (size_t(i) < texts.size())
      for (size_t f = 0; f < texts[i].size(); ++f) {
        v.SetText(texts[i][f]);
        ASSERT_TRUE(t->FieldPut(int(f) + 1, v));
      }
  }
  ASSERT_TRUE(Ok(t->Close()));
}

// A data folder of the previous release in the in-memory file system: every table a step
// converts, with families and timesheets records each, the others a few.
void PreviousFolder(MemFileSystem& fs, const std::string& folder, int families, int timesheets) {
  fs.AddDir(folder);
  MakeTable(fs, folder + "/System.adt", PreviousStructureSystem(), 1);
  MakeTable(fs, folder + "/Address.adt", PreviousStructureAddress(false), 3);
  MakeTable(fs, folder + "/Family.adt", PreviousStructureFamily(), families);
  MakeTable(fs, folder + "/Child.adt", PreviousStructureChild(), 3);
  MakeTable(fs, folder + "/FeeLevy.adt", PreviousStructureFeeLevy(), 3);
  MakeTable(fs, folder + "/ActualTs.adt", PreviousStructureActualTs(), timesheets);
  MakeTable(fs, folder + "/CldBoTs.adt", PreviousStructureCldBoTs(), 3);
  MakeTable(fs, folder + "/Tran.adt", PreviousStructureTransaction(), 3);
}

// What the files below folder take.
uint64_t UsedBytes(MemFileSystem& fs, const std::string& folder) {
  uint64_t used = 0;
  ListOptions options;
  options.include_dirs = true;
  options.include_hidden = true;
  options.include_system = true;
  for (const DirEntry& e : fs.List(folder, "*", options)) {
    const std::string path = KW_FullPath(folder, e.name);
    uint64_t size = 0;
    if (fs.DirExists(path)) used += UsedBytes(fs, path);
    else if (fs.FileSize(path, size)) used += size;
  }
  return used;
}

// The check's verdict and its words: a folder with exactly the space required passes, one
// byte less fails; a share is not measured.
TEST(Checks, DiskSpace) {
  Installation i;
  const std::string folder = "/inst/Dat/A";
  PreviousFolder(i.fs, folder, 10, 500);
  std::string message;
  DiskSpaceNeed need;
  ASSERT_TRUE(CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need)) << message;
  EXPECT_TRUE(need.measured);
  EXPECT_EQ("ActualTs.adt", need.largest);
  // At least the rebuilt timesheet table (larger than the old one) and the margin.
  EXPECT_GT(need.required, RebuiltTableSize("ActualTs.adt", 500, 0) + 100000);
  const uint64_t required = need.required;
  for (uint64_t free : {required - 1, required}) {
    SCOPED_TRACE(free);
    i.fs.SetFreeSpace(free);
    message.clear();
    EXPECT_EQ(free == required, CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need));
    EXPECT_EQ(required, need.required);
    EXPECT_EQ(free, need.available);
    if (free < required) {
      EXPECT_EQ("Insufficient disk space. Required: " + KW_FileSize2Str(double(required)) +
                    "  Available: " + KW_FileSize2Str(double(free)),
                message);
    }
  }
  // What a run writes before it measures the folder is asked for on top.
  EXPECT_FALSE(CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need, 1));
  EXPECT_EQ(required + 1, need.required);

  i.fs.SetFreeSpace(0);
  EXPECT_TRUE(CheckDiskSpace(i.fs, "\\\\server\\share\\A", DiskCheckTables(), message, &need));
  EXPECT_FALSE(need.measured);
}

// With exactly the space the check requires free, every step of the folder finds the room
// it needs: the tables that grow before the largest one is rebuilt (here the families, each
// gaining its e-mail fields) are counted in.
TEST(Checks, DiskSpaceCoversEveryStepOfTheFolder) {
  Installation i;
  const std::string folder = "/inst/Dat/A";
  PreviousFolder(i.fs, folder, 5000, 1500);
  std::string message;
  DiskSpaceNeed need;
  ASSERT_TRUE(CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need)) << message;
  i.fs.SetCapacity(UsedBytes(i.fs, "/") + need.required);
  ASSERT_TRUE(CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need)) << message;

  TableEngine engine(i.fs);
  ASSERT_TRUE(engine.AdsConnectToServer("/inst", "L", 0, message)) << message;
  EngineStore store(engine);
  NullProgress progress;
  ConvertContext ctx{store, progress};
  for (const TableStepEntry& step : kDataFolderTableSteps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.run(ctx, folder, message)) << message;
  }
}

// A record count the header holds but the file does not is a damaged table, named as such
// by the check that meets it first, never taken for the room its rebuild would need.
TEST(Checks, DiskSpaceNamesADamagedTable) {
  static const struct {
    const char* table;
    uint32_t count;
  } cases[] = {
      {"ActualTs.adt", 2147483647u},
      {"ActualTs.adt", 4294967295u},
      {"Family.adt", 5},
      {"Tran.adt", 2147483647u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.count));
    Installation i;
    const std::string folder = "/inst/Dat/A";
    PreviousFolder(i.fs, folder, 2, 2);
    const std::string path = folder + "/" + c.table;
    ASSERT_TRUE(testing_damage::SetRecordCount(i.fs, path, c.count));
    std::string message;
    DiskSpaceNeed need;
    EXPECT_FALSE(CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need));
    const std::string want = "Unable to obtain exclusive access to the file " + path +
                             ": The table file is damaged: its size does not agree with its "
                             "record count.";
    EXPECT_EQ(want, message.substr(0, want.size()));
    EXPECT_EQ(0u, need.required);
  }
}

}  // namespace
}  // namespace tovin
