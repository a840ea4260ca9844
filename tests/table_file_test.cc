// The table engine's files: round trips on the real and the in-memory file system, the
// conversions FieldPut refuses, damaged files and what a crash after Commit keeps.
// Genuine tables written by a writer of the tests' own are in the Genuine tests.
#include "engine/table.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>

#include "both_fs_fixture.h"
#include "engine/errors.h"
#include "platform/memfs.h"
#include "status_assert.h"

namespace tovin {
namespace engine {
namespace {

const char kDefs[] =
    "Name,CHARACTER,10,0;Amt,DOUBLE,8,2;Cnt,INTEGER,4,0;Small,SHORTINT,2,0;"
    "Note,MEMO,9,0";

std::vector<FieldDesc> Fields(const std::string& text) {
  std::vector<FieldDesc> fields;
  std::string message;
  EXPECT_TRUE(ParseFieldDefinitions(text, fields, message)) << message;
  return fields;
}

FieldValue Text(const std::string& t) {
  FieldValue v;
  v.SetText(t);
  return v;
}
FieldValue Num(double n) {
  FieldValue v;
  v.SetNumber(n);
  return v;
}

std::unique_ptr<Table> OpenOk(FileSystem& fs, const std::string& path, bool exclusive = true) {
  std::unique_ptr<Table> t;
  Status e;
  EXPECT_TRUE(Ok(Table::Open(fs, path, exclusive, t)));
  return t;
}

// Writes n records: Name "R<i>", Amt i/4, Cnt -i, Small i, Note a text growing with i.
void Fill(Table& t, int n, int from = 1) {
  for (int i = from; i <= n; ++i) {
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut(1, Text("R" + std::to_string(i))));
    ASSERT_TRUE(t.FieldPut(2, Num(i / 4.0)));
    ASSERT_TRUE(t.FieldPut(3, Num(-i)));
    ASSERT_TRUE(t.FieldPut(4, Num(i % 30000)));
    ASSERT_TRUE(t.FieldPut(5, Text(i % 3 ? std::string(size_t(i % 40 * 7), 'x') : "")));
  }
}

void Check(Table& t, int n) {
  ASSERT_EQ(t.LastRec(), uint32_t(n));
  FieldValue v;
  int i = 0;
  for (t.GoTop(); !t.EoF(); t.Skip(1)) {
    ++i;
    std::string name = "R" + std::to_string(i);
    t.FieldGet(1, v);
    ASSERT_EQ(v.text, name + std::string(10 - name.size(), ' ')) << i;
    t.FieldGet(2, v);
    ASSERT_EQ(v.number, i / 4.0);
    t.FieldGet(3, v);
    ASSERT_EQ(v.number, -i);
    t.FieldGet(4, v);
    ASSERT_EQ(v.number, i % 30000);
    t.FieldGet(5, v);
    ASSERT_EQ(v.kind, FieldValue::Kind::kText);
    ASSERT_EQ(v.text, i % 3 ? std::string(size_t(i % 40 * 7), 'x') : "") << i;
  }
  EXPECT_EQ(i, n);
}

class TableFsTest : public BothFsTest {};

// Enough records to cross several record windows and a memo flush.
TEST_P(TableFsTest, RoundTripAcrossReopen) {
  std::string path = dir_ + "/T.adt";
  Status e;
  ASSERT_TRUE(Ok(Table::Create(*fs_, path, Fields(kDefs))));
  EXPECT_TRUE(fs_->FileExists(dir_ + "/T.adm"));
  EXPECT_FALSE((e = Table::Create(*fs_, path, Fields(kDefs))).ok());
  EXPECT_EQ(e.code(), kErrTableExists);
  const int n = 40000;
  {
    auto t = OpenOk(*fs_, path);
    Fill(*t, n);
    Check(*t, n);  // read back before anything is flushed
    ASSERT_TRUE(Ok(t->Close()));
  }
  auto t = OpenOk(*fs_, path);
  Check(*t, n);
  // A memo rewritten in an early record, then a late one read: the window moves both ways.
  t->GoTo(2);
  ASSERT_TRUE(t->FieldPut(5, Text("changed")));
  ASSERT_TRUE(Ok(t->Close()));
  t = OpenOk(*fs_, path, false);
  FieldValue v;
  t->GoTo(2);
  t->FieldGet(5, v);
  EXPECT_EQ(v.text, "changed");
  t->GoTo(n);
  t->FieldGet(1, v);
  EXPECT_EQ(v.text.substr(0, 6), "R40000");
  EXPECT_FALSE(t->FieldPut(1, Text("x"))) << "a shared handle only reads";
  EXPECT_FALSE(t->Append());
}

// A reopened table holds only a few records in its window: appends after them must still
// find room, within that window and past it. Space reserved for more records than come
// leaves the file's size to the records (the reopen checks it against the header).
TEST_P(TableFsTest, AppendsAfterReopeningASmallTable) {
  const std::string path = dir_ + "/T.adt";
  Status e;
  ASSERT_TRUE(Ok(Table::Create(*fs_, path, Fields(kDefs))));
  for (const int upto : {3, 5, 9000}) {
    auto t = OpenOk(*fs_, path);
    t->Reserve(20000);
    Fill(*t, upto, upto == 3 ? 1 : int(t->LastRec()) + 1);
    ASSERT_TRUE(Ok(t->Close()));
    t = OpenOk(*fs_, path, false);
    Check(*t, upto);
  }
}

// Memos read back from the file in both directions, small ones next to ones too long to
// be read ahead with their neighbours.
TEST_P(TableFsTest, MemosReadBackInAnyOrder) {
  const std::string path = dir_ + "/M.adt";
  Status e;
  ASSERT_TRUE(Ok(Table::Create(*fs_, path, Fields("N,MEMO,9,0"))));
  auto memo = [](int i) {
    return std::string(size_t(i % 7 == 0 ? 70000 + i : i * 13), char('a' + i % 26));
  };
  const int n = 300;
  {
    auto t = OpenOk(*fs_, path);
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(t->Append());
      ASSERT_TRUE(t->FieldPut(1, Text(memo(i))));
    }
    ASSERT_TRUE(Ok(t->Close()));
  }
  auto t = OpenOk(*fs_, path, false);
  FieldValue v;
  for (int i = n; i >= 1; --i) {
    t->GoTo(uint32_t(i));
    t->FieldGet(1, v);
    ASSERT_EQ(v.text, memo(i)) << i;
  }
  for (int i = 1; i <= n; i += 2) {
    t->GoTo(uint32_t(i));
    t->FieldGet(1, v);
    ASSERT_EQ(v.text, memo(i)) << i;
  }
}

TEST_P(TableFsTest, NoMemoFileWithoutMemoFields) {
  Status e;
  ASSERT_TRUE(Ok(Table::Create(*fs_, dir_ + "/P.adt", Fields("A,CHARACTER,3,0"))));
  EXPECT_FALSE(fs_->FileExists(dir_ + "/P.adm"));
  auto t = OpenOk(*fs_, dir_ + "/P.adt");
  t->GoTop();
  EXPECT_TRUE(t->EoF());
  EXPECT_EQ(t->LastRec(), 0u);
  FieldValue v;
  t->FieldGet(1, v);
  EXPECT_EQ(v.text, "   ") << "at EoF a field reads blank";
  EXPECT_FALSE(t->FieldPut(1, Text("a"))) << "nothing to store into at EoF";
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, TableFsTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Mem" : "Posix"; });

TEST(FieldDefinitions, Cases) {
  const struct {
    std::string text;
    bool ok;
    uint32_t record_length;
  } cases[] = {
      {"A,CHARACTER,10,0", true, 5 + 10},
      {"a,character,1,0;B,double,8,2;C,Integer,4,0;D,SHORTINT,2,0;E,MEMO,9,0", true, 5 + 24},
      {"A,INTEGER,10,3", true, 5 + 4},  // a fixed type keeps its own width, decimals 0
      {"A,LOGICAL,1,0", false, 0},      // read, never created
      {std::string(128, 'N') + ",CHARACTER,1,0", true, 5 + 1},
      {std::string(129, 'N') + ",CHARACTER,1,0", false, 0},
      {"", false, 0},
      {"A,CHARACTER,10,0;", false, 0},
      {"A,CHARACTER,10", false, 0},
      {"A,TEXT,10,0", false, 0},
      {"A,CHARACTER,0,0", false, 0},
      {"A,CHARACTER,x,0", false, 0},
      {"A,CHARACTER,10,0;a,DOUBLE,8,0", false, 0},  // names are unique without regard to case
      {",CHARACTER,10,0", false, 0},
  };
  for (const auto& c : cases) {
    std::vector<FieldDesc> fields;
    std::string message;
    bool ok = ParseFieldDefinitions(c.text, fields, message);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ok, c.ok) << c.text << ": " << message;
    if (ok && c.ok) {
      EXPECT_EQ(fields.back().offset + fields.back().width, c.record_length) << c.text;
    }
    if (!ok) {
      EXPECT_FALSE(message.empty()) << c.text;
    }
  }
}

TEST(FieldPut, ConvertsOnlyWithoutLoss) {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/C.adt", Fields(kDefs))));
  auto t = OpenOk(fs, "/d/C.adt");
  ASSERT_TRUE(t->Append());
  static const struct {
    int pos;
    FieldValue value;
    bool ok;
    const char* text;  // the CHARACTER field afterwards
    double number;     // the numeric field afterwards
  } cases[] = {
      {1, Text("abc"), true, "abc       ", 0},
      {1, Text("abcdefghij   "), true, "abcdefghij", 0},  // only trailing blanks are cut
      {1, Text("abcdefghijk"), false, "", 0},
      {1, Num(5), false, "", 0},
      {1, FieldValue(), false, "", 0},
      {2, Num(1.23456), true, nullptr, 1.23456},  // DOUBLE keeps what it is given
      {2, Text("1"), false, nullptr, 0},
      {3, Num(2147483647), true, nullptr, 2147483647},
      {3, Num(-2147483647.0), true, nullptr, -2147483647.0},
      {3, Num(-2147483648.0), false, nullptr, 0},  // the NULL marker: no value
      {2, Num(-1.6e-322), true, nullptr, 0},       // DOUBLE's NULL marker: reads as NULL, 0
      {3, Num(2147483648.0), false, nullptr, 0},
      {3, Num(1.5), false, nullptr, 0},
      {4, Num(-32767), true, nullptr, -32767},
      {4, Num(-32768), false, nullptr, 0},  // SHORTINT's NULL
      {4, Num(32768), false, nullptr, 0},
      {4, Num(0.0 / 0.0), false, nullptr, 0},
      {5, Num(1), false, nullptr, 0},
      {0, Text("a"), false, nullptr, 0},
      {6, Num(1), false, nullptr, 0},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const auto& c = cases[i];
    FieldValue before, after;
    t->FieldGet(c.pos, before);
    EXPECT_EQ(t->FieldPut(c.pos, c.value), c.ok) << "case " << i;
    t->FieldGet(c.pos, after);
    if (!c.ok) {
      EXPECT_EQ(after.text, before.text) << "case " << i << " changed the field";
      EXPECT_EQ(after.number, before.number) << "case " << i << " changed the field";
    } else if (c.text) {
      EXPECT_EQ(after.text, c.text) << "case " << i;
    } else {
      EXPECT_EQ(after.number, c.number) << "case " << i;
    }
  }
}

// Two tables side by side, each with one blank record: a written through a shortcut, b
// through the general call it must agree with.
class FieldShortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.AddDir("/d");
    ASSERT_TRUE(Ok(Table::Create(fs, "/d/A.adt", Fields(kDefs))));
    ASSERT_TRUE(Ok(Table::Create(fs, "/d/B.adt", Fields(kDefs))));
    a = OpenOk(fs, "/d/A.adt"), b = OpenOk(fs, "/d/B.adt");
    ASSERT_TRUE(a->Append());
    ASSERT_TRUE(b->Append());
  }
  MemFileSystem fs;
  Status e;
  std::unique_ptr<Table> a, b;
};

