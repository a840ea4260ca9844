// Interrupted and failing table passes: a crash at every mutating file operation of a whole
// run, then a second run, must end exactly like an uninterrupted run; the states a kill can
// leave are brought back by recovery; damaged, held and memo-less tables and a full disk
// fail their folder naming the table and the reason, with the tables as they were.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "engine/table.h"
#include "recovery_fixture.h"
#include "shared/paths.h"
#include "status_assert.h"
#include "temp_dir.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/tables/dbserver.h"
#include "update/tables/recovery.h"

namespace tovin {
namespace {

using namespace recovery_test;
using Dump = std::map<std::string, std::string>;

const char kSmall[] = "--folders 1 --records 3 --seed 5";

Dump DumpAll(MemFileSystem& fs, int folders) {
  Dump all;
  for (const auto& kv : DumpFolder(fs, SystemFolder())) all["System/" + kv.first] = kv.second;
  for (int f = 1; f <= folders; ++f)
    for (const auto& kv : DumpFolder(fs, DataFolder(f)))
      all[DataFolder(f) + "/" + kv.first] = kv.second;
  return all;
}

std::string Differences(const Dump& want, const Dump& got) {
  std::string out;
  for (const auto& kv : want)
    if (!got.count(kv.first)) out += " missing " + kv.first;
    else if (got.at(kv.first) != kv.second) out += " differs " + kv.first;
  for (const auto& kv : got)
    if (!want.count(kv.first)) out += " extra " + kv.first;
  return out;
}

TEST(RecoveryTest, CrashAtEveryMutatingOperationThenRerunEndsLikeAnUninterruptedRun) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  MemFileSystem ref_fs;
  Load(ref_fs, files);
  const uint64_t before = ref_fs.MutatingOps();
  std::vector<std::string> notes;
  std::string failure;
  ASSERT_TRUE(RunUpdate(ref_fs, 1, notes, failure)) << failure;
  EXPECT_TRUE(notes.empty());
  const uint64_t total = ref_fs.MutatingOps() - before;
  const Dump want = DumpAll(ref_fs, 1);
  ASSERT_GT(total, 100);

