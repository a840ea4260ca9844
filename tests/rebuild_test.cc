// The rebuild engine on an in-memory disk: connecting, creating, renaming and opening
// tables with every message, and the whole life of a rebuilt table, success and failure;
// then the table conversion pass over tables as the genuine engine leaves them (written by
// the tests' own writer): deleted rows left out, NULLs kept, memos whole, and every table
// the engine refuses left as it was, named with the cause.
#include "update/tables/rebuild.h"

#include <gtest/gtest.h>

#include "adm_check.h"
#include "engine/client.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "genuine_table_writer.h"
#include "platform/memfs.h"
#include "shared/paths.h"
#include "temp_dir.h"
#include "update/convert/conversion_pass.h"
#include "update/convert/db_store.h"
#include "update/tables/connection.h"

namespace tovin {
namespace {

// Three fields ending in a MEMO, so a table made from it gets a memo file (.adm) beside it.
// Create's FCount() == 3 test picks out this structure.
const StructureArray kWithMemo = {
    {"Fa_Code", "CHARACTER", 5, 0}, {"Fa_Amt", "DOUBLE", 8, 2}, {"Fa_Note", "MEMO", 9, 0}};
// Has no memo field, so no .adm file is made for it, and Create writes only field 1.
const StructureArray kPlain = {{"Ve_VerNum", "CHARACTER", 8, 0}, {"LockCnt", "SHORTINT", 2, 0}};

// Each field is written as name,type,length,decimals, with a semicolon between fields and none at
// the end. An empty array gives an empty string.
TEST(FieldDefinitionText, Rows) {
  EXPECT_EQ(FieldDefinitionText(kPlain), "Ve_VerNum,CHARACTER,8,0;LockCnt,SHORTINT,2,0");
  EXPECT_EQ(FieldDefinitionText({{"Ts_Note", "MEMO", 9, 0}}), "Ts_Note,MEMO,9,0");
  EXPECT_EQ(FieldDefinitionText({}), "");
}

// These settings are held between calls, so each AX_AxsLocking expectation depends on the calls
// made before it, and the test puts the server type and handle back at the end.
TEST(EngineSettings, ServerTypeLockingAndHandle) {
  EXPECT_TRUE(AX_SetServerType(true, false, true));
  EXPECT_FALSE(AX_SetServerType(false, false, false)) << "an empty mask is refused";
  EXPECT_TRUE(AX_AxsLocking(false)) << "no earlier setting";
  EXPECT_FALSE(AX_AxsLocking(std::nullopt));
  EXPECT_FALSE(AX_AxsLocking(true));
  EXPECT_TRUE(AX_AxsLocking(true));
  // AX_SetConnectionHandle returns the handle it replaces: setting before back returns the 7 just
  // set, and the handle is left as it was.
  uint32_t before = AX_SetConnectionHandle(7);
  EXPECT_EQ(AX_SetConnectionHandle(before), 7u);
  // Code-to-name table. Both an unknown code ("X") and the empty code read as "Not Specified".
  static const struct {
    const char* code;
    const char* name;
  } names[] = {{"L", "Local Database Server"},
               {"R", "Remote Database Server"},
               {"I", "Internet Database Server"},
               {"X", "Not Specified"},
               {"", "Not Specified"}};
  for (const auto& n : names) {
    EXPECT_EQ(ServerTypeName(n.code), n.name) << n.code;
  }
  // Turns all three server-type flags back on, undoing the narrower mask set at the start so later
  // tests can connect with any type.
  AX_SetServerType(true, true, true);
}

// Before each test: an in-memory disk with /inst/Dat/System and /inst/Dat/F1, and one engine
// connected to /inst/Dat with type "L".
class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_.AddDir("/inst/Dat/System");
    fs_.AddDir("/inst/Dat/F1");
    std::string message;
    ASSERT_TRUE(engine_.AdsConnectToServer("/inst/Dat", "L", 0, message)) << message;
  }
  std::string Path(const std::string& name) { return "/inst/Dat/F1/" + name; }
  // Field 1 of record i+1 gets "C" followed by i. In a three-field table the memo also gets "note
  // " followed by i, so record 3 holds "note 2", which LifeOfARebuiltTable checks.
  void Create(const std::string& name, const StructureArray& s, int records) {
    std::string message;
    ASSERT_TRUE(engine_.AdsCreateTable(s, Path(name), message)) << message;
    auto t = engine_.OpenTable(Path(name));
    ASSERT_TRUE(t->IsOpen());
    for (int i = 0; i < records; ++i) {
      ASSERT_TRUE(engine_.AdsAppendEmptyRecord(*t, message));
      ASSERT_TRUE(t->FieldPut(1, "C" + std::to_string(i)));
      if (t->FCount() == 3) {
        ASSERT_TRUE(t->FieldPut(3, "note " + std::to_string(i)));
      }
    }
    // The handle is closed so later creates, renames and opens of the table are not refused as in
    // use.
    KW_CloseServer(t);
  }
  // fs_ is declared before engine_ because engine_ is built with a reference to it, and members
  // are constructed in declaration order.
  MemFileSystem fs_;
  TableEngine engine_{fs_};
};

