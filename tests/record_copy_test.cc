// The resolved record copy gives what the field-by-field copy through FieldGet and FieldPut
// gives, for every pairing of field types the conversions meet, and refuses where it does;
// a NULL stays NULL in every pairing.
#include "engine/record_copy.h"

#include <gtest/gtest.h>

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

std::unique_ptr<Table> Make(FileSystem& fs, const std::string& path, const std::string& defs) {
  Status e;
  EXPECT_TRUE(Ok(Table::Create(fs, path, Fields(defs))));
  std::unique_ptr<Table> t;
  EXPECT_TRUE(Ok(Table::Open(fs, path, true, t)));
  return t;
}

std::vector<int> MapByName(Table& from, Table& to) {
  std::vector<int> map(from.FCount() + 1, 0);
  for (uint32_t i = 1; i <= from.FCount(); ++i) map[i] = to.FieldPos(from.Fields()[i - 1].name);
  return map;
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

// Every pairing: same type, a wider and a narrower text, a number into another number type,
// a memo, fields moved, a field dropped (X) and fields added (New1, New2).
const char kFrom[] =
    "A,DOUBLE,8,2;B,CHARACTER,5,0;C,CHARACTER,8,0;D,SHORTINT,2,0;E,INTEGER,4,0;"
    "F,MEMO,9,0;G,DOUBLE,8,2;H,CHARACTER,3,0;X,DOUBLE,8,2;K,DOUBLE,8,2";
const char kTo[] =
    "New1,DOUBLE,8,2;B,CHARACTER,8,0;A,DOUBLE,8,2;C,CHARACTER,4,0;D,INTEGER,4,0;"
    "E,INTEGER,4,0;F,MEMO,9,0;G,DOUBLE,8,2;H,CHARACTER,3,0;New2,CHARACTER,4,0;K,INTEGER,4,0";

struct Row {
  double a;
  std::string b, c;
  double d, e;
  std::string f;
  double g, k;
  int refused;  // the position in the target the copy must refuse, 0 for none
};

TEST(RecordCopy, MatchesTheFieldByFieldCopy) {
  MemFileSystem fs;
  fs.AddDir("/d");
  auto from = Make(fs, "/d/From.adt", kFrom);
  auto resolved = Make(fs, "/d/Resolved.adt", kTo);
  auto by_field = Make(fs, "/d/ByField.adt", kTo);
  const std::vector<Row> rows = {
      {1.25, "ab", "abcd", 7, -9, "", -0.5, 3, 0},
      {-3e300, "abcde", "ab", -32767, 2147483647, "a memo", 1e-300, 0, 0},
      {0, "", "", 0, 0, std::string(70000, 'm'), 0, -4, 0},
      {2, "x", "abcdefgh", 1, 1, "lost", 2, 5, 4},  // C does not fit its narrower field
      {2, "x", "ab", 1, 1, "", 2, 5.5, 11},         // K is no integer
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(from->Append());
    ASSERT_TRUE(from->FieldPut(1, Num(r.a)));
    ASSERT_TRUE(from->FieldPut(2, Text(r.b)));
    ASSERT_TRUE(from->FieldPut(3, Text(r.c)));
    ASSERT_TRUE(from->FieldPut(4, Num(r.d)));
    ASSERT_TRUE(from->FieldPut(5, Num(r.e)));
    ASSERT_TRUE(from->FieldPut(6, Text(r.f)));
    ASSERT_TRUE(from->FieldPut(7, Num(r.g)));
    ASSERT_TRUE(from->FieldPut(8, Text("h")));
    ASSERT_TRUE(from->FieldPut(9, Num(99)));
    ASSERT_TRUE(from->FieldPut(10, Num(r.k)));
  }
  const std::vector<int> map = MapByName(*from, *resolved);
  RecordCopy copy(*from, *resolved, map);
  std::vector<FieldValue> values, slots(map.size());
  size_t n = 0;
  for (from->GoTop(); !from->EoF(); from->Skip(1), ++n) {
    ASSERT_TRUE(resolved->Append());
    ASSERT_TRUE(by_field->Append());
    int refused = 0;
    for (size_t i = 1; i < map.size() && !refused; ++i)
      if (map[i] > 0) {
        from->FieldGet(int(i), slots[i]);
        if (!by_field->FieldPut(map[i], slots[i])) refused = map[i];
      }
    EXPECT_EQ(refused, rows[n].refused) << "record " << n + 1;
    EXPECT_EQ(copy.Copy(*from, *resolved, values), refused) << "record " << n + 1;
  }
  // Reopened, so the memos are read back from the files.
  Status e;
  ASSERT_TRUE((e = resolved->Close()).ok() && (e = by_field->Close()).ok()) << e.text();
  std::unique_ptr<Table> a, b;
  ASSERT_TRUE((e = Table::Open(fs, "/d/Resolved.adt", false, a)).ok() &&
              (e = Table::Open(fs, "/d/ByField.adt", false, b)).ok())
      << e.text();
  FieldValue x, y;
  for (uint32_t rec = 1; rec <= rows.size(); ++rec) {
    if (rows[rec - 1].refused) continue;  // a refused record is left as far as it got
    a->GoTo(rec);
    b->GoTo(rec);
    for (int p = 1; p <= int(a->FCount()); ++p) {
      a->FieldGet(p, x);
      b->FieldGet(p, y);
      EXPECT_TRUE(x.kind == y.kind && x.text == y.text && x.number == y.number)
          << "record " << rec << " field " << a->Fields()[p - 1].name << ": '"
          << x.text.substr(0, 20) << "' " << x.number << " against '" << y.text.substr(0, 20)
          << "' " << y.number;
    }
  }
  a->GoTo(1);
  a->FieldGet(2, x);
  EXPECT_EQ(x.text, "ab      ") << "a text into a wider field is padded with blanks";
}

// FieldGet reads a NULL as the empty value; the copy of a pass keeps it NULL, whether the
// field moves as bytes, into a wider or narrower text or into another number type.
TEST(RecordCopy, NullsStayNull) {
  MemFileSystem fs;
  fs.AddDir("/d");
  auto from = Make(fs, "/d/From.adt", kFrom);
  auto to = Make(fs, "/d/To.adt", kTo);
  ASSERT_TRUE(from->Append());
  for (int p = 1; p <= int(from->FCount()); ++p) ASSERT_TRUE(from->PutNull(p)) << p;
  ASSERT_TRUE(from->Append());  // a second record with values, so the copy is seen to move
  ASSERT_TRUE(from->FieldPut(2, Text("bb")));
  const std::vector<int> map = MapByName(*from, *to);
  RecordCopy copy(*from, *to, map);
  std::vector<FieldValue> values;
  for (from->GoTop(); !from->EoF(); from->Skip(1)) {
    ASSERT_TRUE(to->Append());
    ASSERT_EQ(copy.Copy(*from, *to, values), 0);
  }
  ASSERT_TRUE(Ok(to->Close()));
  ASSERT_TRUE(Ok(Table::Open(fs, "/d/To.adt", false, to)));
  to->GoTo(1);
  FieldValue v;
  for (int p = 1; p <= int(to->FCount()); ++p) {
    const std::string name = to->Fields()[p - 1].name;
    const bool copied = name != "New1" && name != "New2";
    EXPECT_EQ(to->IsNull(p), copied) << name;  // an empty memo is NULL too
    to->FieldGet(p, v);
    EXPECT_TRUE(v.kind == FieldValue::Kind::kText
                    ? v.text.find_first_not_of(' ') == std::string::npos
                    : v.number == 0)
        << name << " reads as its empty value";
  }
  to->GoTo(2);
  EXPECT_FALSE(to->IsNull(to->FieldPos("B")));
  to->FieldGet(to->FieldPos("B"), v);
  EXPECT_EQ("bb      ", v.text);
}

TEST(RecordCopy, RefusesWhereAPutWould) {
  MemFileSystem fs;
  fs.AddDir("/d");
  auto from = Make(fs, "/d/From.adt", kFrom);
  auto to = Make(fs, "/d/To.adt", kTo);
  ASSERT_TRUE(from->Append());
  const std::vector<int> map = MapByName(*from, *to);
  RecordCopy copy(*from, *to, map);
  std::vector<FieldValue> values;
  EXPECT_EQ(copy.Copy(*from, *to, values), 3) << "no current record in the target: A (3) first";
  ASSERT_TRUE(to->Append());
  EXPECT_EQ(copy.Copy(*from, *to, values), 0) << "a blank record copies";
  std::unique_ptr<Table> shared;
  Status e;
  ASSERT_TRUE(Ok(to->Close()));
  ASSERT_TRUE(Ok(Table::Open(fs, "/d/To.adt", false, shared)));
  shared->GoTop();
  EXPECT_EQ(copy.Copy(*from, *shared, values), 3) << "a shared handle takes no values";
}

}  // namespace
}  // namespace engine
}  // namespace tovin