TEST_F(FieldShortcuts, NumbersAgreeWithTheGeneralCalls) {
  const double values[] = {1.25, -3, 40000, 2147483648.0, 0.0 / 0.0};
  auto same = [&](const char* where) {
    for (int pos = 0; pos <= 6; ++pos) {
      FieldValue v;
      b->FieldGet(pos, v);
      const double want = v.kind == FieldValue::Kind::kNumber ? v.number : 0;
      const double got = a->GetNumber(pos);
      EXPECT_TRUE(got == want || (got != got && want != want))
          << where << ", position " << pos << ": " << got << " against " << want;
    }
  };
  for (const double n : values)
    for (int pos = 0; pos <= 6; ++pos)
      EXPECT_EQ(a->PutNumber(pos, n), b->FieldPut(pos, Num(n))) << n << " at " << pos;
  same("on the record");
  a->GoTo(2), b->GoTo(2);
  same("at the end");
  EXPECT_FALSE(a->PutNumber(2, 1)) << "nothing to write at the end";
  ASSERT_TRUE((e = a->Close()).ok() && (e = b->Close()).ok()) << e.text();
  a = OpenOk(fs, "/d/A.adt", false), b = OpenOk(fs, "/d/B.adt", false);
  same("read back shared");
  EXPECT_FALSE(a->PutNumber(2, 1)) << "a shared handle does not write";
}