TEST_F(RebuildTest, Connect) {
  static const struct {
    const char* data_path;
    const char* code;
    int32_t compression;
    bool ok;
    const char* message;
    uint32_t options;
  } cases[] = {
      {"", "L", 0, false,
       "Because the System Folder path has not been specified,\na connection cannot be made "
       "to the Advantage Server.",
       0},
      {"/inst/Dat", "L", 8, true, "", 0},
      {"/inst/Dat", "R", 8, true, "", 8},
      {"/inst/Dat", "R", 0, true, "", 0},
      {"/inst/Dat", "I", 0, false,
       "The following error message was reported when attempting to connect to the the "
       "Advantage Internet Database Server :\n\n5002 Internet connections are not offered by "
       "this engine; use a local or remote server type.",
       0},
      {"relative/Dat", "L", 0, false, nullptr, 0},
  };
  for (const auto& c : cases) {
    // A fresh engine per case, sharing fs_, so one case's connection cannot carry into the next.
    TableEngine e(fs_);
    std::string message;
    EXPECT_EQ(e.AdsConnectToServer(c.data_path, c.code, c.compression, message), c.ok)
        << c.data_path << " " << c.code << ": " << message;
    // A null message skips the text check; only the relative-path case uses that.
    if (c.message) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(e.ConnectionHandle() != 0, c.ok);
    // Compression reaches the options only with "R". L with 8 gives 0, R with 8 gives 8, and R
    // with 0 gives 0.
    if (c.ok) {
      uint16_t type = 0;
      // Starting at 99 makes an expected 0 prove that ConnectionOptions wrote the value.
      uint32_t options = 99;
      ASSERT_TRUE(engine::ConnectionOptions(e.ConnectionHandle(), type, options));
      EXPECT_EQ(options, c.options) << c.code;
      EXPECT_EQ(AX_ConnectionHandle(), e.ConnectionHandle());
      EXPECT_EQ(engine::DateFormat(), "DD/MM/YYYY");
      // Saved before disconnecting, to show the handle is no longer known afterwards.
      uint32_t handle = e.ConnectionHandle();
      e.AdsDisconnectConnection();
      EXPECT_EQ(e.ConnectionHandle(), 0u);
      EXPECT_FALSE(engine::ConnectionOptions(handle, type, options));
    }
  }
}

