// The writer of full record windows: what it is handed reaches the file in order, a write
// that fails is kept until it can be made, and a table whose append run goes through it
// loses no record when a write fails on the way.
#include "engine/write_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/table.h"
#include "platform/memfs.h"
#ifndef _WIN32
#include "thread_scan.h"
#endif
#include "status_assert.h"

namespace tovin {
namespace engine {
namespace {

std::unique_ptr<File> OpenFile(MemFileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  Status s = fs.Open(path, OpenMode::kCreateTruncate, Share::kExclusive, file);
  EXPECT_TRUE(s.ok()) << s.text();
  return file;
}

std::vector<char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(WriteBehindTest, WritesWhatItIsHandedInOrder) {
  MemFileSystem fs;
  fs.AddDir("/d");
  auto file = OpenFile(fs, "/d/f");
  {
    WriteBehind writer(*file);
    // The buffer the caller gets back is the spare: whatever it holds is not written.
    for (const std::string piece : {"alpha", "beta-", "gamma"}) {
      std::vector<char> buffer = Bytes(piece + "unused tail");
      const uint64_t at = fs.Contents("/d/f").size();
      ASSERT_TRUE(writer.Submit(at, buffer, piece.size()).ok());
      ASSERT_TRUE(writer.Wait().ok());
    }
#ifndef _WIN32  // Windows has no stop signals to keep from it
    // The writer leaves the stop signals to the program's own thread.
    const testing_fixture::ThreadScan scan = testing_fixture::ScanThreads();
    EXPECT_EQ(1, scan.others);
    EXPECT_EQ(0, scan.taking);
#endif
    std::vector<char> last = Bytes("delta");
    ASSERT_TRUE(writer.Submit(15, last, 5).ok());
  }  // the destructor lets the write in flight finish
  EXPECT_EQ(fs.Contents("/d/f"), "alphabeta-gammadelta");
}

TEST(WriteBehindTest, AFailedWriteIsKeptUntilItCanBeMade) {
  MemFileSystem fs;
  fs.AddDir("/d");
  auto file = OpenFile(fs, "/d/f");
  WriteBehind writer(*file);
  std::vector<char> first = Bytes("first"), second = Bytes("second");

  fs.SetCapacity(2);  // no room: the write and its retries fail
  ASSERT_TRUE(writer.Submit(0, first, 5).ok()) << "the failure is not known yet";
  Status s = writer.Submit(5, second, 6);
  EXPECT_EQ(s.kind(), ErrorKind::kNoSpace);
  EXPECT_EQ(s.text(), "There is not enough space on the disk.");
  EXPECT_EQ(s.code(), 112u);
  EXPECT_EQ(std::string(second.begin(), second.end()), "second") << "refused: left untouched";
  EXPECT_EQ(fs.Contents("/d/f"), "");
  EXPECT_EQ(writer.Wait().kind(), ErrorKind::kNoSpace);

  fs.SetCapacity(UINT64_MAX);
  s = writer.Wait();
  ASSERT_TRUE(s.ok()) << "the retry succeeds: " << s.text();
  ASSERT_TRUE(writer.Submit(5, second, 6).ok());
  ASSERT_TRUE(writer.Wait().ok());
  EXPECT_EQ(fs.Contents("/d/f"), "firstsecond");
}

// A file over a real one whose writing out (DropWritten) can be told to fail; it keeps the
// ranges whose cache was dropped.
class DroppingFile : public File {
 public:
  explicit DroppingFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
  Status Read(uint64_t o, size_t n, char* b, size_t& got) override {
    return inner_->Read(o, n, b, got);
  }
  Status Write(uint64_t o, const char* d, size_t n) override {
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return inner_->Write(o, d, n);
  }
  Status Size(uint64_t& size) override { return inner_->Size(size); }
  Status Truncate(uint64_t size) override { return inner_->Truncate(size); }
  Status Sync() override { return inner_->Sync(); }
  Status Close() override { return inner_->Close(); }
  Status DropWritten(uint64_t o, uint64_t n) override {
    std::lock_guard<std::mutex> lock(mu);
    if (fail || (fail_off_owner && std::this_thread::get_id() != owner)) {
      failed_on = std::this_thread::get_id();
      return Status::Error(ErrorKind::kNoSpace, 112, "The volume ran out of space.");
    }
    dropped.push_back({o, n});
    if (std::this_thread::get_id() == owner) ++by_owner;
    return Status();
  }
  std::mutex mu;
  bool fail = false;
  bool fail_off_owner = false;    // fails only on another thread than the owner's
  std::atomic<bool> slow{false};  // writes take long: the owner meets a busy writer
  std::thread::id owner = std::this_thread::get_id();
  std::thread::id failed_on;
  int by_owner = 0;
  std::vector<std::pair<uint64_t, uint64_t>> dropped;