TEST_F(FieldShortcuts, TextsAgreeWithTheGeneralCalls) {
  // Longest first: a shorter text after a longer one must not keep the longer one's tail.
  for (const std::string text : {"ten chars!", "Y", "", "eleven char", "12.5"}) {
    for (int pos = 0; pos <= 6; ++pos) {
      EXPECT_EQ(a->PutChars(pos, text.data(), text.size()), b->FieldPut(pos, Text(text)))
          << "'" << text << "' at " << pos;
      FieldValue x, y;
      a->FieldGet(pos, x);
      b->FieldGet(pos, y);
      EXPECT_TRUE(x.kind == y.kind && x.text == y.text && x.number == y.number)
          << "'" << text << "' at " << pos << ": '" << x.text << "' against '" << y.text << "'";
      const char* chars = nullptr;
      size_t n = 0;
      EXPECT_EQ(a->CharsOf(pos, chars, n), pos == 1) << "only a CHARACTER field has its bytes";
      if (pos == 1) {
        EXPECT_EQ(std::string(chars, n), y.text);
      }
    }
  }
}

// A table and memo file with three records, as bytes.
struct Image {
  std::string table, memo;
};

// Where things are in MakeImage's table (kDefs): 5 fields, records of 5 + 10 + 8 + 4 + 2 + 9.
constexpr size_t kDataOffset = 400 + 200 * 5, kRecordLength = 38;
constexpr size_t kNoteAt = 5 + 10 + 8 + 4 + 2;  // the memo reference within a record