// Covers a memo table making an .adm and a plain one making none, no .adi ever appearing, and the
// three refusals: an existing file, an invalid definition and no connection.
TEST_F(RebuildTest, CreateTable) {
  std::string message = "stale";
  ASSERT_TRUE(engine_.AdsCreateTable(kWithMemo, Path("A.adt"), message));
  EXPECT_EQ(message, "") << "the message is cleared first";
  EXPECT_TRUE(fs_.FileExists(Path("A.adm")));
  ASSERT_TRUE(engine_.AdsCreateTable(kPlain, Path("B.adt"), message));
  EXPECT_FALSE(fs_.FileExists(Path("B.adm")));
  EXPECT_TRUE(fs_.List("/inst/Dat/F1", "*.adi", {}).empty());

  // The existing file is not a table; only its existence makes the create fail.
  fs_.AddFile(Path("Junk.adt"), "whatever");
  EXPECT_FALSE(engine_.AdsCreateTable(kPlain, Path("Junk.adt"), message));
  EXPECT_EQ(message, "The file to create already exists: " + Path("Junk.adt"));
  EXPECT_FALSE(engine_.AdsCreateTable({{"X", "BLOB", 5, 0}}, Path("C.adt"), message));
  EXPECT_EQ(message,
            "File creation error: 5010 - The field definitions are not valid. "
            "Invalid field definition \"X,BLOB,5,0\". Creating " +
                Path("C.adt"));
  // A refused definition leaves no file behind.
  EXPECT_FALSE(fs_.Exists(Path("C.adt")));
  engine_.AdsDisconnectConnection();
  EXPECT_FALSE(engine_.AdsCreateTable(kPlain, Path("D.adt"), message));
  EXPECT_EQ(message,
            "File creation error: 5004 - There is no connection with this handle. "
            "Creating " +
                Path("D.adt"));
}

TEST_F(RebuildTest, CreateOpenAndRenameOpen) {
  std::unique_ptr<KW_DbServer> t;
  std::string message;
  // Creates ZzTmpNew.adt and opens it, handing the handle back in t.
  ASSERT_TRUE(engine_.UpdCreateOpenFile(Path("ZzTmpNew.adt"), kWithMemo, t, message));
  ASSERT_TRUE(t && t->IsOpen());
  // Held by t: a second create-and-open of an existing name fails before opening.
  std::unique_ptr<KW_DbServer> u;
  EXPECT_FALSE(engine_.UpdCreateOpenFile(Path("ZzTmpNew.adt"), kWithMemo, u, message));
  EXPECT_EQ(message, "The file to create already exists: " + Path("ZzTmpNew.adt"));
  EXPECT_EQ(u, nullptr);
  // The table is held: it renames, but cannot be opened exclusively under the new name.
  EXPECT_FALSE(engine_.UpdRenameOpenFile(Path("ZzTmpNew.adt"), Path("Moved.adt"), u, message));
  EXPECT_EQ(0u, message.find("Unable to obtain exclusive access to the file " + Path("Moved.adt") +
                             ": The table is in use by another program."));
  EXPECT_TRUE(fs_.FileExists(Path("Moved.adt")));
  EXPECT_TRUE(fs_.FileExists(Path("Moved.adm")));
  KW_CloseServer(u);
  KW_CloseServer(t);

  // A two-record memo table to rename. Taken.adm is placed so the memo's rename to Taken.adm
  // collides.
  Create("Family.adt", kWithMemo, 2);
  fs_.AddFile(Path("Taken.adm"), "x");
  static const struct {
    const char* from;
    const char* to;
    const char* message;
  } errors[] = {
      {"", "X.adt", "The name of the file to rename from is empty."},
      {"Family.adt", "", "The name of the file to rename to is empty."},
      {"None.adt", "X.adt", "The file to rename from does not exist."},
      {"Family.adt", "Moved.adt", "The file to rename to already exists."},
      {"Family.adt", "Taken.adt", "Unable to rename the associated memo file."},
  };
  for (const auto& e : errors) {
    // An empty name stays empty instead of becoming a folder path, so the empty-name checks are
    // reached.
    std::string from = *e.from ? Path(e.from) : "", to = *e.to ? Path(e.to) : "";
    EXPECT_FALSE(engine_.UpdRenameOpenFile(from, to, u, message)) << e.message;
    // Only the start of each message is checked, and the handle stays null on every refusal.
    EXPECT_EQ(0u, message.find(e.message)) << message;
    EXPECT_EQ(u, nullptr);
  }
  // The table and its memo move as one: where the memo cannot follow, nothing moved.
  EXPECT_FALSE(fs_.FileExists(Path("Taken.adt")));
  EXPECT_TRUE(fs_.FileExists(Path("Family.adm")));
  // The table opens under its old name, showing the failed rename left both files in place.
  EXPECT_TRUE(engine_.OpenTable(Path("Family.adt"))->IsOpen()) << "table and memo together";
}