 private:
  std::unique_ptr<File> inner_;
};

TEST(WriteBehindTest, DropsTheCacheWellBehindARunAndReportsAFailedWritingOut) {
  MemFileSystem fs;
  fs.AddDir("/d");
  DroppingFile file(OpenFile(fs, "/d/f"));
  constexpr size_t kWindow = 1u << 20;
  std::vector<char> buffer;
  // The buffer handed back is the writer's spare, empty at first.
  auto next = [&]() -> std::vector<char>& { return buffer.resize(kWindow, 'x'), buffer; };
  file.slow = true;
  {
    WriteBehind writer(file);
    for (uint64_t i = 0; i < 64; ++i) ASSERT_TRUE(writer.Submit(i * kWindow, next(), kWindow).ok());
    ASSERT_TRUE(writer.Wait().ok());
    // From the start, contiguous once sorted (the owner and the writer share the dropping),
    // each range once, and never within 4 MB of the last write.
    std::lock_guard<std::mutex> lock(file.mu);
    ASSERT_FALSE(file.dropped.empty());
    std::sort(file.dropped.begin(), file.dropped.end());
    uint64_t next = 0;
    for (const auto& r : file.dropped) {
      EXPECT_EQ(r.first, next);
      next = r.first + r.second;
    }
    EXPECT_LE(next, 64 * kWindow - (4u << 20));
    // The last write's range may be left to a hand-over that never came: one window more.
    EXPECT_GE(next, 64 * kWindow - (6u << 20));
    EXPECT_GT(file.by_owner, 0) << "an owner that only waits drops meanwhile";
  }
  file.slow = false;
  // A writing out that fails cannot be retried (the bytes are no longer held): every later
  // Wait and Submit reports it, with its kind and code, on whichever thread it was met.
  WriteBehind writer(file);
  for (uint64_t i = 0; i < 16; ++i) ASSERT_TRUE(writer.Submit(i * kWindow, next(), kWindow).ok());
  ASSERT_TRUE(writer.Wait().ok());
  {
    std::lock_guard<std::mutex> lock(file.mu);
    file.fail = true;
  }
  Status refused;
  for (uint64_t i = 16; i < 80 && refused.ok(); ++i)
    refused = writer.Submit(i * kWindow, next(), kWindow);
  if (refused.ok()) refused = writer.Wait();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.text(), "The volume ran out of space.");
  EXPECT_EQ(refused.kind(), ErrorKind::kNoSpace);
  EXPECT_EQ(refused.code(), 112u);
  const Status again = writer.Wait();
  EXPECT_EQ(again.kind(), ErrorKind::kNoSpace);
  EXPECT_EQ(again.text(), refused.text());
}

// A failure met on the writer's thread reaches the owner with its kind: nothing of it
// depends on the thread that reads it.
TEST(WriteBehindTest, AWritingOutFailedOnTheWritersThreadKeepsItsKind) {
  MemFileSystem fs;
  fs.AddDir("/d");
  DroppingFile file(OpenFile(fs, "/d/f"));
  {
    std::lock_guard<std::mutex> lock(file.mu);
    file.fail_off_owner = true;
  }
  constexpr size_t kWindow = 1u << 20;
  std::vector<char> buffer;
  WriteBehind writer(file);
  // Time between hand-overs lets the writer finish each window and drop behind it itself.
  Status s;
  for (uint64_t i = 0; i < 64 && s.ok(); ++i) {
    buffer.assign(kWindow, 'x');
    s = writer.Submit(i * kWindow, buffer, kWindow);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (s.ok()) s = writer.Wait();
  ASSERT_FALSE(s.ok());
  std::lock_guard<std::mutex> lock(file.mu);
  EXPECT_NE(file.failed_on, file.owner);
  EXPECT_EQ(s.kind(), ErrorKind::kNoSpace);
  EXPECT_EQ(s.text(), "The volume ran out of space.");
}

// A table of wide records: 17 fill a window, so an append run goes through the writer
// again and again.
constexpr int kPerWindow = 17;

std::unique_ptr<Table> WideTable(MemFileSystem& fs) {
  fs.AddDir("/d");
  std::vector<FieldDesc> fields;
  std::string message;
  EXPECT_TRUE(ParseFieldDefinitions("A,CHARACTER,60000,0", fields, message)) << message;
  Status e;
  std::unique_ptr<Table> t;
  EXPECT_TRUE(Ok(Table::Create(fs, "/d/W.adt", fields)));
  EXPECT_TRUE(Ok(Table::Open(fs, "/d/W.adt", true, t)));
  return t;
}

void ExpectRecords(Table& t, int n) {
  ASSERT_EQ(t.LastRec(), uint32_t(n));
  FieldValue v;
  int i = 0;
  for (t.GoTop(); !t.EoF(); t.Skip(1)) {
    t.FieldGet(1, v);
    ASSERT_EQ(v.text.substr(0, v.text.find(' ')), "r" + std::to_string(++i));
  }
  EXPECT_EQ(i, n);
}

TEST(WriteBehindTest, AnAppendRunLosesNothingToFailedWrites) {
  // A write that fails once is made by the retry; a disk that stays full refuses the
  // appends until there is room again.
  const int kRecords = 12 * kPerWindow + 5;
  for (const bool disk_full : {false, true}) {
    SCOPED_TRACE(disk_full ? "disk full" : "one failed write");
    MemFileSystem fs;
    auto t = WideTable(fs);
    if (disk_full) fs.SetCapacity(3 * kPerWindow * 60000);
    else fs.FailNth(FsOp::kWrite, 2);
    int refused = 0;
    FieldValue v;
    for (int i = 1; i <= kRecords;) {
      if (!t->Append()) {
        ASSERT_TRUE(disk_full);
        ASSERT_EQ(++refused, 1);
        fs.SetCapacity(UINT64_MAX);
        continue;
      }
      v.SetText("r" + std::to_string(i++));
      ASSERT_TRUE(t->FieldPut(1, v));
    }
    EXPECT_EQ(refused, disk_full ? 1 : 0);
    Status e;
    ASSERT_TRUE(Ok(t->Commit()));
    ExpectRecords(*t, kRecords);
  }
}

TEST(WriteBehindTest, ACommitReportsAWriteThatCannotBeMade) {
  MemFileSystem fs;
  auto t = WideTable(fs);
  for (int i = 0; i < kPerWindow; ++i) ASSERT_TRUE(t->Append());
  fs.SetCapacity(kPerWindow * 60000 / 2);
  ASSERT_TRUE(t->Append()) << "the full window went to the writer";
  Status e;
  EXPECT_FALSE((e = t->Commit()).ok());
  EXPECT_EQ(e.code(), kErrIo);
  EXPECT_EQ(e.kind(), ErrorKind::kNoSpace);
  fs.SetCapacity(UINT64_MAX);
  ASSERT_TRUE(Ok(t->Close())) << "the close writes it";
  std::unique_ptr<Table> again;
  ASSERT_TRUE(Ok(Table::Open(fs, "/d/W.adt", false, again)));
  EXPECT_EQ(again->LastRec(), uint32_t(kPerWindow + 1));
}

TEST(WriteBehindTest, NothingWrittenSinceTheLastSyncIsNotSyncedAgain) {
  // With the next sync arranged to fail, a commit or close that syncs nothing succeeds;
  // one that has something to sync does not.
  MemFileSystem fs;
  auto t = WideTable(fs);
  Status e;
  fs.FailNth(FsOp::kSync, 1);
  ASSERT_TRUE(Ok(t->Commit())) << "nothing written";
  ASSERT_TRUE(Ok(t->Close())) << "nothing written";
  fs.FailNth(FsOp::kSync, 0);  // still armed: nothing was synced

  ASSERT_TRUE(Ok(Table::Open(fs, "/d/W.adt", true, t)));
  for (int i = 0; i < 2 * kPerWindow + 3; ++i) ASSERT_TRUE(t->Append());
  ASSERT_TRUE(Ok(t->Commit()));
  fs.FailNth(FsOp::kSync, 1);
  ASSERT_TRUE(Ok(t->Commit())) << "committed already";
  ASSERT_TRUE(Ok(t->Close())) << "committed already";
  fs.FailNth(FsOp::kSync, 0);

  ASSERT_TRUE(Ok(Table::Open(fs, "/d/W.adt", true, t)));
  EXPECT_EQ(t->LastRec(), uint32_t(2 * kPerWindow + 3));
  FieldValue v;
  v.SetText("changed");
  t->GoTo(1);
  ASSERT_TRUE(t->FieldPut(1, v));
  fs.FailNth(FsOp::kSync, 1);
  EXPECT_FALSE((e = t->Close()).ok()) << "a rewritten record must be synced";
}

}  // namespace
}  // namespace engine
}  // namespace tovin