Image MakeImage() {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  EXPECT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields(kDefs))));
  {
    auto t = OpenOk(fs, "/d/T.adt");
    Fill(*t, 3);
    EXPECT_TRUE(Ok(t->Close()));
  }
  return {fs.Contents("/d/T.adt"), fs.Contents("/d/T.adm")};
}

// Opens the image and reads every field of every record; returns the open's code, or the
// walk's when the rows could not all be read (every record must then not have been seen).
uint32_t OpenAndWalk(const Image& image, bool with_memo = true) {
  MemFileSystem fs;
  fs.AddFile("/d/T.adt", image.table);
  if (with_memo) fs.AddFile("/d/T.adm", image.memo);
  std::unique_ptr<Table> t;
  Status e;
  if (!(e = Table::Open(fs, "/d/T.adt", true, t)).ok()) {
    EXPECT_NE(e.code(), 0u);
    EXPECT_FALSE(e.text().empty());
    return e.code();
  }
  FieldValue v;
  uint32_t seen = 0;
  for (t->GoTop(); !t->EoF(); t->Skip(1), ++seen)
    for (uint32_t p = 1; p <= t->FCount(); ++p) t->FieldGet(int(p), v);
  if (!t->ReadFailure().ok()) {
    EXPECT_LT(seen, t->LastRec());
    return t->ReadFailure().code();
  }
  EXPECT_EQ(seen + t->DeletedRows(), t->LastRec());
  return 0;
}

TEST(Damaged, EveryTruncationFailsCleanly) {
  Image good = MakeImage();
  ASSERT_EQ(OpenAndWalk(good), 0u);
  for (size_t n = 0; n < good.table.size(); ++n) {
    Image cut = good;
    cut.table.resize(n);
    EXPECT_NE(OpenAndWalk(cut), 0u) << "table cut at " << n;
  }
  // A memo file cut short: its header, or its next free block beyond its end, or (cut inside
  // its last block) a reference beyond its end, which the walk meets.
  for (size_t n = 0; n < good.memo.size(); ++n) {
    Image cut = good;
    cut.memo.resize(n);
    const uint32_t code = OpenAndWalk(cut);
    EXPECT_TRUE(code == kErrMemoDamaged || code == kErrMemoReference) << "memo cut at " << n;
  }
}

// One byte set in a good table: what an open refuses, what a walk meets.
TEST(Damaged, Cases) {
  const Image good = MakeImage();
  const size_t note = kDataOffset + kNoteAt;  // record 1's memo reference
  static const struct {
    const char* what;
    size_t offset;  // where one byte is set
    char byte;
    uint32_t code;
  } cases[] = {
      {"signature", 0, 'X', kErrNotATable},
      {"signature's NUL", 15, '!', kErrNotATable},
      {"record count beyond the file", 24 + 1, 1, kErrSizeMismatch},
      {"data offset", 32, 99, kErrDamaged},
      {"record length", 36, 99, kErrDamaged},
      {"field count", 358, 6, kErrDamaged},
      {"dictionary path", 92, 'D', kErrDictionary},
      {"password check", 56, 1, kErrEncrypted},
      {"field type unknown", 400 + 129, 2, kErrFieldType},
      {"field type code high byte", 400 + 130, 1, kErrFieldType},
      {"field offset", 400 + 200 + 131, 3, kErrDamaged},
      {"field offset high bytes", 400 + 200 + 133, 1, kErrDamaged},
      {"length's upper half", 400 + 137, 1, kErrDamaged},
      {"DOUBLE length", 400 + 200 + 135, 9, kErrDamaged},
      {"MEMO length", 400 + 800 + 135, 16, kErrDamaged},  // a compressed memo: not read
      {"row status", kDataOffset, 0x07, kErrDamagedRow},
      {"row prefix", kDataOffset + 2, 1, kErrDamagedRow},
      {"memo block far out", note + 3, 0x7f, kErrMemoReference},
      {"memo length far out", note + 7, 0x7f, kErrMemoReference},
      {"memo block inside the header", note, 1, kErrMemoReference},
      {"memo reference's last byte", note + 8, 1, kErrMemoReference},
      // Unexplained bytes the genuine engine writes 0 are read past, as genuine tables with
      // bytes there (flag 0x10, test.adt's descriptor bytes 196-199) must be.
      {"flag 0x10", 88, 0x11, 0},
      {"descriptor tail", 400 + 196, 7, 0},
      {"deleted row", kDataOffset + kRecordLength, 0x05, 0},
      {"older live row", kDataOffset, 0x00, 0},
  };
  for (const auto& c : cases) {
    Image bad = good;
    bad.table[c.offset] = c.byte;
    EXPECT_EQ(OpenAndWalk(bad), c.code) << c.what;
  }
  Image memo_header = good;
  memo_header.memo[7] = 16;  // block size 16
  EXPECT_EQ(OpenAndWalk(memo_header), kErrMemoDamaged);
  memo_header = good;
  memo_header.memo[100] = 1;
  EXPECT_EQ(OpenAndWalk(memo_header), kErrMemoDamaged);
  EXPECT_EQ(OpenAndWalk(good, false), kErrMemoMissing);
}