  int recovered_with_notes = 0;
  for (uint64_t n = 1; n <= total; ++n) {
    SCOPED_TRACE("crash at mutating operation " + std::to_string(n) + " of " +
                 std::to_string(total));
    MemFileSystem fs;
    Load(fs, files);
    fs.CrashAtOp(n);  // counted from here: the nth operation of the run is not carried out
    notes.clear();
    RunUpdate(fs, 1, notes, failure);
    ASSERT_TRUE(fs.Crashed());
    fs.Restart();  // what was durable at the crash is what the next run finds
    notes.clear();
    ASSERT_TRUE(RunUpdate(fs, 1, notes, failure)) << failure;
    recovered_with_notes += !notes.empty();
    const std::string diff = Differences(want, DumpAll(fs, 1));
    ASSERT_TRUE(diff.empty()) << diff;
  }
  std::printf("crash points tried: %llu, recovery acted after %d of them\n",
              static_cast<unsigned long long>(total), recovered_with_notes);
  EXPECT_GT(recovered_with_notes, 0);
}

// A folder whose family table was taken apart by a kill at one of the points of a pass,
// with or without the pass's intent record: recovery brings every record back under the
// table's own name, with its memo texts, and leaves no temporary file. A creation killed
// between the move of its empty table's memo file and that of the table file leaves the
// folder as before the step: the memo at the table's name would stop the next creation.
// On the in-memory file system and on the real one (on Windows: its moves and share modes).
class KilledStatesTest : public ::testing::TestWithParam<bool> {};

TEST_P(KilledStatesTest, ComeBackWithEveryRecordAndMemo) {
  const bool real = GetParam();
  const Files& files = MakeInstallation(kSmall, kRoot);
  struct Case {
    const char* name;
    const char* intent;  // phase written, or null for none
    // Renames from the untouched folder, in order ("from>to").
    std::vector<std::string> moves;
    bool make_new;  // a partial "ZzTmpNew.adt" (an empty family table) stands in the folder
    const char* table = "Family.adt";  // the record's table; a creation's when creation
    bool creation = false;
  };
  const Case kCases[] = {
      {"new table half made", "create", {}, true},
      {"table moved, memo not yet", "copy", {"Family.adt>ZzTmpOld.adt"}, true},
      {"table and memo moved",
       "copy",
       {"Family.adt>ZzTmpOld.adt", "Family.adm>ZzTmpOld.adm"},
       true},
      {"old program: table moved, memo not", nullptr, {"Family.adt>ZzTmpOld.adt"}, true},
      {"old program: both moved",
       nullptr,
       {"Family.adt>ZzTmpOld.adt", "Family.adm>ZzTmpOld.adm"},
       true},
      {"old program: left only the new table", nullptr, {}, true},
      {"creation: memo moved ahead, table not",
       "create",
       {"ZzTmpNew.adm>Email.adm"},
       true,
       "Email.adt",
       true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemFileSystem mem;
    FileSystem& fs = real ? *FileSystem::Default() : mem;
    std::string root = kRoot;
    if (real) {
      root = MakeTempDir("tovin_killed_");
      ASSERT_FALSE(root.empty());
      WriteFiles(fs, files, root);
    } else {
      Load(mem, files);
    }
    const std::string d = DataFolder(1, root);
    auto P = [&](const std::string& name) { return KW_FullPath(d, name); };
    const Dump before = DumpFolder(fs, d);
    std::string m;
    if (c.make_new) {
      TableEngine engine(fs);
      ASSERT_TRUE(engine.AdsConnectToServer(root, "L", 0, m)) << m;
      ASSERT_TRUE(engine.AdsCreateTable({{"Fa_Code", "CHARACTER", 5, 0}, {"Fa_Note", "MEMO", 9, 0}},
                                        P("ZzTmpNew.adt"), m))
          << m;
    }
    if (c.intent) {
      PassIntent in;
      in.table_file = c.table;
      in.creation = c.creation;
      in.phase = std::strcmp(c.intent, "create") == 0 ? PassPhase::kCreate : PassPhase::kCopy;
      ASSERT_TRUE(WriteIntentRecord(fs, d, in, m)) << m;
    }
    for (const std::string& mv : c.moves) {
      const size_t gt = mv.find('>');
      ASSERT_TRUE(Ok(fs.Rename(P(mv.substr(0, gt)), P(mv.substr(gt + 1)))));
    }
    std::vector<std::string> notes;
    ASSERT_TRUE(RecoverTableFolder(fs, d, notes, m)) << m;
    EXPECT_FALSE(notes.empty());
    EXPECT_EQ("", Differences(before, DumpFolder(fs, d)));
    if (real) RemoveTree(root);
  }
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, KilledStatesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return std::string(p.param ? "Real" : "InMemory");
                         });

// Tables spelt in capitals, as installations copied from Windows often are: the run and
// recovery find them, and a pass killed half way through the move comes back.
TEST(RecoveryTest, TablesSpeltInCapitals) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  MemFileSystem fs;
  Load(fs, files);
  std::string m;
  ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adt", d + "/FAMILY.ADT")));
  ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adm", d + "/FAMILY.ADM")));
  const std::string family = DumpFolder(fs, d).at("FAMILY.ADT");
  PassIntent in;
  in.table_file = "Family.adt";
  in.phase = PassPhase::kCopy;
  ASSERT_TRUE(WriteIntentRecord(fs, d, in, m)) << m;
  ASSERT_TRUE(Ok(fs.Rename(d + "/FAMILY.ADT", d + "/ZzTmpOld.adt")));  // memo not yet
  std::vector<std::string> notes;
  ASSERT_TRUE(RecoverTableFolder(fs, d, notes, m)) << m;
  EXPECT_EQ(family, DumpFolder(fs, d).at("Family.adt"));
  ASSERT_TRUE(RunUpdate(fs, 1, notes, m)) << m;
  EXPECT_TRUE(fs.List(d, "ZzTmp*", ListOptions()).empty());
  EXPECT_EQ(2u, fs.List(d, "family.ad?", ListOptions()).size()) << "table and memo";
}