TEST_F(RebuildTest, AppendEmptyRecord) {
  Create("A.adt", kWithMemo, 0);
  std::string message;
  // A handle opened like this, named shared in the test, is refused the append with the message
  // below.
  KW_DbServer shared(Path("A.adt"), true);
  ASSERT_TRUE(shared.IsOpen());
  EXPECT_FALSE(engine_.AdsAppendEmptyRecord(shared, message));
  EXPECT_EQ(message, "Unable to append a record to the file.");
  shared.Close();
  auto t = engine_.OpenTable(Path("A.adt"));
  message.clear();
  ASSERT_TRUE(engine_.AdsAppendEmptyRecord(*t, message));
  EXPECT_EQ(message, "");
  // An appended blank record: a five-character text reads as five blanks, the double as 0 and the
  // memo as empty.
  EXPECT_EQ(t->RecNo(), 1u);
  EXPECT_EQ(t->FieldGet(1).text, "     ");
  EXPECT_EQ(t->FieldGet(2).number, 0);
  EXPECT_EQ(t->FieldGet(3).text, "");
  // Makes a sync fail. The close must report it, yet the handle still ends up closed.
  fs_.FailNth(FsOp::kSync, 1);
  EXPECT_FALSE(t->CloseChecked(message)) << "a close that could not sync says so";
  EXPECT_FALSE(t->IsOpen());
}

TEST_F(RebuildTest, RenameFile) {
  static const struct {
    bool from, to, ok;
  } cases[] = {{false, true, false}, {true, true, true}, {true, false, true}};
  for (const auto& c : cases) {
    std::string from = Path("KT6-Data.ini"), to = Path("KT-Data.ini");
    (void)fs_.Erase(from);
    (void)fs_.Erase(to);
    if (c.from) fs_.AddFile(from, "new");
    if (c.to) fs_.AddFile(to, "old");
    // The source is read-only whenever it exists, so the rename must succeed on a read-only file.
    if (c.from) fs_.SetReadOnly(from, true);
    EXPECT_EQ(engine_.RenameFile(from, to), c.ok) << c.from << c.to;
    EXPECT_EQ(fs_.Contents(to), c.from ? "new" : c.to ? "old" : "");
    // Whenever the rename succeeds, the source name is gone.
    EXPECT_FALSE(fs_.Exists(from) && c.ok);
  }
}