// A header that counts fewer or more records than the file holds is refused, however far
// off, and the refusal changes nothing: converting it would lose or invent records.
TEST(Damaged, HeaderCountMustMatchTheFileSize) {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields("Name,CHARACTER,10,0"))));
  {
    auto t = OpenOk(fs, "/d/T.adt");
    for (int i = 0; i < 3000; ++i) ASSERT_TRUE(t->Append());
    ASSERT_TRUE(Ok(t->Close()));
  }
  const std::string good = fs.Contents("/d/T.adt");
  ASSERT_EQ(400u + 200 + 3000 * 15, good.size());
  auto with_count = [&](uint32_t count) {
    std::string bad = good;
    for (int i = 0; i < 4; ++i) bad[24 + i] = char(count >> (8 * i));
    return bad;
  };
  const struct {
    const char* what;
    std::string image;
  } cases[] = {
      {"counts 10 of 3000", with_count(10)},
      {"counts 2999", with_count(2999)},
      {"counts 3001", with_count(3001)},
      {"counts none", with_count(0)},
      {"one byte more", good + "x"},
      {"one byte less", good.substr(0, good.size() - 1)},
      {"a record less", good.substr(0, good.size() - 15)},
      {"a record more", good + std::string(15, ' ')},
  };
  for (const auto& c : cases) {
    for (bool exclusive : {true, false}) {
      MemFileSystem other;
      other.AddFile("/d/T.adt", c.image);
      std::unique_ptr<Table> t;
      EXPECT_FALSE((e = Table::Open(other, "/d/T.adt", exclusive, t)).ok()) << c.what;
      EXPECT_EQ(kErrSizeMismatch, e.code()) << c.what;
      EXPECT_EQ(ErrorKind::kDamaged, e.kind()) << c.what;
      EXPECT_NE(std::string::npos, e.text().find("does not agree")) << e.text();
      EXPECT_EQ(c.image, other.Contents("/d/T.adt")) << c.what << ": the refusal wrote";
    }
  }
}

TEST(Damaged, MemoFileShorterOrLongerThanItsHeaderSays) {
  Image good = MakeImage();
  Image cut = good;
  cut.memo.resize(good.memo.size() - 8);  // the last memo's block is gone
  EXPECT_EQ(OpenAndWalk(cut), kErrMemoDamaged);
  Image longer = good;
  longer.memo += std::string(8, 'x');  // a memo written but never committed: harmless
  EXPECT_EQ(OpenAndWalk(longer), 0u);
}

// Two references to the same memo blocks: the walk stops at the second, naming record and
// field; the references of a deleted row are not looked at (its blocks may serve another).
TEST(Damaged, OverlappingMemoReferences) {
  const Image good = MakeImage();
  auto ref = [&](int record) { return kDataOffset + kRecordLength * (record - 1) + kNoteAt; };
  // Records 1 and 2 have memos (Fill: every record i with i % 3 != 0).
  Image shared = good;
  shared.table.replace(ref(2), 9, good.table.substr(ref(1), 9));
  MemFileSystem fs;
  fs.AddFile("/d/T.adt", shared.table);
  fs.AddFile("/d/T.adm", shared.memo);
  auto t = OpenOk(fs, "/d/T.adt", false);
  uint32_t seen = 0;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) ++seen;
  EXPECT_EQ(0u, seen) << "the first window holds both: no record is given out";
  EXPECT_EQ(kErrMemoReference, t->ReadFailure().code());
  EXPECT_NE(std::string::npos, t->ReadFailure().text().find("Record 2, field Note"))
      << t->ReadFailure().text();
  Image deleted = shared;
  deleted.table[kDataOffset] = 0x05;  // record 1 deleted: record 2 alone has those blocks
  EXPECT_EQ(OpenAndWalk(deleted), 0u);
}

