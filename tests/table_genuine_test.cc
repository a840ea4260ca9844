// Tables as the genuine engine leaves them, written by the tests' own writer
// (genuine_table_writer.h) and read through the engine: live rows of either status, deleted
// rows, NULLs of every type, the types the engine only reads, memos of every length, long
// names; every table it must refuse, left as it was; the tables it makes itself, byte for
// byte what the writer makes; and a table rewritten in place, changed only where it was.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/errors.h"
#include "engine/table.h"
#include "engine/table_peek.h"
#include "genuine_table_writer.h"
#include "platform/memfs.h"
#include "status_assert.h"

namespace tovin {
namespace engine {
namespace {

using genuine::Cell;
using genuine::Field;
using genuine::Row;

genuine::Files Build(const std::vector<Field>& fields, const std::vector<Row>& rows,
                     const genuine::Options& options = genuine::Options()) {
  genuine::Files files;
  std::string message;
  EXPECT_TRUE(genuine::BuildGenuineTable(fields, rows, options, files, message)) << message;
  return files;
}

// The files on an in-memory disk as /d/T.adt (and /d/T.adm).
void Put(MemFileSystem& fs, const genuine::Files& files) {
  fs.AddFile("/d/T.adt", files.adt);
  if (files.has_adm) fs.AddFile("/d/T.adm", files.adm);
}

std::unique_ptr<Table> OpenOk(FileSystem& fs, bool exclusive = false) {
  std::unique_ptr<Table> t;
  Status e;
  EXPECT_TRUE(Ok(Table::Open(fs, "/d/T.adt", exclusive, t)));
  return t;
}

// Every type the engine reads, in one table.
const std::vector<Field> kEveryType = {
    {"Char", genuine::kCharacter, 6}, {"CiChar", genuine::kCiCharacter, 4},
    {"Memo", genuine::kMemo},         {"Dbl", genuine::kDouble, 0, 2},
    {"Int", genuine::kInteger},       {"Short", genuine::kShortInt},
    {"Logic", genuine::kLogical},     {"Day", genuine::kDate},
    {"Time", genuine::kTime},         {"Stamp", genuine::kTimestamp},
    {"Cur", genuine::kCurDouble},     {"Money", genuine::kMoney},
    {"Bin", genuine::kBinary},        {"Img", genuine::kImage},
    {"Id", genuine::kAutoInc},
};

Row Values(uint8_t status, int id) {
  const double stamp = double(genuine::JulianDay(2015, 1, 5)) * 86400000.0 + 45296789;
  return {status,
          {Cell::Text("caf\xe9"), Cell::Text("Ab"), Cell::Memo("a note"), Cell::Number(-2.5),
           Cell::Number(-7), Cell::Number(300), Cell::Text("T"),
           Cell::Number(genuine::JulianDay(2008, 7, 1)), Cell::Number(45296789),
           Cell::Number(stamp), Cell::Number(0.25), Cell::Number(199.99),
           Cell::Memo(std::string("\0\x01\xff", 3)), Cell::Memo("GIF"), Cell::Number(id)}};
}

// A row with every field NULL (AUTOINC has no NULL: its value).
Row Nulls(uint8_t status, int id) {
  Row r{status, std::vector<Cell>(kEveryType.size(), Cell::Null())};
  r.cells.back() = Cell::Number(id);
  return r;
}

// What FieldGet gives for Values' row: kind, text, number.
struct Want {
  FieldValue::Kind kind;
  const char* text;
  double number;
};
const Want kValues[] = {
    {FieldValue::Kind::kText, "caf\xe9  ", 0},
    {FieldValue::Kind::kText, "Ab  ", 0},
    {FieldValue::Kind::kText, "a note", 0},
    {FieldValue::Kind::kNumber, "", -2.5},
    {FieldValue::Kind::kNumber, "", -7},
    {FieldValue::Kind::kNumber, "", 300},
    {FieldValue::Kind::kLogical, "", 1},
    {FieldValue::Kind::kText, "20080701", 0},
    {FieldValue::Kind::kText, "12:34:56.789", 0},
    {FieldValue::Kind::kText, "20150105 12:34:56.789", 0},
    {FieldValue::Kind::kNumber, "", 0.25},
    {FieldValue::Kind::kNumber, "", 199.99},
    {FieldValue::Kind::kText, "", 0},  // the three bytes, below
    {FieldValue::Kind::kText, "GIF", 0},
    {FieldValue::Kind::kNumber, "", 0},  // the row's id, below
};
// And for a NULL: the type's empty value.
const Want kEmpty[] = {
    {FieldValue::Kind::kText, "      ", 0},
    {FieldValue::Kind::kText, "    ", 0},
    {FieldValue::Kind::kText, "", 0},
    {FieldValue::Kind::kNumber, "", 0},
    {FieldValue::Kind::kNumber, "", 0},
    {FieldValue::Kind::kNumber, "", 0},
    {FieldValue::Kind::kLogical, "", 0},
    {FieldValue::Kind::kText, "        ", 0},
    {FieldValue::Kind::kText, "            ", 0},
    {FieldValue::Kind::kText, "                     ", 0},
    {FieldValue::Kind::kNumber, "", 0},
    {FieldValue::Kind::kNumber, "", 0},
    {FieldValue::Kind::kText, "", 0},
    {FieldValue::Kind::kText, "", 0},
    {FieldValue::Kind::kNumber, "", 0},
};

// Rows of both live statuses and deleted rows between them (a deleted one first and last):
// a walk meets the live rows only, each field with its value or, for a NULL, the empty
// value of its type; the deleted rows are counted apart; nothing of the file changes.
TEST(Genuine, LiveDeletedAndNullRowsOfEveryType) {
  const std::vector<Row> rows = {Values(0x05, 1), Values(0x00, 2), Nulls(0x04, 3),
                                 Values(0x05, 4), Values(0x04, 5), Nulls(0x05, 6)};
  const genuine::Files files = Build(kEveryType, rows);
  MemFileSystem fs;
  Put(fs, files);
  auto t = OpenOk(fs);
  ASSERT_EQ(kEveryType.size(), t->FCount());
  for (size_t i = 0; i < kEveryType.size(); ++i) {
    EXPECT_EQ(kEveryType[i].name, t->Fields()[i].name);
    EXPECT_EQ(uint32_t(kEveryType[i].type), uint32_t(t->Fields()[i].type));
  }
  EXPECT_EQ(6u, t->LastRec());
  std::vector<uint32_t> seen;
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    const uint32_t r = t->RecNo();
    seen.push_back(r);
    const bool null = r == 3;
    for (int p = 1; p <= int(t->FCount()); ++p) {
      SCOPED_TRACE("record " + std::to_string(r) + ", " + kEveryType[size_t(p - 1)].name);
      const Want& w = (null ? kEmpty : kValues)[p - 1];
      t->FieldGet(p, v);
      EXPECT_EQ(w.kind, v.kind);
      if (p == 13 && !null) {
        EXPECT_EQ(std::string("\0\x01\xff", 3), v.text);
      } else if (p == 15) {
        EXPECT_EQ(double(r), v.number);
      } else if (v.kind == FieldValue::Kind::kText) {
        EXPECT_EQ(w.text, v.text);
      } else {
        EXPECT_EQ(w.number, v.number);
      }
      // An empty memo is its NULL too; AUTOINC has none.
      EXPECT_EQ(null && p != 15, t->IsNull(p));
    }
  }
  EXPECT_EQ((std::vector<uint32_t>{2, 3, 5}), seen);
  EXPECT_EQ(3u, t->DeletedRows());
  EXPECT_TRUE(t->ReadFailure().ok()) << t->ReadFailure().text();
  // Backwards past a deleted row, and onto one by number: it reads as nothing.
  t->GoTo(5);
  t->Skip(-1);
  EXPECT_EQ(3u, t->RecNo());
  t->Skip(-1);
  EXPECT_EQ(2u, t->RecNo()) << "the first live row: no further";
  t->GoTo(4);
  EXPECT_FALSE(t->EoF());
  t->FieldGet(1, v);
  EXPECT_EQ("      ", v.text) << "a deleted row is never read";
  t->Skip(1);
  EXPECT_EQ(5u, t->RecNo());
  t->Skip(1);
  EXPECT_TRUE(t->EoF());
  t.reset();
  EXPECT_EQ(files.adt, fs.Contents("/d/T.adt"));
  EXPECT_EQ(files.adm, fs.Contents("/d/T.adm"));