// The converted table took its name, but its memo file was still "ZzTmpNew.adm" when the
// run was killed (with the record "swap"), or an earlier program left it so (no record).
TEST(RecoveryTest, OrphanedMemoOfTheConvertedTableIsReunited) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  for (bool with_intent : {true, false}) {
    SCOPED_TRACE(with_intent ? "with intent" : "without intent");
    MemFileSystem ref_fs;
    Load(ref_fs, files);
    std::vector<std::string> notes;
    std::string m;
    ASSERT_TRUE(RunUpdate(ref_fs, 1, notes, m)) << m;
    const Dump want = DumpFolder(ref_fs, d);

    MemFileSystem fs;
    Load(fs, files);
    ASSERT_TRUE(RunUpdate(fs, 1, notes, m)) << m;
    ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adm", d + "/ZzTmpNew.adm")));
    fs.AddFile(d + "/ZzTmpOld.adt", fs.Contents(d + "/Family.adt"));  // the old one, roughly
    if (with_intent) {
      PassIntent in;
      in.table_file = "Family.adt";
      in.phase = PassPhase::kSwap;
      ASSERT_TRUE(WriteIntentRecord(fs, d, in, m));
    } else {
      (void)fs.Erase(d + "/ZzTmpOld.adt");
    }
    notes.clear();
    ASSERT_TRUE(RecoverTableFolder(fs, d, notes, m)) << m;
    EXPECT_FALSE(notes.empty());
    EXPECT_EQ("", Differences(want, DumpFolder(fs, d)));
  }
}

// Leftovers that cannot be told apart are kept, and the folder is not converted.
TEST(RecoveryTest, UnresolvableLeftoversAreKeptAndReported) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  MemFileSystem fs;
  Load(fs, files);
  std::string m;
  ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adt", d + "/ZzTmpOld.adt")));
  ASSERT_TRUE(Ok(fs.Rename(d + "/Child.adt", d + "/Gone.adt")));  // two tables missing
  std::vector<std::string> notes;
  EXPECT_FALSE(RecoverTableFolder(fs, d, notes, m));
  EXPECT_NE(std::string::npos, m.find("ZzTmpOld.adt")) << m;
  EXPECT_TRUE(fs.FileExists(d + "/ZzTmpOld.adt"));

  // An intent record that is not whole is never acted on.
  MemFileSystem fs2;
  Load(fs2, files);
  fs2.AddFile(d + "/ZzTmpIntent", "TovinIntent 1\ntable Family.adt\nphase sw");
  ASSERT_TRUE(Ok(fs2.Rename(d + "/Family.adt", d + "/ZzTmpOld.adt")));
  EXPECT_FALSE(RecoverTableFolder(fs2, d, notes, m));
  EXPECT_NE(std::string::npos, m.find("damaged")) << m;
  EXPECT_TRUE(fs2.FileExists(d + "/ZzTmpOld.adt"));
}

// A record that cannot be trusted (torn, of another version, or naming one of the pass's
// own files as its table) fails the folder with its reason before anything is touched:
// the unfinished write of a record, the partial new table and the moved table all stay.
// A record that cannot be removed at the end fails the folder with the system's reason.
TEST(RecoveryTest, ARecordThatCannotBeTrustedChangesNothing) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  PassIntent copy;
  copy.table_file = "Family.adt";
  copy.phase = PassPhase::kCopy;
  const std::string whole = EncodeIntent(copy);
  std::string newer = whole;
  newer.replace(newer.find(" 1\n"), 3, " 2\n");
  PassIntent own = copy;
  own.table_file = "zztmpold.ADT";
  own.phase = PassPhase::kSwap;
  const struct {
    const char* label;
    std::string record;
    const char* reason;
  } cases[] = {
      {"torn", whole.substr(0, whole.size() - 4), "damaged"},
      {"another version", newer, "another version"},
      {"names a temporary", EncodeIntent(own), "no table of the folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemFileSystem fs;
    Load(fs, files);
    std::string m;
    TableEngine engine(fs);
    ASSERT_TRUE(engine.AdsConnectToServer(kRoot, "L", 0, m)) << m;
    ASSERT_TRUE(engine.AdsCreateTable({{"Fa_Code", "CHARACTER", 5, 0}, {"Fa_Note", "MEMO", 9, 0}},
                                      d + "/ZzTmpNew.adt", m))
        << m;
    engine.AdsDisconnectConnection();
    ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adt", d + "/ZzTmpOld.adt")));
    ASSERT_TRUE(Ok(fs.Rename(d + "/Family.adm", d + "/ZzTmpOld.adm")));
    fs.AddFile(d + "/ZzTmpIntent.77.tmp", "TovinIntent 1\ntable Fam");
    fs.AddFile(d + "/ZzTmpIntent", c.record);
    const Dump before = DumpFolder(fs, d);
    std::vector<std::string> notes;
    EXPECT_FALSE(RecoverTableFolder(fs, d, notes, m));
    EXPECT_NE(std::string::npos, m.find(c.reason)) << m;
    EXPECT_NE(std::string::npos, m.find(d + "/ZzTmpIntent")) << m;
    EXPECT_EQ("", Differences(before, DumpFolder(fs, d)));
    EXPECT_TRUE(notes.empty());
  }

  MemFileSystem fs;
  Load(fs, files);
  std::string m;
  ASSERT_TRUE(WriteIntentRecord(fs, d, copy, m)) << m;
  fs.FailNth(FsOp::kErase, 1);
  std::vector<std::string> notes;
  EXPECT_FALSE(RecoverTableFolder(fs, d, notes, m));
  EXPECT_EQ("Unable to erase the file: " + d + "/ZzTmpIntent " + OsErrorText(EIO), m);
}