// Why an open failed, as a code for the callers and a kind for recovery.
TEST(OpenErrors, CodesAndKinds) {
  const Image good = MakeImage();
  MemFileSystem fs;
  fs.AddFile("/d/T.adt", good.table);
  fs.AddFile("/d/T.adm", good.memo);
  fs.AddFile("/d/NoMemo.adt", good.table);
  fs.AddFile("/d/Junk.adt", "not a table at all, not even close to one");
  fs.AddFile("/d/Ro.adt", good.table);
  fs.AddFile("/d/Ro.adm", good.memo);
  fs.SetReadOnly("/d/Ro.adt", true);
  fs.AddDir("/d/Folder.adt");
  std::unique_ptr<Table> held = OpenOk(fs, "/d/T.adt");
  static const struct {
    const char* path;
    bool exclusive;
    uint32_t code;
    ErrorKind kind;
  } cases[] = {
      {"/d/None.adt", true, kErrNotFound, ErrorKind::kMissing},
      {"/d/Nowhere/T.adt", false, kErrNotFound, ErrorKind::kMissing},
      {"/d/T.adt", true, kErrInUse, ErrorKind::kInUse},
      {"/d/T.adt", false, kErrInUse, ErrorKind::kInUse},
      {"/d/NoMemo.adt", false, kErrMemoMissing, ErrorKind::kDamaged},
      {"/d/Junk.adt", false, kErrNotATable, ErrorKind::kDamaged},
      {"/d/Ro.adt", true, kErrIo, ErrorKind::kDenied},
      {"/d/Folder.adt", false, kErrIo, ErrorKind::kDenied},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Table> t;
    Status e;
    EXPECT_FALSE((e = Table::Open(fs, c.path, c.exclusive, t)).ok()) << c.path;
    EXPECT_EQ(c.code, e.code()) << c.path << ": " << e.text();
    EXPECT_EQ(c.kind, e.kind()) << c.path << ": " << e.text();
  }
  std::unique_ptr<Table> t;
  Status e;
  EXPECT_TRUE(Ok(Table::Open(fs, "/d/Ro.adt", false, t))) << "read-only opens shared";
  // Names in another case, the memo file's too.
  held.reset();
  EXPECT_TRUE(Ok(Table::Open(fs, "/D/t.ADT", true, t)));
  // A device that fails: the file system's kind and words come along.
  held.reset();
  t.reset();
  fs.Crash();
  EXPECT_FALSE((e = Table::Open(fs, "/d/T.adt", false, t)).ok());
  EXPECT_EQ(kErrIo, e.code());
  EXPECT_EQ(ErrorKind::kIo, e.kind());
  EXPECT_NE(std::string::npos, e.text().find("A device attached to the system is not functioning."))
      << e.text();
}

TEST(Durability, DestructorMakesNothingDurable) {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields(kDefs))));
  {
    auto t = OpenOk(fs, "/d/T.adt");
    Fill(*t, 5);
    ASSERT_TRUE(Ok(t->Commit()));
    // Far more than a window of appends: some reach the file through the writer.
    for (int i = 0; i < 60000; ++i) ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->FieldPut(1, Text("gone")));
  }  // dropped without Commit or Close: what it appended is cut off again
  uint64_t size = 0;
  ASSERT_TRUE(fs.FileSize("/d/T.adt", size));
  EXPECT_EQ(kDataOffset + 5 * kRecordLength, size);
  {
    auto t = OpenOk(fs, "/d/T.adt", false);
    Check(*t, 5);
  }
  auto t = OpenOk(fs, "/d/T.adt");
  Check(*t, 5);
  Fill(*t, 7, 6);
  ASSERT_TRUE(Ok(t->Close()));
  t = OpenOk(fs, "/d/T.adt");
  Check(*t, 7);
}

// A disk that fills during a long append run: the failure says "no space", nothing
// committed before is lost, and the table stays one the engine opens.
TEST(Durability, FullDiskDuringAnAppendRun) {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields(kDefs))));
  {
    auto t = OpenOk(fs, "/d/T.adt");
    Fill(*t, 5);
    ASSERT_TRUE(Ok(t->Close()));
  }
  fs.SetCapacity(3u << 20);
  {
    auto t = OpenOk(fs, "/d/T.adt");
    bool failed = false;
    for (int i = 0; i < 200000 && !failed; ++i) failed = !t->Append();
    if (failed) {
      EXPECT_EQ(kErrIo, t->LastError().code());
      EXPECT_EQ(ErrorKind::kNoSpace, t->LastError().kind()) << t->LastError().text();
    }
    EXPECT_FALSE((e = t->Commit()).ok());
    EXPECT_EQ(ErrorKind::kNoSpace, e.kind()) << e.text();
    EXPECT_NE(std::string::npos, e.text().find("There is not enough space on the disk."))
        << e.text();
    EXPECT_FALSE((e = t->Close()).ok());
  }
  auto t = OpenOk(fs, "/d/T.adt");
  Check(*t, 5);
}

// The header's count as the file holds it.
uint32_t CountIn(const std::string& table) {
  uint32_t count = 0;
  for (int i = 3; i >= 0; --i) count = (count << 8) | uint8_t(table[24 + i]);
  return count;
}