// One rebuild as the conversion pass drives it: steps 1 to 6, then the same with a
// failure after the old table was moved aside, which must put it back.
TEST_F(RebuildTest, LifeOfARebuiltTable) {
  // Runs the same fixture state twice, so the end of each round deletes both Family and ZzTmpNew.
  for (bool fail : {false, true}) {
    Create("Family.adt", kWithMemo, 3);
    std::string message;
    std::unique_ptr<KW_DbServer> fresh, old;
    // Steps 1 and 2: create the empty new table, then move the old one aside to ZzTmpOld, open.
    ASSERT_TRUE(engine_.UpdCreateOpenFile(Path("ZzTmpNew.adt"), kWithMemo, fresh, message));
    ASSERT_TRUE(engine_.UpdRenameOpenFile(Path("Family.adt"), Path("ZzTmpOld.adt"), old, message));
    bool ok = true;
    // Copies record by record; ok stops the loop at the first failing append or put.
    for (old->GoTop(); ok && !old->EoF(); old->Skip(1)) {
      ok = engine_.AdsAppendEmptyRecord(*fresh, message);
      for (int p = 1; ok && p <= 3; ++p) ok = fresh->FieldPut(p, old->FieldGet(p));
      // In the failing round, record 2 gets a 15-character text in the five-wide Fa_Code, which
      // the put refuses after the record was already appended.
      if (fail && old->RecNo() == 2) ok = fresh->FieldPut(1, "too long for it");
    }
    KW_CloseServer(fresh);
    KW_CloseServer(old);
    // On success the new table takes the name and the old one is deleted. On failure the old table
    // moves back and ZzTmpNew stays.
    if (ok) {
      ASSERT_TRUE(KW_RenameFileAndMemo(Path("ZzTmpNew.adt"), Path("Family.adt"), message, fs_));
      ASSERT_TRUE(KW_DeleteFileAndMemo(Path("ZzTmpOld.adt"), message, fs_));
    } else {
      ASSERT_TRUE(KW_RenameFileAndMemo(Path("ZzTmpOld.adt"), Path("Family.adt"), message, fs_));
    }
    EXPECT_EQ(ok, !fail);
    EXPECT_FALSE(fs_.Exists(Path("ZzTmpOld.adt")));
    EXPECT_FALSE(fs_.Exists(Path("ZzTmpOld.adm")));
    auto t = engine_.OpenTable(Path("Family.adt"));
    ASSERT_TRUE(t->IsOpen());
    // Either way Family ends with 3 records, and record 3's memo is the "note 2" that Create
    // wrote.
    EXPECT_EQ(t->LastRec(), 3u) << "fail " << fail;
    t->GoTo(3);
    EXPECT_EQ(t->FieldGet(3).text, "note 2");
    KW_CloseServer(t);
    if (fail) {
      // The temporary stays; the next rebuild stops at step 1 until it is removed.
      EXPECT_FALSE(engine_.UpdCreateOpenFile(Path("ZzTmpNew.adt"), kWithMemo, fresh, message));
      EXPECT_EQ(message, "The file to create already exists: " + Path("ZzTmpNew.adt"));
    }
    // In the success round ZzTmpNew no longer exists, so asserting true shows that deleting a
    // missing table and memo counts as success.
    ASSERT_TRUE(KW_DeleteFileAndMemo(Path("Family.adt"), message, fs_));
    ASSERT_TRUE(KW_DeleteFileAndMemo(Path("ZzTmpNew.adt"), message, fs_));
  }
}

// ---- The pass over genuine tables --------------------------------------------------------

using genuine::Cell;
using genuine::Field;
using genuine::Row;

// The family table of an earlier release as the genuine engine holds it, and the structure
// the pass gives it: a text widened, a field added.
const std::vector<Field> kOldFamily = {{"Fa_Code", genuine::kCharacter, 5},
                                       {"Fa_Amt", genuine::kDouble, 0, 2},
                                       {"Fa_Cnt", genuine::kInteger},
                                       {"Fa_Small", genuine::kShortInt},
                                       {"Fa_Note", genuine::kMemo}};
// Fa_Code widens from 5 to 8 and Fa_New is added; the other fields keep their types.
const StructureArray kNewFamilyStructure = {
    {"Fa_Code", "CHARACTER", 8, 0}, {"Fa_Amt", "DOUBLE", 8, 2}, {"Fa_Cnt", "INTEGER", 4, 0},
    {"Fa_Small", "SHORTINT", 2, 0}, {"Fa_Note", "MEMO", 9, 0},  {"Fa_New", "CHARACTER", 3, 0}};

// Five rows, of which the pass keeps three, in order: A1, the all-NULL row and B2, as
// DeletedRowsLeftOutNullsKept checks. The first memo holds 10,000 bytes.
const std::vector<Row> kFamilies = {
    {0x00,
     {Cell::Text("A1"), Cell::Number(1.25), Cell::Number(-7), Cell::Number(3),
      Cell::Memo(std::string(10000, 'n'))}},
    {0x05,
     {Cell::Text("GONE"), Cell::Number(9), Cell::Number(9), Cell::Number(9),
      Cell::Memo("deleted")}},
    {0x04, {Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null()}},
    {0x04,
     {Cell::Text("B2"), Cell::Number(0), Cell::Number(0), Cell::Number(0),
      Cell::Memo("123456789")}},
    {0x05, {}},
};

