// A table's files as a unit: the memo path, moves, removals and syncs, each tried with a
// crash at every mutating operation of the in-memory file system, and creation likewise.
#include "engine/table_files.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "both_fs_fixture.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "platform/memfs.h"
#include "status_assert.h"

namespace tovin {
namespace engine {
namespace {

std::vector<FieldDesc> Fields(const std::string& text) {
  std::vector<FieldDesc> fields;
  std::string message;
  EXPECT_TRUE(ParseFieldDefinitions(text, fields, message)) << message;
  return fields;
}

// A table of n records at path: Name "<tag><i>", Note a memo when the table has one.
void MakeTable(FileSystem& fs, const std::string& path, const std::string& tag, int n,
               bool memo = true) {
  Status e;
  ASSERT_TRUE(Ok(Table::Create(
      fs, path, Fields(memo ? "Name,CHARACTER,8,0;Note,MEMO,9,0" : "Name,CHARACTER,8,0"))));
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Ok(Table::Open(fs, path, true, t)));
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(t->Append());
    FieldValue v;
    v.SetText(tag + std::to_string(i));
    ASSERT_TRUE(t->FieldPut(1, v));
    if (memo) {
      v.SetText(std::string(size_t(i * 3), 'm') + tag);
      ASSERT_TRUE(t->FieldPut(2, v));
    }
  }
  ASSERT_TRUE(Ok(t->Close()));
}

// The tag of the table at path when it opens whole with n records; else why not.
std::string TagOf(FileSystem& fs, const std::string& path, int n) {
  std::unique_ptr<Table> t;
  Status e;
  if (!(e = Table::Open(fs, path, false, t)).ok()) return e.text();
  if (t->LastRec() != uint32_t(n)) return "count " + std::to_string(t->LastRec());
  FieldValue v;
  t->GoTo(uint32_t(n));
  t->FieldGet(1, v);
  std::string tag = v.text.substr(0, v.text.find_first_of("0123456789"));
  if (t->FCount() == 2) {
    t->FieldGet(2, v);
    if (v.text != std::string(size_t(n * 3), 'm') + tag) return "memo " + v.text;
  }
  return tag;
}

std::string Names(FileSystem& fs, const std::string& folder = "/d") {
  std::string s;
  for (const auto& e : fs.List(folder, "*", ListOptions())) s += e.name + " ";
  return s;
}

// Copies the durable state of an installation built once, so each crash point starts alike.
void Copy(MemFileSystem& from, MemFileSystem& to, const std::vector<std::string>& paths) {
  for (const std::string& p : paths)
    if (from.FileExists(p)) to.AddFile(p, from.Contents(p));
}

TEST(MemoPathOf, OnlyTheLastComponentHasAnExtension) {
  static const struct {
    const char* table;
    const char* memo;
  } cases[] = {
      {"/d/Family.adt", "/d/Family.adm"},
      {"Family", "Family.adm"},
      {"d/My.Data/T", "d/My.Data/T.adm"},
      {"d/My.Data/T.adt", "d/My.Data/T.adm"},
      {"a.b.c", "a.b.adm"},
      {"/d/FAMILY.ADT", "/d/FAMILY.adm"},
#ifdef _WIN32  // the native separator and drive letters
      {"C:\\My.Data\\T", "C:\\My.Data\\T.adm"},
      {"C:T", "C:T.adm"},
      {"\\\\srv\\sh.are\\Dat\\Tran.ADT", "\\\\srv\\sh.are\\Dat\\Tran.adm"},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(c.memo, MemoPathOf(c.table)) << c.table;
}

// The tools' reproduction: a folder with a "." in its name gets its memo inside it.
TEST(MemoPathOf, CreateWritesTheMemoBesideTheTable) {
  MemFileSystem fs;
  fs.AddDir("/d/My.Data");
  MakeTable(fs, "/d/My.Data/T", "t", 2);
  EXPECT_TRUE(fs.FileExists("/d/My.Data/T.adm"));
  EXPECT_FALSE(fs.Exists("/d/My.adm"));
  EXPECT_EQ("t", TagOf(fs, "/d/My.Data/T", 2));
}

TEST(MoveTable, RefusalsNameTheKind) {
  MemFileSystem fs;
  fs.AddDir("/d");
  MakeTable(fs, "/d/T.adt", "t", 2);
  MakeTable(fs, "/d/U.adt", "u", 1);
  Status s = MoveTable(fs, "/d/None.adt", "/d/X.adt", false);
  EXPECT_EQ(ErrorKind::kMissing, s.kind());
  EXPECT_NE(std::string::npos, s.text().find("/d/None.adt"));
  s = MoveTable(fs, "/d/T.adt", "/d/U.adt", false);
  EXPECT_EQ(ErrorKind::kExists, s.kind());
  fs.AddFile("/d/V.adm", "an orphan");
  s = MoveTable(fs, "/d/T.adt", "/d/V.adt", false);
  EXPECT_EQ(ErrorKind::kExists, s.kind());
  EXPECT_EQ("t", TagOf(fs, "/d/T.adt", 2)) << "nothing moved";
  EXPECT_EQ("an orphan", fs.Contents("/d/V.adm"));
  fs.SetReadOnly("/d/U.adt", true);
  s = RemoveTable(fs, "/d/U.adt");
  EXPECT_EQ(ErrorKind::kDenied, s.kind());
  EXPECT_TRUE(fs.FileExists("/d/U.adm")) << "the memo outlives a table that stays";
  s = SyncTable(fs, "/d/None.adt");
  EXPECT_EQ(ErrorKind::kMissing, s.kind());
}

// On the real file system and the fake alike.
class MoveTableFs : public BothFsTest {
 protected:
  std::string P(const std::string& name) { return dir_ + "/" + name; }
};

TEST_P(MoveTableFs, ReplacesWithoutRemovingTheTargetFirst) {
  FileSystem& fs = *fs_;
  MakeTable(fs, P("New.adt"), "n", 3);
  MakeTable(fs, P("T.adt"), "t", 5);
  MakeTable(fs, P("Plain.adt"), "p", 2, false);
  ASSERT_TRUE(Ok(MoveTable(fs, P("New.adt"), P("T.adt"), true)));
  EXPECT_EQ("n", TagOf(fs, P("T.adt"), 3));
  EXPECT_FALSE(fs.Exists(P("New.adt")) || fs.Exists(P("New.adm")));
  // A table without memo fields over one with: the old memo must not stay behind.
  ASSERT_TRUE(Ok(MoveTable(fs, P("Plain.adt"), P("T.adt"), true)));
  EXPECT_EQ("p", TagOf(fs, P("T.adt"), 2));
  EXPECT_FALSE(fs.Exists(P("T.adm")));
  // Names in another case are the same table; the moved one takes the name given.
  MakeTable(fs, P("Family.adt"), "f", 4);
  ASSERT_TRUE(Ok(MoveTable(fs, P("FAMILY.ADT"), P("ZzTmpOld.adt"), false)));
  EXPECT_EQ("f", TagOf(fs, P("zztmpold.adt"), 4));
  EXPECT_EQ("T.adt ZzTmpOld.adm ZzTmpOld.adt ", Names(fs, dir_));
  ASSERT_TRUE(Ok(RemoveTable(fs, P("zztmpOLD.adt"))));
  ASSERT_TRUE(Ok(SyncTable(fs, P("t.ADT"))));
  EXPECT_EQ("T.adt ", Names(fs, dir_));
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, MoveTableFs, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Mem" : "Posix"; });

// The shape a crash may leave: where the table file is, its memo is beside it or still at
// the name the move came from; never a table file at the new name without its memo.
struct Layout {
  bool table_from, table_to, memo_from, memo_to;
};

Layout LayoutOf(MemFileSystem& fs, const std::string& from, const std::string& to) {
  return {fs.FileExists(from), fs.FileExists(to), fs.FileExists(MemoPathOf(from)),
          fs.FileExists(MemoPathOf(to))};
}

void SweepMove(bool replace, bool target_exists) {
  const std::vector<std::string> files = {"/d/T.adt", "/d/T.adm", "/d/O.adt", "/d/O.adm"};
  MemFileSystem image;
  image.AddDir("/d");
  MakeTable(image, "/d/T.adt", "t", 4);
  if (target_exists) MakeTable(image, "/d/O.adt", "o", 2);
  uint64_t points = 0;
  {
    MemFileSystem fs;
    Copy(image, fs, files);
    ASSERT_TRUE(Ok(MoveTable(fs, "/d/T.adt", "/d/O.adt", replace)));
    points = fs.MutatingOps();
  }
  ASSERT_GE(points, 4u);
  for (uint64_t at = 1; at <= points + 1; ++at) {
    SCOPED_TRACE("crash at " + std::to_string(at) + " of " + std::to_string(points));
    MemFileSystem fs;
    Copy(image, fs, files);
    fs.CrashAtOp(at);
    (void)MoveTable(fs, "/d/T.adt", "/d/O.adt", replace);
    fs.Restart();
    const Layout l = LayoutOf(fs, "/d/T.adt", "/d/O.adt");
    if (!target_exists) {
      ASSERT_NE(l.table_from, l.table_to);
      if (l.table_to) {
        EXPECT_TRUE(l.memo_to && !l.memo_from);
      }
      if (l.table_from) {
        EXPECT_NE(l.memo_from, l.memo_to);
      }
    } else {
      // The replaced table stays until the moved table file takes its name in one step.
      EXPECT_TRUE(l.table_to);
      if (!l.table_from) {
        EXPECT_EQ("t", TagOf(fs, "/d/O.adt", 4)) << "the moved table is whole";
      }
    }
    // The same call again finishes what the crash interrupted.
    if (l.table_from) {
      ASSERT_TRUE(Ok(MoveTable(fs, "/d/T.adt", "/d/O.adt", replace)));
    }
    EXPECT_EQ("t", TagOf(fs, "/d/O.adt", 4));
    EXPECT_FALSE(fs.Exists("/d/T.adt") || fs.Exists("/d/T.adm"));
  }
}

TEST(MoveTable, EveryCrashPointLeavesAUnitThatTheSameCallFinishes) {
  SweepMove(false, false);
  SweepMove(true, false);
  SweepMove(true, true);
}

// Together: one folder sync for both files; before it nothing has moved, after it both,
// and the call returns true only once both are durable.
TEST(MoveTable, TogetherSyncsTheFolderOnceAndIsDurableWhenItReturns) {
  const std::vector<std::string> files = {"/d/T.adt", "/d/T.adm"};
  MemFileSystem image;
  image.AddDir("/d");
  MakeTable(image, "/d/T.adt", "t", 4);
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "remove" : "move");
    auto run = [&](MemFileSystem& fs) {
      return remove ? RemoveTable(fs, "/d/T.adt", UnitSync::kTogether)
                    : MoveTable(fs, "/d/T.adt", "/d/O.adt", false, UnitSync::kTogether);
    };
    uint64_t points = 0;
    {
      MemFileSystem fs;
      Copy(image, fs, files);
      fs.FailNth(FsOp::kSyncDir, 2);  // a second folder sync would fail the call
      ASSERT_TRUE(Ok(run(fs)));
      points = fs.MutatingOps();
    }
    for (uint64_t at = 1; at <= points + 1; ++at) {
      SCOPED_TRACE("crash at " + std::to_string(at) + " of " + std::to_string(points));
      MemFileSystem fs;
      Copy(image, fs, files);
      fs.CrashAtOp(at);
      const bool ok = run(fs).ok() && !fs.Crashed();
      fs.Restart();
      const bool done = remove ? Names(fs) == "" : Names(fs) == "O.adm O.adt ";
      if (ok) {
        EXPECT_TRUE(done);
      }
      if (!done) {
        EXPECT_EQ(Names(fs), "T.adm T.adt ") << "all or nothing under this model";
      }
    }
  }
}

TEST(RemoveTable, EveryCrashPointLeavesNoTableWithoutItsMemo) {
  const std::vector<std::string> files = {"/d/T.adt", "/d/T.adm"};
  MemFileSystem image;
  image.AddDir("/d");
  MakeTable(image, "/d/T.adt", "t", 3);
  uint64_t points = 0;
  {
    MemFileSystem fs;
    Copy(image, fs, files);
    ASSERT_TRUE(Ok(RemoveTable(fs, "/d/T.adt")));
    points = fs.MutatingOps();
    ASSERT_TRUE(Ok(RemoveTable(fs, "/d/T.adt"))) << "nothing left is no failure";
  }
  for (uint64_t at = 1; at <= points + 1; ++at) {
    MemFileSystem fs;
    Copy(image, fs, files);
    fs.CrashAtOp(at);
    (void)RemoveTable(fs, "/d/T.adt");
    fs.Restart();
    if (fs.FileExists("/d/T.adt")) {
      EXPECT_EQ("t", TagOf(fs, "/d/T.adt", 3)) << at;
    }
    ASSERT_TRUE(Ok(RemoveTable(fs, "/d/T.adt")));
    EXPECT_EQ("", Names(fs));
  }
}

// A move cut short in either order (this engine's memo first, an earlier program's table
// file first) is finished from whatever is left; a file in the way stops it before anything
// moves; and a crash anywhere in it leaves a state that the same call finishes.
TEST(FinishTableMove, FinishesFromEitherHalfAndNeverMovesOverAFile) {
  MemFileSystem image;
  image.AddDir("/d");
  MakeTable(image, "/d/T.adt", "t", 4);
  image.AddFile("/d/X.adt", "another table");
  image.AddFile("/d/X.adm", "another memo");
  static const struct {
    const char* label;
    std::vector<std::pair<const char*, const char*>> before;  // renames from the whole unit
    const char* to;
    bool ok, moved;
    const char* names;  // the folder afterwards
  } cases[] = {
      {"whole unit", {}, "O.adt", true, true, "O.adm O.adt X.adm X.adt "},
      {"table file went first",
       {{"T.adt", "O.adt"}},
       "O.adt",
       true,
       true,
       "O.adm O.adt X.adm X.adt "},
      {"memo went first", {{"T.adm", "O.adm"}}, "O.adt", true, true, "O.adm O.adt X.adm X.adt "},
      {"all moved already",
       {{"T.adt", "O.adt"}, {"T.adm", "O.adm"}},
       "O.adt",
       true,
       false,
       "O.adm O.adt X.adm X.adt "},
      {"a table in the way", {}, "X.adt", false, false, "T.adm T.adt X.adm X.adt "},
      {"a memo in the way of the rest",
       {{"T.adt", "O.adt"}, {"X.adm", "O.adm"}},
       "O.adt",
       false,
       false,
       "O.adm O.adt T.adm X.adt "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemFileSystem fs;
    Copy(image, fs, {"/d/T.adt", "/d/T.adm", "/d/X.adt", "/d/X.adm"});
    for (const auto& mv : c.before)
      ASSERT_TRUE(Ok(fs.Rename(std::string("/d/") + mv.first, std::string("/d/") + mv.second)));
    const std::string to = std::string("/d/") + c.to;
    bool moved = !c.moved;
    const Status s = FinishTableMove(fs, "/d/T.adt", to, moved);
    EXPECT_EQ(c.ok, s.ok()) << s.text();
    EXPECT_EQ(c.moved, moved);
    EXPECT_EQ(c.names, Names(fs));
    if (c.ok) {
      EXPECT_EQ("t", TagOf(fs, to, 4));
    } else {
      EXPECT_EQ(ErrorKind::kExists, s.kind());
      EXPECT_NE(std::string::npos, s.text().find(to.substr(0, to.size() - 1))) << s.text();
    }
  }

  const std::vector<std::string> files = {"/d/T.adt", "/d/T.adm"};
  for (const bool table_first : {false, true}) {
    SCOPED_TRACE(table_first ? "sweep: table file went first" : "sweep: whole unit");
    auto arrange = [&](MemFileSystem& fs) {
      Copy(image, fs, files);
      if (table_first) {
        ASSERT_TRUE(Ok(fs.Rename("/d/T.adt", "/d/O.adt")));
        ASSERT_TRUE(Ok(fs.SyncDir("/d")));
      }
    };
    uint64_t points = 0;
    {
      MemFileSystem fs;
      arrange(fs);
      const uint64_t start = fs.MutatingOps();
      bool moved = false;
      ASSERT_TRUE(Ok(FinishTableMove(fs, "/d/T.adt", "/d/O.adt", moved)));
      points = fs.MutatingOps() - start;
    }
    for (uint64_t at = 1; at <= points + 1; ++at) {
      SCOPED_TRACE("crash at " + std::to_string(at) + " of " + std::to_string(points));
      MemFileSystem fs;
      arrange(fs);
      fs.CrashAtOp(at);
      bool moved = false;
      (void)FinishTableMove(fs, "/d/T.adt", "/d/O.adt", moved);
      fs.Restart();
      ASSERT_TRUE(Ok(FinishTableMove(fs, "/d/T.adt", "/d/O.adt", moved)));
      EXPECT_EQ("O.adm O.adt ", Names(fs));
      EXPECT_EQ("t", TagOf(fs, "/d/O.adt", 4));
    }
  }
}

// Only a memo file with no table file beside it goes, and durably.
TEST(RemoveMemoWithoutTable, RemovesOnlyAMemoThatHasNoTable) {
  MemFileSystem fs;
  fs.AddDir("/d");
  MakeTable(fs, "/d/T.adt", "t", 2);
  fs.AddFile("/d/Lone.adm", "ahead of a table that never followed");
  bool removed = true;
  ASSERT_TRUE(Ok(RemoveMemoWithoutTable(fs, "/d/T.adt", removed)));
  EXPECT_FALSE(removed);
  ASSERT_TRUE(Ok(RemoveMemoWithoutTable(fs, "/d/None.adt", removed)));
  EXPECT_FALSE(removed);
  ASSERT_TRUE(Ok(RemoveMemoWithoutTable(fs, "/d/Lone.adt", removed)));
  EXPECT_TRUE(removed);
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("T.adm T.adt ", Names(fs));
}

TEST(SyncTable, MakesWhatWasWrittenDurable) {
  MemFileSystem fs;
  fs.AddDir("/d");
  MakeTable(fs, "/d/T.adt", "t", 2);
  // Renamed by hand without syncing the folder: SyncTable makes the new names durable.
  ASSERT_TRUE(Ok(fs.Rename("/d/T.adm", "/d/U.adm")));
  ASSERT_TRUE(Ok(fs.Rename("/d/T.adt", "/d/U.adt")));
  ASSERT_TRUE(Ok(SyncTable(fs, "/d/U.adt")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("t", TagOf(fs, "/d/U.adt", 2));
}

// A crash anywhere in a creation leaves nothing, a memo file alone, or the whole table:
// never a table file without its memo file.
TEST(Create, EveryCrashPointLeavesNoTableWithoutItsMemo) {
  uint64_t points = 0;
  {
    MemFileSystem fs;
    fs.AddDir("/d");
    Status e;
    ASSERT_TRUE(Ok(Table::Create(fs, "/d/E.adt", Fields("A,CHARACTER,4,0;N,MEMO,9,0"))));
    points = fs.MutatingOps();
  }
  for (uint64_t at = 1; at <= points + 1; ++at) {
    SCOPED_TRACE(at);
    MemFileSystem fs;
    fs.AddDir("/d");
    fs.CrashAtOp(at);
    Status e;
    EXPECT_EQ(at > points,
              (e = Table::Create(fs, "/d/E.adt", Fields("A,CHARACTER,4,0;N,MEMO,9,0"))).ok());
    fs.Restart();
    if (fs.FileExists("/d/E.adt")) {
      EXPECT_EQ("count 0", TagOf(fs, "/d/E.adt", 1));  // opens: an empty table
    } else {
      // The next run creates it over the memo file left alone.
      ASSERT_TRUE(Ok(Table::Create(fs, "/d/E.adt", Fields("A,CHARACTER,4,0;N,MEMO,9,0"))));
    }
    std::unique_ptr<Table> t;
    ASSERT_TRUE(Ok(Table::Open(fs, "/d/E.adt", true, t)));
  }
}

// A table made without durability is its caller's to make durable: a crash before its
// first commit may leave anything of it, and that commit (even of no records) makes both
// files whole, since the table was counted as unsynced when opened.
TEST(Create, WithoutDurabilityTheFirstCommitMakesBothFilesWhole) {
  for (const int records : {0, 2}) {
    SCOPED_TRACE(records);
    MemFileSystem fs;
    fs.AddDir("/d");
    ASSERT_TRUE(Ok(fs.SyncDir("/d")));
    Status e;
    ASSERT_TRUE(
        Ok(Table::Create(fs, "/d/N.adt", Fields("Name,CHARACTER,8,0;Note,MEMO,9,0"), false)));
    std::unique_ptr<MemFileSystem> crashed = fs.DurableClone();
    EXPECT_EQ("", Names(*crashed));  // nothing of it was synced

    std::unique_ptr<Table> t;
    ASSERT_TRUE(Ok(Table::Open(fs, "/d/N.adt", true, t)));
    t->AssumeUnsynced();
    for (int i = 1; i <= records; ++i) {
      ASSERT_TRUE(t->Append());
      FieldValue v;
      v.SetText("n" + std::to_string(i));
      ASSERT_TRUE(t->FieldPut(1, v));
    }
    ASSERT_TRUE(Ok(t->Close()));
    ASSERT_TRUE(Ok(fs.SyncDir("/d")));  // the folder is the caller's
    fs.Crash();
    fs.Restart();
    std::unique_ptr<Table> back;
    ASSERT_TRUE(Ok(Table::Open(fs, "/d/N.adt", true, back)));
    EXPECT_EQ(uint32_t(records), back->LastRec());
  }
}

}  // namespace
}  // namespace engine
}  // namespace tovin