// A run of appends and its commit with a crash at every mutating operation: the table
// afterwards counts the records of before or all of them, and every record it counts is
// there whole. Rows an unfinished run left beyond the count make the open refuse the table
// (no guess at whose bytes they are; the update's passes work on a table that recovery
// removes); cut off, the table is the one of before.
TEST(Durability, AppendRunAtEveryCrashPoint) {
  const char kWide[] = "Name,CHARACTER,10,0;Pad,CHARACTER,3000,0;Note,MEMO,9,0";
  MemFileSystem image;
  image.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(image, "/d/T.adt", Fields(kWide))));
  auto run = [&](MemFileSystem& fs, int from, int to) {
    std::unique_ptr<Table> t;
    Status e;
    if (!(e = Table::Open(fs, "/d/T.adt", true, t)).ok()) return false;
    for (int i = from; i <= to; ++i) {
      if (!t->Append() || !t->FieldPut(1, Text("R" + std::to_string(i))) ||
          !t->FieldPut(3, Text(std::string(size_t(i % 50), 'n'))))
        return false;
    }
    return (e = t->Close()).ok();
  };
  ASSERT_TRUE(run(image, 1, 3));
  const std::string table = image.Contents("/d/T.adt"), memo = image.Contents("/d/T.adm");
  const uint64_t record = 5 + 10 + 3000 + 9, data = 400 + 200 * 3;
  const int n = 1000;  // three windows of 3 KB records
  uint64_t points = 0;
  {
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", table);
    fs.AddFile("/d/T.adm", memo);
    ASSERT_TRUE(run(fs, 4, n));
    points = fs.MutatingOps();
  }
  ASSERT_GT(points, 8u);
  int refused = 0;
  for (uint64_t at = 1; at <= points + 1; ++at) {
    SCOPED_TRACE("crash at " + std::to_string(at) + " of " + std::to_string(points));
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", table);
    fs.AddFile("/d/T.adm", memo);
    fs.CrashAtOp(at);
    run(fs, 4, n);
    fs.Restart();
    std::string after = fs.Contents("/d/T.adt");
    const uint32_t counted = CountIn(after);
    ASSERT_TRUE(counted == 3 || counted == uint32_t(n)) << counted;
    ASSERT_GE(after.size(), data + counted * record) << "a counted record is missing";
    if (after.size() > data + counted * record) {
      std::unique_ptr<Table> t;
      EXPECT_EQ(kErrSizeMismatch, Table::Open(fs, "/d/T.adt", false, t).code());
      EXPECT_EQ(3u, counted) << "only an unfinished run leaves rows beyond the count";
      EXPECT_EQ(table, after.substr(0, table.size())) << "the committed records changed";
      ++refused;
      after.resize(size_t(data + counted * record));  // what the run's owner removes
      fs.AddFile("/d/T.adt", after);
    }
    for (bool exclusive : {false, true}) {
      std::unique_ptr<Table> t;
      ASSERT_TRUE(Ok(Table::Open(fs, "/d/T.adt", exclusive, t)));
      ASSERT_EQ(counted, t->LastRec());
      FieldValue v;
      for (uint32_t r : {1u, counted}) {
        t->GoTo(r);
        t->FieldGet(1, v);
        EXPECT_EQ("R" + std::to_string(r), v.text.substr(0, v.text.find(' ')));
        t->FieldGet(3, v);
        EXPECT_EQ(std::string(r % 50, 'n'), v.text);
      }
      EXPECT_TRUE(t->ReadFailure().ok()) << t->ReadFailure().text();
    }
  }
  EXPECT_GT(refused, 0) << "no crash left rows beyond the count: the sweep saw nothing";
}

TEST(Damaged, BadMemoReferenceEndsTheWalk) {
  Image bad = MakeImage();
  bad.table[kDataOffset + 2 * kRecordLength + kNoteAt - kRecordLength + 3] = 0x40;  // record 2
  MemFileSystem fs;
  fs.AddFile("/d/T.adt", bad.table);
  fs.AddFile("/d/T.adm", bad.memo);
  auto t = OpenOk(fs, "/d/T.adt");
  t->GoTop();
  EXPECT_TRUE(t->EoF()) << "the window with the bad reference gives out no record";
  EXPECT_EQ(kErrMemoReference, t->ReadFailure().code());
  EXPECT_NE(std::string::npos, t->ReadFailure().text().find("Record 2, field Note: its reference "))
      << t->ReadFailure().text();
  EXPECT_EQ(kErrMemoReference, t->LastError().code());
  EXPECT_FALSE(t->Append()) << "nothing more is done with a table found damaged";
  t->GoTo(1);
  EXPECT_TRUE(t->EoF());
  EXPECT_EQ(0u, t->DeletedRows());
}

TEST(Durability, CommittedRecordsSurviveACrash) {
  MemFileSystem fs, after;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields(kDefs))));
  {
    auto t = OpenOk(fs, "/d/T.adt");
    Fill(*t, 5);
    ASSERT_TRUE(Ok(t->Commit()));
    ASSERT_TRUE(t->Append());  // never committed
    ASSERT_TRUE(t->FieldPut(5, Text("lost")));
    t->GoTo(1);  // moves the window, so the new record reaches the file unsynced
    fs.DropUnsyncedData();
    // What the disk holds at the power cut; the handle's later close does not count.
    after.AddFile("/d/T.adt", fs.Contents("/d/T.adt"));
    after.AddFile("/d/T.adm", fs.Contents("/d/T.adm"));
  }
  auto t = OpenOk(after, "/d/T.adt");
  Check(*t, 5);
}