TEST(RecoveryTest, IntentRecordRoundTripsAndRejectsDamage) {
  PassIntent in;
  in.table_file = "ActualTs.adt";
  in.phase = PassPhase::kSwap;
  in.records = 1000000;
  const std::string text = EncodeIntent(in);
  PassIntent out;
  std::string m;
  ASSERT_TRUE(DecodeIntent(text, out, m)) << m;
  EXPECT_EQ("ActualTs.adt", out.table_file);
  EXPECT_EQ(PassPhase::kSwap, out.phase);
  EXPECT_EQ(1000000u, out.records);
  EXPECT_FALSE(out.creation);
  for (size_t i = 0; i < text.size(); ++i) {
    std::string bad = text;
    bad[i] ^= 0x01;
    EXPECT_FALSE(DecodeIntent(bad, out, m)) << i;
  }
  EXPECT_FALSE(DecodeIntent(text.substr(0, text.size() - 3), out, m));
  std::string newer = text;
  newer.replace(newer.find(" 1\n"), 3, " 2\n");
  EXPECT_FALSE(DecodeIntent(newer, out, m));
  EXPECT_NE(std::string::npos, m.find("another version")) << m;
}

struct FolderRun {
  MemFileSystem fs;
  std::string message;
  Dump before;
  bool Run(int folders = 1) {
    std::vector<std::string> notes;
    return RunUpdate(fs, folders, notes, message);
  }
  bool NoTemporaries(const std::string& d) { return fs.List(d, "ZzTmp*", ListOptions()).empty(); }
};