  // The look without a lock counts and skips them the same way.
  uint32_t deleted = 0;
  ASSERT_TRUE(Ok(PeekDeletedRows(fs, "/d/T.adt", deleted)));
  EXPECT_EQ(3u, deleted);
  std::vector<std::vector<std::string>> texts;
  ASSERT_TRUE(Ok(PeekTexts(fs, "/d/T.adt", {"Char"}, 10, texts)));
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"caf\xe9  "}, {"      "}, {"caf\xe9  "}}),
            texts);
}

// The types the engine only reads take no value, in an exclusive open too; the five of its
// own take theirs. A table with an AUTOINC field takes no new record: its next value is
// the genuine engine's to keep.
TEST(Genuine, ReadOnlyTypesTakeNothing) {
  MemFileSystem fs;
  Put(fs, Build(kEveryType, {Values(0x04, 1)}));
  auto t = OpenOk(fs, true);
  t->GoTop();
  FieldValue text, number;
  text.SetText("x");
  number.SetNumber(1);
  for (int p = 1; p <= int(t->FCount()); ++p) {
    const FieldType type = t->Fields()[size_t(p - 1)].type;
    SCOPED_TRACE(TypeWord(type));
    const bool writable = IsWritable(type);
    EXPECT_EQ(
        writable,
        t->FieldPut(p, type == FieldType::kCharacter || type == FieldType::kMemo ? text : number));
    if (!writable) {
      EXPECT_EQ(kErrReadOnlyField, t->LastError().code());
      EXPECT_FALSE(t->PutNull(p));
    }
  }
  EXPECT_FALSE(t->Append());
  EXPECT_EQ(kErrReadOnlyField, t->LastError().code());
  EXPECT_NE(std::string::npos, t->LastError().text().find("AUTOINC")) << t->LastError().text();

  // Without one, a new record holds the read-only types' NULLs.
  std::vector<Field> no_id(kEveryType.begin(), kEveryType.end() - 1);
  MemFileSystem other;
  Put(other, Build(no_id, {}));
  t = OpenOk(other, true);
  ASSERT_TRUE(t->Append());
  for (int p = 1; p <= int(t->FCount()); ++p) {
    const FieldType type = t->Fields()[size_t(p - 1)].type;
    EXPECT_EQ(!IsWritable(type) || InMemoFile(type), t->IsNull(p)) << p;  // an empty memo too
  }
  ASSERT_TRUE(Ok(t->Close()));
  t = OpenOk(other);
  EXPECT_EQ(1u, t->LastRec());
}