TEST(Durability, FailedWriteIsReported) {
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/T.adt", Fields("A,CHARACTER,4,0"))));
  auto t = OpenOk(fs, "/d/T.adt");
  ASSERT_TRUE(t->Append());
  fs.FailNth(FsOp::kSync, 1);
  EXPECT_FALSE((e = t->Commit()).ok());
  EXPECT_EQ(e.code(), kErrIo);
  EXPECT_TRUE(Ok(t->Commit())) << "the next commit writes it";
  Status create;
  fs.FailNth(FsOp::kWrite, 1);
  EXPECT_FALSE((create = Table::Create(fs, "/d/U.adt", Fields("A,MEMO,9,0"))).ok());
  EXPECT_EQ(create.code(), kErrCreate);
  EXPECT_FALSE(fs.Exists("/d/U.adt")) << "a failed creation leaves nothing behind";
}

#ifndef _WIN32  // processes by fork
// Real processes killed at random moments of an append run and its commit: the table
// counts the records of before or all of them afterwards, every one of them whole. What a
// killed run left beyond the count is refused until it is cut off (as recovery removes the
// table an update's pass was filling), never taken for records.
TEST(Durability, KilledAppendRunsNeverCountWhatIsNotThere) {
  char tmpl[] = "/tmp/table_kill_test.XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, path = dir + "/T.adt";
  FileSystem& fs = *FileSystem::Default();
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, path, Fields(kDefs))));
  uint32_t expect = 0;
  const int kRun = 150000;  // several windows, a write-behind thread and a memo flush
  int killed = 0;
  for (int round = 0; round < 12; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::unique_ptr<Table> t;
      Status ce;
      if (!(ce = Table::Open(fs, path, true, t)).ok()) _exit(2);
      FieldValue v;
      v.SetText(std::string(20, 'm'));
      for (int i = 0; i < kRun; ++i)
        if (!t->Append() || !t->FieldPut(5, v)) _exit(3);
      _exit((ce = t->Close()).ok() ? 0 : 4);
    }
    usleep(useconds_t(500 + round * 1500));  // from the open to past the commit
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
      ASSERT_EQ(0, WEXITSTATUS(status)) << "round " << round;
    }
    if (WIFSIGNALED(status)) ++killed;
    std::unique_ptr<Table> t;
    Status opened = Table::Open(fs, path, false, t);
    if (opened.code() == kErrSizeMismatch) {
      // The tail of a run that never counted it: the table of before is what remains.
      t.reset();
      ASSERT_EQ(0, truncate(path.c_str(), off_t(kDataOffset + uint64_t(expect) * kRecordLength)));
      opened = Table::Open(fs, path, false, t);
    }
    ASSERT_TRUE(Ok(opened)) << "round " << round;
    const uint32_t n = t->LastRec();
    ASSERT_TRUE(n == expect || n == expect + kRun) << n << " after " << expect;
    FieldValue v;
    t->GoTo(n);
    t->FieldGet(5, v);
    if (n) {
      EXPECT_EQ(std::string(20, 'm'), v.text) << "round " << round;
    }
    expect = n;
    uint64_t size = 0;
    ASSERT_TRUE(fs.FileSize(path, size));
    EXPECT_EQ(kDataOffset + uint64_t(expect) * kRecordLength, size) << "round " << round;
  }
  EXPECT_GT(killed, 0) << "every run finished before its kill: nothing was tried";
  system(("rm -rf " + dir).c_str());
}
#endif

TEST(Durability, MoveAfterFailedWriteStaysInBounds) {
  // Wide records: a window holds only a few, so record 40 lies in another window.
  MemFileSystem fs;
  fs.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, "/d/W.adt", Fields("A,CHARACTER,60000,0"))));
  auto t = OpenOk(fs, "/d/W.adt");
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(t->Append());
    ASSERT_TRUE(t->FieldPut(1, Text("r" + std::to_string(i))));
  }
  ASSERT_TRUE(Ok(t->Commit()));
  t->GoTo(1);
  ASSERT_TRUE(t->FieldPut(1, Text("changed")));
  fs.FailNth(FsOp::kWrite, 1);
  t->GoTo(40);  // the changed window cannot be written, so the move cannot happen
  EXPECT_TRUE(t->EoF());
  FieldValue v;
  t->FieldGet(1, v);
  EXPECT_EQ(v.text, std::string(60000, ' '));
  EXPECT_FALSE(t->FieldPut(1, Text("x")));
  ASSERT_TRUE(Ok(t->Commit())) << "the next commit writes the change";
  t->GoTo(40);
  t->FieldGet(1, v);
  EXPECT_EQ(v.text.substr(0, 3), "r40");
  t->GoTo(1);
  t->FieldGet(1, v);
  EXPECT_EQ(v.text.substr(0, 7), "changed");
}

}  // namespace
}  // namespace engine
}  // namespace tovin
