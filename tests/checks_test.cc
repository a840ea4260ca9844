// The installation checks that do not need a whole run: server type, access file, disk
// space, and the access file held by a second process.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/table.h"
#include "engine/table_peek.h"
#include "install_fixture.h"
#include "shared/numbers.h"
#include "status_assert.h"
#include "temp_dir.h"
#include "update/checks/checks.h"
#include "update/checks/server_type.h"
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

TEST(Checks, DiskSpace) {
  static const struct {
    const char* folder;
    uint64_t table, memo, free;
    bool ok;
    const char* message;
  } cases[] = {
      {"/inst/Dat/A", 4000000, 1000000, 5050000, false,
       "Insufficient disk space. Required: 4.86 Mb  Available: 4.82 Mb"},
      {"/inst/Dat/A", 4000000, 1000000, 5100000, true, ""},
      {"/inst/Dat/A", 0, 0, 99999, false,
       "Insufficient disk space. Required: 98.63 Kb  Available: 97.66 Kb"},
      {"\\\\server\\share\\A", 4000000, 0, 0, true, ""},  // shares are not measured
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    Window w;
    UpdateDialog& d = w.Open();
    std::string folder = c.folder;
    if (c.table) w.inst.fs.AddFile(folder + "/Family.adt", std::string(c.table, 'x'));
    if (c.memo) w.inst.fs.AddFile(folder + "/Family.adm", std::string(c.memo, 'x'));
    w.inst.fs.AddFile(folder + "/Tran.adt", std::string(1000, 'x'));
    w.inst.fs.SetFreeSpace(c.free);
    std::string message;
    EXPECT_EQ(c.ok, d.CheckDiskSpace(folder, {"ActualTs.adt", "Family.adt", "Tran.adt"}, message));
    EXPECT_EQ(c.message, message);
  }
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

// The rebuilt timesheet table is larger than the old one: the requirement is its size in
// this release's layout (records times the new record length, header, memo file), not the
// old file's.
TEST(Checks, DiskSpaceIsWhatTheRebuildWrites) {
  Installation i;
  const std::string folder = "/inst/Dat/A";
  i.fs.AddDir(folder);
  MakeTable(i.fs, folder + "/ActualTs.adt", PreviousStructureActualTs(), 500);
  uint64_t old_size = 0;
  ASSERT_TRUE(i.fs.FileSize(folder + "/ActualTs.adt", old_size));
  engine::TableSummary census;
  Status e;
  ASSERT_TRUE(Ok(engine::PeekTable(i.fs, folder + "/ActualTs.adt", census)));
  EXPECT_EQ(500u, census.records);
  const uint64_t rebuilt = RebuiltTableSize("ActualTs.adt", 500, census.memo_size);
  EXPECT_GT(rebuilt, old_size);
  const uint64_t required = rebuilt + 100000;
  for (uint64_t free : {required - 1, required}) {
    SCOPED_TRACE(free);
    i.fs.SetFreeSpace(free);
    std::string message;
    DiskSpaceNeed need;
    EXPECT_EQ(free == required, CheckDiskSpace(i.fs, folder, DiskCheckTables(), message, &need));
    EXPECT_EQ(required, need.required);
    EXPECT_EQ("ActualTs.adt", need.largest);
    if (free < required) {
      EXPECT_EQ("Insufficient disk space. Required: " + KW_FileSize2Str(double(required)) +
                    "  Available: " + KW_FileSize2Str(double(free)),
                message);
    }
  }
}

}  // namespace
}  // namespace tovin