// Memos of 0, 1, 8, 9 and 10,000 bytes and a name of 128 characters: read from a genuine
// table as stored; and a table the engine makes of the same fields and values is the
// writer's, byte for byte, table and memo file (FORMAT.md's writer rules: every byte the
// layout does not explain 0, status 0x04, references block, length, 0).
TEST(Genuine, MemosAndLongNamesByteForByte) {
  const std::string name128(128, 'L');
  const std::vector<Field> fields = {{name128, genuine::kCharacter, 12}, {"Note", genuine::kMemo},
                                     {"Amt", genuine::kDouble, 0, 2},    {"Cnt", genuine::kInteger},
                                     {"Small", genuine::kShortInt},      {"Other", genuine::kMemo}};
  const std::vector<std::string> memos = {"", "1", "12345678", "123456789",
                                          std::string(10000, 'm')};
  std::vector<Row> rows;
  for (size_t i = 0; i < memos.size(); ++i)
    rows.push_back({0x04,
                    {Cell::Text("r" + std::to_string(i)), Cell::Memo(memos[i]),
                     Cell::Number(double(i) / 4), Cell::Number(-double(i)), Cell::Number(double(i)),
                     Cell::Memo(memos[memos.size() - 1 - i])}});
  rows.push_back({0x04, {Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null()}});
  const genuine::Files want = Build(fields, rows);

  MemFileSystem fs;
  Put(fs, want);
  auto t = OpenOk(fs);
  EXPECT_EQ(name128, t->Fields()[0].name);
  EXPECT_EQ(1, t->FieldPos(std::string(128, 'l')));
  FieldValue v;
  size_t i = 0;
  for (t->GoTop(); !t->EoF(); t->Skip(1), ++i) {
    if (i == memos.size()) break;
    t->FieldGet(2, v);
    EXPECT_EQ(memos[i], v.text) << i;
    t->FieldGet(6, v);
    EXPECT_EQ(memos[memos.size() - 1 - i], v.text) << i;
  }
  EXPECT_TRUE(t->ReadFailure().ok()) << t->ReadFailure().text();

  // Made by the engine: created, filled through FieldPut (and PutNull), closed.
  std::vector<FieldDesc> ours;
  std::string message;
  ASSERT_TRUE(ParseFieldDefinitions(name128 + ",CHARACTER,12,0;Note,MEMO,9,0;Amt,DOUBLE,8,2;"
                                              "Cnt,INTEGER,4,0;Small,SHORTINT,2,0;Other,MEMO,9,0",
                                    ours, message))
      << message;
  MemFileSystem made;
  made.AddDir("/d");
  Status e;
  ASSERT_TRUE(Ok(Table::Create(made, "/d/T.adt", ours)));
  t = OpenOk(made, true);
  for (size_t r = 0; r < memos.size(); ++r) {
    ASSERT_TRUE(t->Append());
    FieldValue x;
    x.SetText("r" + std::to_string(r));
    ASSERT_TRUE(t->FieldPut(1, x));
    x.SetText(memos[r]);
    ASSERT_TRUE(t->FieldPut(2, x));
    ASSERT_TRUE(t->PutNumber(3, double(r) / 4));
    ASSERT_TRUE(t->PutNumber(4, -double(r)));
    ASSERT_TRUE(t->PutNumber(5, double(r)));
    x.SetText(memos[memos.size() - 1 - r]);
    ASSERT_TRUE(t->FieldPut(6, x));
  }
  ASSERT_TRUE(t->Append());
  for (int p = 1; p <= 6; ++p) ASSERT_TRUE(t->PutNull(p));
  ASSERT_TRUE(Ok(t->Close()));
  EXPECT_TRUE(want.adt == made.Contents("/d/T.adt")) << "the table file differs";
  EXPECT_TRUE(want.adm == made.Contents("/d/T.adm")) << "the memo file differs";

  // Empty, as created: the header alone, and a memo file of its header alone.
  MemFileSystem empty;
  empty.AddDir("/d");
  ASSERT_TRUE(Ok(Table::Create(empty, "/d/T.adt", ours)));
  const genuine::Files none = Build(fields, {});
  EXPECT_TRUE(none.adt == empty.Contents("/d/T.adt"));
  EXPECT_TRUE(none.adm == empty.Contents("/d/T.adm"));
}

