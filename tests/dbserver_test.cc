// The table handle: its walk, its messages for unknown field names, KW_CloseServer, and
// exclusive and shared opens between two processes.
#include "update/tables/dbserver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/client.h"
#include "engine/errors.h"
#include "engine/table.h"
#include "platform/memfs.h"
#include "status_assert.h"
#include "update/tables/connection.h"

namespace tovin {
namespace {

// Records each error box as "caption|text" instead of showing it, so the tests can compare the
// boxes with exact strings.
struct RecordingMessages : MessageService {
  std::vector<std::string> boxes;
  void ShowError(const std::string& caption, const std::string& text) override {
    boxes.push_back(caption + "|" + text);
  }
};

// Opens the new table exclusively through the given file system and writes "n1", "n2" and so on
// into field 1. CloseChecked returns any failure of the close in message.
void MakeTable(FileSystem& fs, const std::string& path, const std::string& defs, int records) {
  std::vector<engine::FieldDesc> fields;
  std::string message;
  ASSERT_TRUE(engine::ParseFieldDefinitions(defs, fields, message)) << message;
  Status e;
  ASSERT_TRUE(Ok(engine::Table::Create(fs, path, fields)));
  KW_DbServer db(path, false, fs);
  for (int i = 1; i <= records; ++i) {
    ASSERT_TRUE(db.Append());
    ASSERT_TRUE(db.FieldPut(1, "n" + std::to_string(i)));
  }
  ASSERT_TRUE(db.CloseChecked(message)) << message;
}

class DbServerTest : public ::testing::Test {
 protected:
  // The order matters: the recorder is registered, then a local connection is made over fs_, and
  // its handle becomes the one that KW_DbServer opens without a file system go through. TearDown
  // undoes these steps in reverse.
  void SetUp() override {
    fs_.AddDir("/d");
    SetMessageService(&boxes_);
    ASSERT_EQ(engine::Connect("/", engine::kServerLocal, 0, handle_, &fs_), 0u);
    AX_SetConnectionHandle(handle_);
  }
  void TearDown() override {
    SetMessageService(nullptr);
    AX_SetConnectionHandle(0);
    engine::Disconnect(handle_);
  }
  MemFileSystem fs_;
  RecordingMessages boxes_;
  uint32_t handle_ = 0;
};

TEST_F(DbServerTest, WalkVisitsEveryRecordOnce) {
  MakeTable(fs_, "/d/T.adt", "Name,CHARACTER,4,0;Amt,DOUBLE,8,2", 3);
  MakeTable(fs_, "/d/E.adt", "Name,CHARACTER,4,0", 0);
  auto db = std::make_unique<KW_DbServer>("/d/T.adt", false);
  ASSERT_TRUE(db->IsOpen());
  EXPECT_EQ(db->FCount(), 2);
  EXPECT_EQ(db->FieldName(2), "Amt");
  EXPECT_EQ(db->FieldPos("aMT"), 2);
  EXPECT_EQ(db->FieldPos("Nope"), 0);
  EXPECT_EQ(db->IndexOrd(), 0);
  std::string seen;
  for (db->GoTop(); !db->EoF(); db->Skip(1))
    seen += db->FieldGet(1).text + std::to_string(db->RecNo());
  // Name is CHARACTER 4, so each value comes back padded with blanks to four characters, followed
  // by its record number.
  EXPECT_EQ(seen, "n1  1n2  2n3  3");
  // Once the walk has skipped past the last record, RecNo is one past LastRec.
  EXPECT_EQ(db->RecNo(), 4u);
  KW_CloseServer(db);
  EXPECT_EQ(db, nullptr);
  KW_CloseServer(db);  // null is accepted

  KW_DbServer empty("/d/E.adt", false);
  empty.GoTop();
  EXPECT_TRUE(empty.EoF());
  EXPECT_EQ(empty.LastRec(), 0u);
}

// A put or get by an unknown name shows a box naming the method and the name exactly as it was
// given. Name lookup ignores case, and a CHARACTER value is padded to the field's width.
TEST_F(DbServerTest, UnknownFieldNameShowsTheBoxAndChangesNothing) {
  MakeTable(fs_, "/d/T.adt", "Name,CHARACTER,4,0", 1);
  KW_DbServer db("/d/T.adt", false);
  db.GoTop();
  EXPECT_FALSE(db.FieldPutSym("Nmae", db.FieldGet(1)));
  EXPECT_EQ(db.FieldGetSym("Gone").kind, FieldValue::Kind::kEmpty);
  EXPECT_EQ(db.FieldPosFromSym("Gone"), 0);
  ASSERT_EQ(boxes_.boxes.size(), 2u) << "FieldPosFromSym shows no box";
  EXPECT_EQ(boxes_.boxes[0], "KW_DbServer:FieldPutSym()|Field not found: #Nmae)");
  EXPECT_EQ(boxes_.boxes[1], "KW_DbServer:FieldGetSym()|Field not found: #Gone)");
  EXPECT_EQ(db.FieldGet(1).text, "n1  ");
  FieldValue v;
  v.SetText("ab");
  EXPECT_TRUE(db.FieldPutSym("NAME", v));
  EXPECT_EQ(db.FieldGetSym("name").text, "ab  ");
  EXPECT_EQ(boxes_.boxes.size(), 2u);
}

// A failed open keeps its engine code. The handle then reports EoF, refuses Append, and can still
// be closed through KW_CloseServer.
TEST_F(DbServerTest, FailedOpensAreNotOpen) {
  MakeTable(fs_, "/d/T.adt", "Name,CHARACTER,4,0", 1);
  fs_.AddFile("/d/Bad.adt", "not a table");
  static const struct {
    const char* path;
    uint32_t code;
  } cases[] = {
      {"/d/Missing.adt", engine::kErrNotFound},
      {"/d/Bad.adt", engine::kErrNotATable},
  };
  for (const auto& c : cases) {
    auto db = std::make_unique<KW_DbServer>(c.path, false);
    EXPECT_FALSE(db->IsOpen()) << c.path;
    EXPECT_EQ(db->OpenFailure().code(), c.code) << c.path;
    EXPECT_TRUE(db->EoF());
    EXPECT_FALSE(db->Append());
    KW_CloseServer(db);
    EXPECT_EQ(db, nullptr);
  }
  KW_DbServer holder("/d/T.adt", false);
  ASSERT_TRUE(holder.IsOpen());
  KW_DbServer second("/d/T.adt", false);
  // While the first exclusive handle is open, a second open of the same table in the same process
  // fails with kErrInUse.
  EXPECT_FALSE(second.IsOpen());
  EXPECT_EQ(second.OpenFailure().code(), engine::kErrInUse);

  // A handle of 0 means there is no connection, so the shared open that follows must fail too.
  AX_SetConnectionHandle(0);
  KW_DbServer unconnected("/d/T.adt", true);
  EXPECT_FALSE(unconnected.IsOpen()) << "no table opens without a connection";
}

// The child opens the table and holds it until the parent has tried its own open.
TEST(DbServerProcesses, ExclusiveAndSharedOpens) {
  char tmpl[] = "/tmp/dbserver_test.XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string path = std::string(tmpl) + "/T.adt";
  FileSystem& fs = *FileSystem::Default();
  MakeTable(fs, path, "Name,CHARACTER,4,0", 1);
  // Only the case where both sides open shared lets the parent open. An exclusive open on either
  // side blocks the other.
  static const struct {
    bool child_shared, parent_shared, parent_opens;
  } cases[] = {
      {false, false, false},
      {false, true, false},
      {true, false, false},
      {true, true, true},
  };
  // The ready pipe carries the child's open result to the parent. The done pipe keeps the child,
  // and so its lock, alive until the parent has tried its own open.
  for (const auto& c : cases) {
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child leaves through _exit, so it runs no exit handlers inherited from the test process.
    // Exit codes 2 and 3 mark a failed pipe write or read, and the parent expects status 0.
    if (pid == 0) {
      KW_DbServer db(path, c.child_shared, fs);
      char b = db.IsOpen() ? 'y' : 'n';
      if (write(ready[1], &b, 1) != 1) _exit(2);
      if (read(done[0], &b, 1) != 1) _exit(3);
      _exit(0);
    }
    char b = 0;
    ASSERT_EQ(read(ready[0], &b, 1), 1);
    ASSERT_EQ(b, 'y');
    {
      KW_DbServer db(path, c.parent_shared, fs);
      EXPECT_EQ(db.IsOpen(), c.parent_opens)
          << "child shared " << c.child_shared << ", parent shared " << c.parent_shared;
    }
    ASSERT_EQ(write(done[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
  }
  // Every child has exited by now, so this exclusive open must succeed.
  KW_DbServer after(path, false, fs);
  EXPECT_TRUE(after.IsOpen()) << "a lock dies with its process";
  system((std::string("rm -rf ") + tmpl).c_str());
}

}  // namespace
}  // namespace tovin
