// The lock-free look at a table: what it reports of a table another handle or process holds
// or is appending to, that it never writes, and how it fails on files it cannot read.
#include "engine/table_peek.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "both_fs_fixture.h"
#include "engine/errors.h"
#include "platform/memfs.h"
#include "status_assert.h"

namespace tovin {
namespace engine {
namespace {

const char kDefs[] = "Name,CHARACTER,10,0;Amt,DOUBLE,8,2;Code,CHARACTER,3,0;Note,MEMO,9,0";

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

std::string Padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// Appends records from+1 .. from+n to an open table: Name "R<i>", Code "C<i % 10>", a memo.
void Fill(Table& t, int from, int n) {
  for (int i = from + 1; i <= from + n; ++i) {
    ASSERT_TRUE(t.Append());
    ASSERT_TRUE(t.FieldPut(1, Text("R" + std::to_string(i))));
    if (t.FCount() >= 4) {
      ASSERT_TRUE(t.FieldPut(3, Text("C" + std::to_string(i % 10))));
      ASSERT_TRUE(t.FieldPut(4, Text(std::string(size_t(i % 5), 'm'))));
    }
  }
}

void MakeTable(FileSystem& fs, const std::string& path, const std::string& defs, int n) {
  Status e;
  ASSERT_TRUE(Ok(Table::Create(fs, path, Fields(defs))));
  std::unique_ptr<Table> t;
  ASSERT_TRUE(Ok(Table::Open(fs, path, true, t)));
  Fill(*t, 0, n);
  ASSERT_TRUE(Ok(t->Close()));
}

std::string Slurp(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> f;
  uint64_t size = 0;
  if (!fs.Open(path, OpenMode::kRead, Share::kAny, f).ok() || !f->Size(size).ok()) return "<none>";
  std::string out(size_t(size), '\0');
  size_t got = 0;
  if (size && !f->Read(0, out.size(), &out[0], got).ok()) return "<unreadable>";
  return out;
}

class PeekFsTest : public BothFsTest {};

// Held the way a running update holds a table: the look neither waits nor fails, reports
// what the header counts and the files' sizes, and leaves every byte as it was.
TEST_P(PeekFsTest, HeldTableIsSummedUpAndRead) {
  const std::string path = dir_ + "/T.adt";
  MakeTable(*fs_, path, kDefs, 3);
  const std::string table = Slurp(*fs_, path), memo = Slurp(*fs_, dir_ + "/T.adm");
  std::unique_ptr<Table> held;
  Status e;
  ASSERT_TRUE(Ok(Table::Open(*fs_, path, true, held)));
  std::unique_ptr<Table> other;
  ASSERT_FALSE((e = Table::Open(*fs_, path, false, other)).ok());
  ASSERT_EQ(kErrInUse, e.code()) << "the hold is real";

  TableSummary s;
  if (RealOnWindows()) {
    // Said as held, naming the table: never as a table that cannot be read or written.
    e = PeekTable(*fs_, path, s);
    EXPECT_EQ(kErrInUse, e.code());
    EXPECT_EQ(ErrorText(kErrInUse) + " " + path, e.text());
    return;
  }
  ASSERT_TRUE(Ok(PeekTable(*fs_, path, s)));
  EXPECT_EQ(3u, s.records);
  EXPECT_EQ(3u, s.records_in_file);
  EXPECT_EQ(5u + 10 + 8 + 3 + 9, s.record_length);
  ASSERT_EQ(4u, s.fields.size());
  EXPECT_EQ("Code", s.fields[2].name);
  EXPECT_EQ(FieldType::kMemo, s.fields[3].type);
  EXPECT_EQ(table.size(), s.file_size);
  EXPECT_EQ(SettledTableSize(Fields(kDefs), 3), s.file_size);
  EXPECT_TRUE(s.has_memo && s.memo_present);
  EXPECT_EQ(memo.size(), s.memo_size);
  EXPECT_TRUE(s.settled);

  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(Ok(PeekTexts(*fs_, path, {"name", "Amt", "NoSuchField", "CODE", "Note"}, 10, rows)));
  ASSERT_EQ(3u, rows.size());
  for (size_t r = 0; r < 3; ++r) {
    const std::string n = std::to_string(r + 1);
    EXPECT_EQ((std::vector<std::string>{Padded("R" + n, 10), "", "", Padded("C" + n, 3), ""}),
              rows[r])
        << "DOUBLE, MEMO and unknown names read empty";
  }
  for (size_t max : {size_t(0), size_t(1), size_t(2)}) {
    ASSERT_TRUE(Ok(PeekTexts(*fs_, path, {"Name"}, max, rows)));
    EXPECT_EQ(max, rows.size());
  }
  EXPECT_EQ(table, Slurp(*fs_, path));
  EXPECT_EQ(memo, Slurp(*fs_, dir_ + "/T.adm"));
  EXPECT_EQ(3u, held->LastRec());
}

// Records an exclusive handle appended but has not committed are not part of the table:
// the look reports the committed count (marked unsettled) and reads only those records.
TEST_P(PeekFsTest, UncommittedAppendsAreNotCounted) {
  const std::string path = dir_ + "/T.adt";
  MakeTable(*fs_, path, kDefs, 5);
  std::unique_ptr<Table> t;
  Status e;
  ASSERT_TRUE(Ok(Table::Open(*fs_, path, true, t)));
  Fill(*t, 5, 120000);  // several record windows: most of them reach the file
  TableSummary s;
  if (RealOnWindows()) {
    EXPECT_EQ(ErrorKind::kInUse, PeekTable(*fs_, path, s).kind());
    return;
  }
  ASSERT_TRUE(Ok(PeekTable(*fs_, path, s)));
  EXPECT_EQ(5u, s.records);
  EXPECT_EQ(5u, s.records_in_file);
  EXPECT_FALSE(s.settled);
  EXPECT_GT(s.file_size, SettledTableSize(s.fields, 5));
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(Ok(PeekTexts(*fs_, path, {"Name"}, 1000000, rows)));
  ASSERT_EQ(5u, rows.size());
  EXPECT_EQ(Padded("R5", 10), rows[4][0]);

  ASSERT_TRUE(Ok(t->Commit()));
  ASSERT_TRUE(Ok(PeekTable(*fs_, path, s)));
  EXPECT_EQ(120005u, s.records);
  EXPECT_TRUE(s.settled);
  ASSERT_TRUE(Ok(PeekTexts(*fs_, path, {"Name"}, 1000000, rows)));
  ASSERT_EQ(120005u, rows.size());
  EXPECT_EQ(Padded("R120005", 10), rows.back()[0]);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndReal, PeekFsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Memory" : "Real";
                         });

// A table image of n records of one 10-byte field, with its count set as given.
std::string Image(int n, uint32_t count) {
  MemFileSystem fs;
  fs.AddDir("/d");
  MakeTable(fs, "/d/T.adt", "Name,CHARACTER,10,0", n);
  std::string image = fs.Contents("/d/T.adt");
  for (int i = 0; i < 4; ++i) image[24 + i] = char(count >> (8 * i));
  return image;
}

// A header and a size that disagree (a table cut short, a count that is off, a tail) are
// no failure: the header's count is reported as unsettled, and no record is read beyond
// the file or beyond the count.
TEST(Peek, SizeAndCountThatDisagree) {
  const std::string good = Image(3000, 3000);
  const size_t header = 400 + 200, length = 15;
  const struct {
    const char* what;
    std::string image;
    uint32_t in_file;  // records the texts give
    bool settled;
  } cases[] = {
      {"as committed", good, 3000, true},
      {"cut to 1000 records and a half", good.substr(0, header + 1000 * length + 7), 1000, false},
      {"cut to the header", good.substr(0, header), 0, false},
      {"cut inside record 1", good.substr(0, header + 3), 0, false},
      {"one byte more", good + "x", 3000, false},
      {"counts 10 of 3000", Image(3000, 10), 10, false},
      {"counts 4000 of 3000", Image(3000, 4000), 3000, false},
      {"counts none", Image(3000, 0), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", c.image);
    TableSummary s;
    Status e;
    ASSERT_TRUE(Ok(PeekTable(fs, "/d/T.adt", s)));
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = (count << 8) | uint8_t(c.image[24 + i]);
    EXPECT_EQ(count, s.records);
    EXPECT_EQ(c.in_file, s.records_in_file);
    EXPECT_EQ(c.settled, s.settled);
    EXPECT_EQ(c.image.size(), s.file_size);
    EXPECT_FALSE(s.has_memo || s.memo_present);
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(Ok(PeekTexts(fs, "/d/T.adt", {"NAME"}, 1000000, rows)));
    ASSERT_EQ(c.in_file, rows.size());
    if (!rows.empty()) {
      EXPECT_EQ(Padded("R" + std::to_string(rows.size()), 10), rows.back()[0]);
    }
    EXPECT_EQ(c.image, fs.Contents("/d/T.adt"));
  }
}

// Files the look cannot read fail with the engine's code and kind, never with a made-up
// count; a missing memo file is reported, not a failure. The header's refusals are an
// open's (table_file_test.cc has them all); a few stand for them here.
TEST(Peek, FilesItCannotRead) {
  MemFileSystem made;
  made.AddDir("/d");
  MakeTable(made, "/d/T.adt", kDefs, 3);
  const std::string good = made.Contents("/d/T.adt");
  auto with = [&](size_t at, char byte) {
    std::string bad = good;
    bad[at] = byte;
    return bad;
  };
  const struct {
    const char* what;
    const char* image;  // nullptr: no file
    std::string bytes;
    uint32_t code;
    ErrorKind kind;
  } cases[] = {
      {"missing", nullptr, "", kErrNotFound, ErrorKind::kMissing},
      {"empty", "", "", kErrNotATable, ErrorKind::kDamaged},
      {"not a table", "", "Advantage Tablx" + good.substr(15), kErrNotATable, ErrorKind::kDamaged},
      {"unknown type code", "", with(400 + 129, 2), kErrFieldType, ErrorKind::kDamaged},
      {"field count", "", with(358, 5), kErrDamaged, ErrorKind::kDamaged},
      {"field offset", "", with(400 + 200 + 131, 3), kErrDamaged, ErrorKind::kDamaged},
      {"dictionary", "", with(92, 'C'), kErrDictionary, ErrorKind::kDamaged},
      {"password", "", with(60, 7), kErrEncrypted, ErrorKind::kDamaged},
      {"cut inside the header", "", good.substr(0, 40), kErrDamaged, ErrorKind::kDamaged},
      {"cut inside the descriptors", "", good.substr(0, 400 + 300), kErrDamaged,
       ErrorKind::kDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemFileSystem fs;
    fs.AddDir("/d");
    if (c.image) fs.AddFile("/d/T.adt", c.bytes);
    TableSummary s;
    s.records = 77;
    Status e;
    EXPECT_FALSE((e = PeekTable(fs, "/d/T.adt", s)).ok());
    EXPECT_EQ(c.code, e.code());
    EXPECT_EQ(c.kind, e.kind());
    EXPECT_NE(std::string::npos, e.text().find(ErrorText(c.code))) << e.text();
    EXPECT_EQ(0u, s.records);
    std::vector<std::vector<std::string>> rows = {{"stale"}};
    EXPECT_FALSE((e = PeekTexts(fs, "/d/T.adt", {"Name"}, 10, rows)).ok());
    EXPECT_EQ(c.code, e.code());
    EXPECT_TRUE(rows.empty());
    if (c.image) {
      EXPECT_EQ(c.bytes, fs.Contents("/d/T.adt"));
    }
  }

  MemFileSystem no_memo;
  no_memo.AddFile("/d/T.adt", good);
  TableSummary s;
  Status e;
  ASSERT_TRUE(Ok(PeekTable(no_memo, "/d/T.adt", s)));
  EXPECT_TRUE(s.has_memo);
  EXPECT_FALSE(s.memo_present);
  EXPECT_EQ(0u, s.memo_size);
  EXPECT_EQ(3u, s.records);
}

// What an open refuses beyond the header, the look says too, with the open's code and
// words: the size against the count, the memo file's presence and header.
TEST(Peek, OpenableSaysWhatAnOpenSays) {
  MemFileSystem made;
  made.AddDir("/d");
  MakeTable(made, "/d/T.adt", kDefs, 3);
  const std::string table = made.Contents("/d/T.adt"), memo = made.Contents("/d/T.adm");
  std::string bad_block = memo, freed = memo, beyond = memo;
  bad_block[7] = 16;  // block size 16
  freed[600] = 1;     // something in the header we do not know
  beyond[3] = char(0xF0);
  const struct {
    const char* what;
    std::string table, memo;  // memo "-": none
    uint32_t code;
  } cases[] = {
      {"whole", table, memo, 0},
      {"a row too many", table + std::string(37, ' '), memo, kErrSizeMismatch},
      {"no memo file", table, "-", kErrMemoMissing},
      {"memo block size", table, bad_block, kErrMemoDamaged},
      {"memo header bytes", table, freed, kErrMemoDamaged},
      {"next free beyond the memo file", table, beyond, kErrMemoDamaged},
      {"memo cut inside its header", table, memo.substr(0, 1000), kErrMemoDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", c.table);
    if (c.memo != "-") fs.AddFile("/d/T.adm", c.memo);
    TableSummary s;
    const Status peek = PeekOpenable(fs, "/d/T.adt", s);
    std::unique_ptr<Table> t;
    const Status open = Table::Open(fs, "/d/T.adt", false, t);
    EXPECT_EQ(c.code, peek.code()) << peek.text();
    EXPECT_EQ(open.code(), peek.code()) << open.text();
    EXPECT_EQ(open.text(), peek.text());
  }
}

// Every prefix of a table either fails as a damaged header or is read as far as it goes.
TEST(Peek, EveryTruncation) {
  MemFileSystem made;
  made.AddDir("/d");
  MakeTable(made, "/d/T.adt", kDefs, 4);
  const std::string good = made.Contents("/d/T.adt");
  const size_t header = 400 + 200 * 4, length = 5 + 10 + 8 + 3 + 9;
  for (size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(n);
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", good.substr(0, n));
    TableSummary s;
    Status e;
    std::vector<std::vector<std::string>> rows;
    if (n < header) {
      EXPECT_FALSE((e = PeekTable(fs, "/d/T.adt", s)).ok());
      EXPECT_TRUE(e.code() == kErrNotATable || e.code() == kErrDamaged) << e.code();
      EXPECT_FALSE((e = PeekTexts(fs, "/d/T.adt", {"Name"}, 10, rows)).ok());
      continue;
    }
    ASSERT_TRUE(Ok(PeekTable(fs, "/d/T.adt", s)));
    EXPECT_EQ(4u, s.records);
    EXPECT_EQ((n - header) / length, s.records_in_file);
    EXPECT_EQ(n == good.size(), s.settled);
    ASSERT_TRUE(Ok(PeekTexts(fs, "/d/T.adt", {"Name", "Code"}, 10, rows)));
    EXPECT_EQ(s.records_in_file, rows.size());
  }
}

#ifndef _WIN32  // processes by fork
// Another process appends and commits in batches while this one looks: every look succeeds,
// counts never go back, and every record it reads is one the writer committed whole.
TEST(Peek, BesideAProcessThatAppends) {
  char tmpl[] = "/tmp/table_peek_test.XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string dir = tmpl, path = dir + "/T.adt";
  FileSystem& fs = *FileSystem::Default();
  MakeTable(fs, path, "Name,CHARACTER,10,0", 0);
  constexpr int kBatches = 60, kBatch = 2000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<Table> t;
    Status e;
    if (!(e = Table::Open(fs, path, true, t)).ok()) _exit(2);
    for (int b = 0; b < kBatches; ++b) {
      for (int i = b * kBatch + 1; i <= (b + 1) * kBatch; ++i)
        if (!t->Append() || !t->FieldPut(1, Text("R" + std::to_string(i)))) _exit(3);
      if (!(e = t->Commit()).ok()) _exit(4);
    }
    _exit((e = t->Close()).ok() ? 0 : 5);
  }
  uint32_t last = 0;
  int looks = 0, unsettled = 0;
  int status = 0;
  for (bool done = false; !done;) {
    done = waitpid(child, &status, WNOHANG) == child;  // one more look after the end
    TableSummary s;
    Status e;
    ASSERT_TRUE(Ok(PeekTable(fs, path, s)));
    ++looks;
    unsettled += !s.settled;
    ASSERT_GE(s.records, last);
    ASSERT_EQ(s.records, s.records_in_file) << "committed records are always in the file";
    last = s.records;
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(Ok(PeekTexts(fs, path, {"Name"}, 1000000, rows)));
    ASSERT_GE(rows.size(), s.records);
    for (size_t r = 0; r < rows.size(); r += 997)
      ASSERT_EQ(Padded("R" + std::to_string(r + 1), 10), rows[r][0]) << r;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ(uint32_t(kBatches * kBatch), last);
  EXPECT_GT(looks, 1);
  std::printf("%d looks, %d while an append run was under way\n", looks, unsettled);
  system(("rm -rf " + dir).c_str());
}
#endif

}  // namespace
}  // namespace engine
}  // namespace tovin