// What the engine must refuse, one case per row, each made by the writer from a good table:
// the open (exclusive and shared) or the walk fails with the code and words of its cause, the
// look without a lock says what the open says, and neither file changes by a byte. What is
// odd but harmless (gaps between memos, memos out of order, slack that is not zero, a padded
// last block, memo blocks beyond the next free one) is read.
TEST(Genuine, EveryRefusalLeavesTheFilesAsTheyWere) {
  const std::vector<Field> fields = {
      {"Code", genuine::kCharacter, 5}, {"Amt", genuine::kDouble}, {"Note", genuine::kMemo}};
  const std::vector<Row> rows = {{0x04, {Cell::Text("a"), Cell::Number(1), Cell::Memo("one")}},
                                 {0x00, {Cell::Text("b"), Cell::Null(), Cell::Memo("second")}},
                                 {0x05, {Cell::Text("c"), Cell::Number(3), Cell::Memo("gone")}},
                                 {0x04, {Cell::Text("d"), Cell::Number(4), Cell::Memo("fourth")}}};
  struct Case {
    const char* what;
    void (*spoil)(genuine::Options&);
    uint32_t code;      // 0: read
    bool at_open;       // else met by the walk
    const char* cause;  // in the message
  };
  const Case cases[] = {
      {"as written", [](genuine::Options&) {}, 0, true, ""},
      {"bound to a dictionary",
       [](genuine::Options& o) { o.damage.dictionary_path = "C:\\K\\T.add"; }, kErrDictionary, true,
       "C:\\K\\T.add"},
      {"may be encrypted", [](genuine::Options& o) { o.damage.password_check = true; },
       kErrEncrypted, true, "encrypted"},
      {"an offset off", [](genuine::Options& o) { o.damage.offset_skew = 1; }, kErrDamaged, true,
       "The field 3 (Note) starts at 19, not at 18"},
      {"record length off", [](genuine::Options& o) { o.damage.record_length_skew = 2; },
       kErrDamaged, true, "record length 29"},
      {"field count off", [](genuine::Options& o) { o.damage.field_count_skew = 1; }, kErrDamaged,
       true, "does not agree with its 4 fields"},
      {"bytes 137-138", [](genuine::Options& o) { o.damage.bytes_137 = 2; }, kErrDamaged, true,
       "upper half of its length"},
      {"count one more", [](genuine::Options& o) { o.damage.count_skew = 1; }, kErrSizeMismatch,
       true, "5 records of 27 bytes need"},
      {"count one less", [](genuine::Options& o) { o.damage.count_skew = -1; }, kErrSizeMismatch,
       true, "3 records of 27 bytes need"},
      {"bytes after the rows", [](genuine::Options& o) { o.damage.after_rows = "\x1a"; },
       kErrSizeMismatch, true, "the file has"},
      {"cut inside a row", [](genuine::Options& o) { o.damage.cut = 3; }, kErrSizeMismatch, true,
       "the file has"},
      {"no memo file", [](genuine::Options& o) { o.damage.no_memo_file = true; }, kErrMemoMissing,
       true, "T.adm"},
      {"memo block size 16", [](genuine::Options& o) { o.block_size = 16; }, kErrMemoDamaged, true,
       "block size is 16"},
      {"memo header bytes", [](genuine::Options& o) { o.damage.header_byte_at = 512; },
       kErrMemoDamaged, true, "bytes 8 to 1023"},
      {"next free beyond the file", [](genuine::Options& o) { o.damage.next_free = 200; },
       kErrMemoDamaged, true, "next free block 200"},
      {"next free inside the header", [](genuine::Options& o) { o.damage.next_free = 100; },
       kErrMemoDamaged, true, "inside its header"},
      {"references beyond the next free block",
       [](genuine::Options& o) { o.damage.next_free = 129; }, kErrMemoReference, false,
       "Record 2, field Note"},
      {"memos written into the header", [](genuine::Options& o) { o.damage.first_block = 100; },
       kErrMemoDamaged, true, "bytes 8 to 1023"},
      {"a reference's last byte", [](genuine::Options& o) { o.damage.ninth_byte = 1; },
       kErrMemoReference, false, "Record 1, field Note"},
      {"gaps between memos", [](genuine::Options& o) { o.damage.gap_blocks = 3; }, 0, true, ""},
      {"memos in reverse order", [](genuine::Options& o) { o.damage.reverse = true; }, 0, true, ""},
      {"slack not zero", [](genuine::Options& o) { o.damage.slack = 'x'; }, 0, true, ""},
      {"last block padded", [](genuine::Options& o) { o.damage.pad_last_block = true; }, 0, true,
       ""},
      {"flag 0x10", [](genuine::Options& o) { o.extra_flags = 0x10; }, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    genuine::Options options;
    c.spoil(options);
    const genuine::Files files = Build(fields, rows, options);
    for (bool exclusive : {true, false}) {
      MemFileSystem fs;
      Put(fs, files);
      std::unique_ptr<Table> t;
      Status e = Table::Open(fs, "/d/T.adt", exclusive, t);
      TableSummary summary;
      const Status look = PeekOpenable(fs, "/d/T.adt", summary);
      EXPECT_EQ(e.code(), look.code()) << look.text();
      if (e.ok()) {
        uint32_t seen = 0;
        FieldValue v;
        for (t->GoTop(); !t->EoF(); t->Skip(1), ++seen)
          for (int p = 1; p <= 3; ++p) t->FieldGet(p, v);
        e = t->ReadFailure();
        EXPECT_EQ(c.code == 0 ? 3u : 0u, seen) << "a damaged window gives out no record";
        EXPECT_EQ(c.code == 0 ? 1u : 0u, t->DeletedRows());
        ASSERT_TRUE(Ok(t->Close()));
        EXPECT_FALSE(c.at_open && c.code) << "refused by the walk, not the open";
      } else {
        EXPECT_TRUE(c.at_open) << "refused by the open, not the walk";
      }
      EXPECT_EQ(c.code, e.code()) << e.text();
      if (c.code) {
        EXPECT_EQ(ErrorKind::kDamaged, e.kind());
        EXPECT_NE(std::string::npos, e.text().find(ErrorText(c.code))) << e.text();
        EXPECT_NE(std::string::npos, e.text().find(c.cause)) << e.text();
      }
      EXPECT_TRUE(files.adt == fs.Contents("/d/T.adt")) << "the table file changed";
      if (files.has_adm) {
        EXPECT_TRUE(files.adm == fs.Contents("/d/T.adm")) << "the memo file changed";
      }
    }
  }
  // A reference into the memo file's header (its data not there): met by the walk.
  {
    std::vector<Row> odd = rows;
    odd[1].cells[2] = Cell::Raw(genuine::MemoRef(5, 3));
    const genuine::Files files = Build(fields, odd);
    MemFileSystem fs;
    Put(fs, files);
    auto t = OpenOk(fs);
    t->GoTop();
    EXPECT_TRUE(t->EoF());
    EXPECT_EQ(kErrMemoReference, t->ReadFailure().code());
    EXPECT_NE(std::string::npos,
              t->ReadFailure().text().find("Record 2, field Note: its reference names block 5"))
        << t->ReadFailure().text();
  }
  // A field of a type whose storage is not known well enough (NUMERIC, VARCHAR, NCHAR, ...).
  for (const uint16_t code : {2, 8, 9, 16, 19, 21, 22, 23, 24, 26, 27, 28, 29, 30, 0}) {
    MemFileSystem fs;
    Put(fs, Build({{"Code", genuine::kCharacter, 5}, {"Odd", code, 4}}, {}));
    std::unique_ptr<Table> t;
    const Status e = Table::Open(fs, "/d/T.adt", false, t);
    EXPECT_EQ(kErrFieldType, e.code()) << code;
    EXPECT_NE(std::string::npos,
              e.text().find("The field 2 (Odd) has type code " + std::to_string(code) + "."))
        << e.text();
  }
}

// A record rewritten in place (as a version stamp is) changes that field's bytes and no
// other byte; an append changes the count, adds the row and, for a memo, the memo's blocks
// and the next free block. Bytes the engine does not explain stay as they were.
TEST(Genuine, RewriteInPlaceChangesOnlyWhatChanged) {
  const std::vector<Field> fields = {{"Ve_VerNum", genuine::kCharacter, 8},
                                     {"Amt", genuine::kDouble, 0, 6},
                                     {"Note", genuine::kMemo},
                                     {"Small", genuine::kShortInt}};
  const std::vector<Row> rows = {
      {0x00, {Cell::Text("06.50"), Cell::Number(1.5), Cell::Memo("first"), Cell::Null()}},
      {0x05, {Cell::Text("gone"), Cell::Null(), Cell::Memo("deleted"), Cell::Number(2)}},
      {0x04, {Cell::Null(), Cell::Null(), Cell::Null(), Cell::Null()}}};
  genuine::Options options;
  options.extra_flags = 0x10;
  genuine::Files files = Build(fields, rows, options);
  files.adt[400 + 196] = 7;  // bytes nobody explains, as test.adt has them
  files.adt[16] = 1;
  MemFileSystem fs;
  Put(fs, files);
  const size_t data = 400 + 4 * 200, length = 5 + 8 + 8 + 9 + 2;
  {
    auto t = OpenOk(fs, true);
    t->GoTop();
    ASSERT_TRUE(t->PutChars(1, "07.04", 5));
    t->GoTo(3);
    ASSERT_TRUE(t->PutChars(1, "07.04", 5));  // a NULL field given a value
    ASSERT_TRUE(Ok(t->Close()));
  }
  std::string want = files.adt;
  want.replace(data + 5, 8, "07.04   ");
  want.replace(data + 2 * length + 5, 8, "07.04   ");
  EXPECT_TRUE(want == fs.Contents("/d/T.adt"));
  EXPECT_TRUE(files.adm == fs.Contents("/d/T.adm"));

  // An append with a memo.
  {
    auto t = OpenOk(fs, true);
    ASSERT_TRUE(t->Append());
    FieldValue note;
    note.SetText("appended");
    ASSERT_TRUE(t->FieldPut(3, note));
    ASSERT_TRUE(Ok(t->Close()));
  }
  const std::string after = fs.Contents("/d/T.adt"), memo = fs.Contents("/d/T.adm");
  ASSERT_EQ(want.size() + length, after.size());
  EXPECT_EQ(4, after[24]);
  want[24] = 4;
  EXPECT_TRUE(want == after.substr(0, want.size())) << "bytes before the new row changed";
  const uint32_t block = uint32_t((files.adm.size() + 7) / 8);
  ASSERT_EQ(uint64_t(block) * 8 + 8, memo.size());
  EXPECT_EQ(files.adm.substr(4), memo.substr(4, files.adm.size() - 4));
  EXPECT_EQ("appended", memo.substr(uint64_t(block) * 8));
  EXPECT_EQ(std::string("\0\0\0", 3) + char(block + 1), memo.substr(0, 4));
  std::string ref(9, '\0');
  ref[0] = char(block), ref[4] = 8;
  EXPECT_EQ(std::string(1, 4) + std::string(4, '\0') + "        " + std::string(8, '\0') + ref,
            after.substr(want.size(), 5 + 8 + 8 + 9));
}

}  // namespace
}  // namespace engine
}  // namespace tovin