// Reads through the real file system. It returns false if the open or size query fails or if fewer
// bytes come back than the size.
bool ReadAll(const std::string& path, std::string& out) {
  std::unique_ptr<File> f;
  FileSystem& fs = *FileSystem::Default();
  uint64_t size = 0;
  size_t got = 0;
  if (!fs.Open(path, OpenMode::kRead, Share::kAny, f).ok() || !f->Size(size).ok()) return false;
  out.assign(size_t(size), '\0');
  // A zero size skips the read.
  return size == 0 || (f->Read(0, out.size(), &out[0], got).ok() && got == out.size());
}

// Uses a real temporary directory, since the writer writes real files. Each test connects an
// engine there and removes the whole tree afterwards.
class GenuinePassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("genuinepass");
    ASSERT_FALSE(dir_.empty());
    folder_ = dir_ + "/F1";
    ASSERT_TRUE(fs_.MakeDir(folder_).ok());
    std::string message;
    ASSERT_TRUE(engine_.AdsConnectToServer(dir_, "L", 0, message)) << message;
  }
  void TearDown() override { RemoveTree(dir_); }

  // The family table written by the writer; its files' bytes.
  genuine::Files Write(const std::vector<Field>& fields, const std::vector<Row>& rows,
                       const genuine::Options& options = genuine::Options()) {
    // Writes the table and memo into F1 and also builds the bytes in memory. Those bytes are
    // returned so a test can check the files on disk are unchanged after the pass.
    genuine::Files files;
    std::string message;
    EXPECT_TRUE(genuine::WriteGenuineTable(Table(), fields, rows, options, message) &&
                genuine::BuildGenuineTable(fields, rows, options, files, message))
        << message;
    return files;
  }
  // One conversion pass over F1/Family.adt to kNewFamilyStructure. The label "Family" yields the
  // "(Family File Update) " prefix on failure messages.
  bool Run(std::string& message) {
    ConversionParams p;
    p.folder = folder_;
    p.label = "Family";
    p.table_file = "Family.adt";
    p.structure = kNewFamilyStructure;
    EngineStore store(engine_);
    NullProgress progress;
    return RunConversionPass(p, store, progress, message);
  }
  std::string Table() const { return folder_ + "/Family.adt"; }
  std::string Memo() const { return folder_ + "/Family.adm"; }

  // Declared before engine_, which is constructed with a reference to it.
  FileSystem& fs_ = *FileSystem::Default();
  TableEngine engine_{fs_};
  std::string dir_, folder_;
};

// The live rows only, in their order; a NULL stays NULL in every type (a widened text too);
// the memos of 0 to 10,000 bytes whole, in a memo file as the genuine engine writes one.
TEST_F(GenuinePassTest, DeletedRowsLeftOutNullsKept) {
  Write(kOldFamily, kFamilies);
  std::string message;
  ASSERT_TRUE(Run(message)) << message;
  std::unique_ptr<engine::Table> t;
  ASSERT_TRUE(engine::Table::Open(fs_, Table(), false, t).ok());
  EXPECT_EQ(3u, t->LastRec());
  EXPECT_EQ(0u, t->DeletedRows());
  FieldValue v;
  t->GoTo(1);
  t->FieldGet(1, v);
  // "A1" is padded to the widened width of 8.
  EXPECT_EQ("A1      ", v.text);
  EXPECT_EQ(1.25, t->GetNumber(2));
  EXPECT_EQ(-7, t->GetNumber(3));
  t->FieldGet(5, v);
  EXPECT_EQ(std::string(10000, 'n'), v.text);
  t->GoTo(2);
  // Input row 3 was all NULL, and every old field stays NULL after the copy.
  for (int p = 1; p <= 5; ++p) EXPECT_TRUE(t->IsNull(p)) << kNewFamilyStructure[p - 1].name;
  EXPECT_FALSE(t->IsNull(6)) << "a new field starts blank";
  t->GoTo(3);
  t->FieldGet(1, v);
  EXPECT_EQ("B2      ", v.text);
  t->FieldGet(5, v);
  EXPECT_EQ("123456789", v.text);
  t.reset();
  genuine::MemoValues memos;
  ASSERT_TRUE(genuine::CheckMemoFile(Table(), memos, message)) << message;
  // One list per record; the NULL row's memo reads back as "".
  EXPECT_EQ((std::vector<std::vector<std::string>>{{std::string(10000, 'n')}, {""}, {"123456789"}}),
            memos.rows);
}