// A table another program holds, a damaged one, one with a field of a type the engine does
// not read and a memo-less table: the folder fails naming the table (never "ZzTmpOld.adt")
// and the engine's reason; nothing changes.
TEST(RecoveryTest, UnusableTablesFailTheFolderUnderTheirOwnName) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  struct Case {
    const char* name;
    const char* table;
    const char* reason;
    void (*spoil)(MemFileSystem& fs, const std::string& path);
  };
  const Case kCases[] = {
      {"damaged", "Family.adt", "damaged",
       [](MemFileSystem& fs, const std::string& p) {
         std::string c = fs.Contents(p);
         fs.AddFile(p, c.substr(0, c.size() / 2));
       }},
      {"unknown field type", "Child.adt", "type this engine does not read",
       [](MemFileSystem& fs, const std::string& p) {
         std::string c = fs.Contents(p);
         c[400 + 129] = 2;  // the first field's type code: NUMERIC
         fs.AddFile(p, c);
       }},
      {"memo file missing", "Address.adt", "memo file",
       [](MemFileSystem& fs, const std::string& p) { (void)fs.Erase(MemoFileName(p)); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FolderRun r;
    Load(r.fs, files);
    c.spoil(r.fs, KW_FullPath(d, c.table));
    const Dump before = DumpFolder(r.fs, d);
    EXPECT_FALSE(r.Run());
    EXPECT_NE(std::string::npos, r.message.find(KW_FullPath(d, c.table))) << r.message;
    EXPECT_NE(std::string::npos, r.message.find(c.reason)) << r.message;
    EXPECT_EQ(std::string::npos, r.message.find("ZzTmp")) << r.message;
    const Dump after = DumpFolder(r.fs, d);
    EXPECT_EQ(before.at(c.table), after.at(c.table));
    EXPECT_TRUE(r.NoTemporaries(d));
  }

  // Held by another program.
  FolderRun r;
  Load(r.fs, files);
  KW_DbServer other(KW_FullPath(d, "Family.adt"), true, r.fs);
  ASSERT_TRUE(other.IsOpen());
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(0u, r.message.find("(Family File Update) Unable to obtain exclusive access to the "
                               "file " +
                               KW_FullPath(d, "Family.adt") + ": "))
      << r.message;
  EXPECT_NE(std::string::npos, r.message.find("in use by another program")) << r.message;
  EXPECT_TRUE(r.NoTemporaries(d));
}

// A header that counts fewer records than its file holds: the table is not converted into
// a smaller one, and its records stay where they were.
TEST(RecoveryTest, UndercountingHeaderIsNeverConvertedIntoASmallerTable) {
  const Files& files = MakeInstallation("--folders 1 --records 40 --seed 5", kRoot);
  const std::string d = DataFolder(1);
  FolderRun r;
  Load(r.fs, files);
  const std::string path = KW_FullPath(d, "ActualTs.adt");
  std::string c = r.fs.Contents(path);
  c[24] = 10, c[25] = 0, c[26] = 0, c[27] = 0;  // the record count
  r.fs.AddFile(path, c);
  EXPECT_FALSE(r.Run());
  EXPECT_NE(std::string::npos, r.message.find(path)) << r.message;
  EXPECT_TRUE(c == r.fs.Contents(path));
  EXPECT_TRUE(r.NoTemporaries(d));
}

// A creation step that finds its table without the memo file (left by an earlier program
// killed between the two) fails naming it rather than reporting success.
TEST(RecoveryTest, CreatedTableWithoutItsMemoIsReported) {
  const Files& files = MakeInstallation(kSmall, kRoot);
  const std::string d = DataFolder(1);
  FolderRun r;
  Load(r.fs, files);
  ASSERT_TRUE(r.Run());
  ASSERT_TRUE(Ok(r.fs.Erase(KW_FullPath(d, "Email.adm"))));
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(0u,
            r.message.find("(Email File Update) Unable to obtain exclusive access to the file " +
                           KW_FullPath(d, "Email.adt")))
      << r.message;
  EXPECT_NE(std::string::npos, r.message.find("memo file")) << r.message;
}

// The disk fills while the biggest table is rebuilt: the message says so and names the
// table; the old table is back under its name; once there is room, the run completes.
TEST(RecoveryTest, FullDiskDuringTheBiggestTable) {
  const Files& files = MakeInstallation("--folders 1 --records 400 --seed 5", kRoot);
  const std::string d = DataFolder(1);
  MemFileSystem ref_fs;
  Load(ref_fs, files);
  std::vector<std::string> notes;
  std::string m;
  ASSERT_TRUE(RunUpdate(ref_fs, 1, notes, m)) << m;
  const Dump want = DumpFolder(ref_fs, d);

  FolderRun r;
  Load(r.fs, files);
  uint64_t used = 0, size = 0;
  for (const auto& kv : files) used += kv.second.size();
  r.fs.FileSize(KW_FullPath(d, "ActualTs.adt"), size);
  const Dump before = DumpFolder(r.fs, d);
  r.fs.SetCapacity(used + size + size / 20);
  EXPECT_FALSE(r.Run());
  EXPECT_EQ(0u, r.message.find("(Actual Timesheet File Update) ")) << r.message;
  EXPECT_NE(std::string::npos, r.message.find("ActualTs.adt")) << r.message;
  EXPECT_NE(std::string::npos, r.message.find("not enough space")) << r.message;
  EXPECT_EQ(before.at("ActualTs.adt"), DumpFolder(r.fs, d).at("ActualTs.adt"));
  EXPECT_TRUE(r.NoTemporaries(d));
  EXPECT_FALSE(r.fs.FileExists(KW_FullPath(d, "ZzTmpIntent")));

  r.fs.SetCapacity(UINT64_MAX);
  ASSERT_TRUE(r.Run()) << r.message;
  EXPECT_EQ("", Differences(want, DumpFolder(r.fs, d)));
}

}  // namespace
}  // namespace tovin