// Tables the engine refuses, at the open or on the walk: the pass fails under the table's
// own name with the engine's reason, and leaves both files as they were, with no
// temporary file beside them.
TEST_F(GenuinePassTest, RefusedTablesAreLeftAsTheyWere) {
  struct Case {
    const char* what;
    std::vector<Field> fields;
    // Sets one kind of damage in the writer's options; reason is a fragment the failure message
    // must contain.
    void (*spoil)(genuine::Options&);
    const char* reason;
  };
  std::vector<Field> with_logical = kOldFamily;
  // Fa_New is CHARACTER in the new structure: its values would have to be converted.
  with_logical.push_back({"Fa_New", genuine::kLogical});
  // Adds a NUMERIC field, which the engine refuses with "type code 2".
  std::vector<Field> with_numeric = kOldFamily;
  with_numeric.push_back({"Fa_Sum", genuine::kNumeric, 10});
  const Case cases[] = {
      {"dictionary", kOldFamily,
       [](genuine::Options& o) { o.damage.dictionary_path = "\\\\srv\\Tovin\\Tovin.add"; },
       "bound to a data dictionary"},
      {"encrypted", kOldFamily, [](genuine::Options& o) { o.damage.password_check = true; },
       "may be encrypted"},
      {"unknown type", with_numeric, [](genuine::Options&) {}, "type code 2"},
      {"descriptors", kOldFamily, [](genuine::Options& o) { o.damage.offset_skew = 2; },
       "The field 5 (Fa_Note) starts at"},
      {"size", kOldFamily, [](genuine::Options& o) { o.damage.count_skew = -1; },
       "does not agree with its record count"},
      {"memo header", kOldFamily, [](genuine::Options& o) { o.damage.header_byte_at = 9; },
       "memo file of the table is damaged"},
      {"memo file cut short", kOldFamily, [](genuine::Options& o) { o.damage.next_free = 5000; },
       "next free block 5000"},
      {"memo beyond next free", kOldFamily, [](genuine::Options& o) { o.damage.next_free = 129; },
       "Only 0 of the 5 records of the table"},
      {"memo reference's last byte", kOldFamily,
       [](genuine::Options& o) { o.damage.ninth_byte = 3; }, "Record 1, field Fa_Note"},
      {"a type the pass cannot convert", with_logical, [](genuine::Options&) {}, "Fa_New"},
  };
  // Each case writes a fresh pair of files and erases both at the end, so the next Write starts
  // from nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    genuine::Options options;
    c.spoil(options);
    const genuine::Files files = Write(c.fields, kFamilies, options);
    std::string message;
    EXPECT_FALSE(Run(message));
    // The message must start with the label prefix, name the table's path and the reason, and
    // never mention a ZzTmp name.
    EXPECT_EQ(0u, message.find("(Family File Update) ")) << message;
    EXPECT_NE(std::string::npos, message.find(Table())) << message;
    EXPECT_NE(std::string::npos, message.find(c.reason)) << message;
    EXPECT_EQ(std::string::npos, message.find("ZzTmp")) << message;
    std::string adt, adm;
    // Both files must still match the bytes Write built, byte for byte.
    EXPECT_TRUE(ReadAll(Table(), adt) && adt == files.adt) << "the table changed";
    EXPECT_TRUE(ReadAll(Memo(), adm) && adm == files.adm) << "the memo file changed";
    EXPECT_TRUE(fs_.List(folder_, "ZzTmp*", ListOptions()).empty());
    ASSERT_TRUE(fs_.Erase(Table()).ok());
    ASSERT_TRUE(fs_.Erase(Memo()).ok());
  }
}

}  // namespace
}  // namespace tovin
