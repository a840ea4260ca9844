// The file system's behaviour, run alike on the real one (in a temporary folder) and on the
// in-memory fake, plus the fake's faults and the locks between processes.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/memfs.h"

namespace tovin {
namespace {

const char kSharing[] =
    "The process cannot access the file because it is being used by another process.";
const char kDenied[] = "Access is denied.";
const char kExists[] = "Cannot create a file when that file already exists.";
const char kNotFound[] = "The system cannot find the file specified.";

struct PosixEnv {
  FileSystem* fs = FileSystem::Default();
  std::string root;
  PosixEnv() {
    char tmpl[] = "/tmp/tovin_fs_test.XXXXXX";
    root = mkdtemp(tmpl);
  }
  ~PosixEnv() { (void)!system(("chmod -R u+w " + root + " && rm -rf " + root).c_str()); }
};

struct MemEnv {
  MemFileSystem mem;
  FileSystem* fs = &mem;
  std::string root = "/t";
  MemEnv() { mem.AddDir(root); }
};

template <typename Env>
class FsTest : public ::testing::Test {
 protected:
  Env env;
  FileSystem& fs = *env.fs;
  std::string P(const std::string& name) { return env.root + "/" + name; }
  void Put(const std::string& name, const std::string& content) {
    std::string m;
    std::unique_ptr<File> f;
    ASSERT_TRUE(fs.Open(P(name), OpenMode::kCreateTruncate, Share::kAny, f, m)) << m;
    ASSERT_TRUE(f->Write(0, content.data(), content.size(), m)) << m;
    ASSERT_TRUE(f->Close(m)) << m;
  }
  std::string Get(const std::string& name) {
    std::string data, m;
    EXPECT_TRUE(fs.ReadFile(P(name), data, m)) << name << ": " << m;
    return data;
  }
};

using Envs = ::testing::Types<PosixEnv, MemEnv>;
TYPED_TEST_SUITE(FsTest, Envs);

TEST(MatchMaskTest, Cases) {
  static const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"Family.adt", "*.*", true},   {"README", "*.*", true},       {"README", "*", true},
      {"Family.ADI", "*.adi", true}, {"Family.adi.bak", "*.adi", false},
      {"x.adi", "?.adi", true},      {"xy.adi", "?.adi", false},    {"ZzTmpNew.adt", "zz*", true},
      {"Family", "Family.*", true},  {"Family.adt", "Fam*.a?t", true},
      {"Family.adt", "*.adm", false}, {"a", "", true},             {"abc", "a*b*c", true},
      {"abcb", "a*b", true},         {"acb", "a*bc", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.match, MatchMask(c.name, c.mask)) << c.name << " / " << c.mask;
}

TEST(OsErrorTextTest, WindowsWording) {
  EXPECT_EQ(kSharing, OsErrorText(EWOULDBLOCK));
  EXPECT_EQ(kDenied, OsErrorText(EACCES));
  EXPECT_EQ("There is not enough space on the disk.", OsErrorText(ENOSPC));
  EXPECT_EQ(5u, WindowsErrorCode(EACCES));
  EXPECT_EQ(kNotFound, WindowsErrorText(2));
  EXPECT_EQ("", WindowsErrorText(987654));
  EXPECT_FALSE(OsErrorText(EHWPOISON).empty());  // unmapped values still say something
}

TYPED_TEST(FsTest, ListsByMaskSortedWithOptions) {
  auto& fs = this->fs;
  this->Put("b.adt", "12");
  this->Put("a.ADT", "1");
  this->Put(".hidden.adt", "");
  this->Put("c.adi", "");
  int err = 0;
  std::string m;
  ASSERT_TRUE(fs.MakeDir(this->P("Dat.adt"), err, m)) << m;

  auto names = [](const std::vector<DirEntry>& v) {
    std::string s;
    for (const auto& e : v) s += e.name + (e.is_dir ? "/ " : " ");
    return s;
  };
  EXPECT_EQ("a.ADT b.adt ", names(fs.List(this->env.root, "*.adt", ListOptions())));
  ListOptions all;
  all.include_dirs = all.include_hidden = true;
  EXPECT_EQ(".hidden.adt Dat.adt/ a.ADT b.adt c.adi ", names(fs.List(this->env.root, "*.*", all)));
  auto listed = fs.List(this->env.root, "b.adt", ListOptions());
  ASSERT_EQ(1u, listed.size());
  EXPECT_EQ(2u, listed[0].size);
  EXPECT_TRUE(fs.List(this->P("missing"), "*.*", all).empty());
}

TYPED_TEST(FsTest, ReadOnlyRefusesWritesAndErase) {
  auto& fs = this->fs;
  this->Put("ro.adi", "x");
  FileAttributes a;
  a.read_only = true;
  ASSERT_TRUE(fs.SetAttributes(this->P("ro.adi"), a));
  FileAttributes got;
  ASSERT_TRUE(fs.GetAttributes(this->P("ro.adi"), got));
  EXPECT_TRUE(got.read_only);
  EXPECT_FALSE(got.hidden);
  EXPECT_TRUE(fs.List(this->env.root, "*.adi", ListOptions())[0].read_only);

  std::string m;
  std::unique_ptr<File> f;
  EXPECT_FALSE(fs.Open(this->P("ro.adi"), OpenMode::kReadWrite, Share::kAny, f, m));
  EXPECT_EQ(kDenied, m);
  m.clear();
  EXPECT_FALSE(fs.Erase(this->P("ro.adi"), m));
  EXPECT_EQ(kDenied, m);
  EXPECT_TRUE(fs.Open(this->P("ro.adi"), OpenMode::kRead, Share::kAny, f, m)) << m;
  f.reset();

  a.read_only = false;
  ASSERT_TRUE(fs.SetAttributes(this->P("ro.adi"), a));
  EXPECT_TRUE(fs.Erase(this->P("ro.adi"), m)) << m;
  EXPECT_FALSE(fs.Exists(this->P("ro.adi")));

  // Hidden is the leading dot: it can be cleared without effect but never set.
  this->Put(".h", "");
  ASSERT_TRUE(fs.GetAttributes(this->P(".h"), got));
  EXPECT_TRUE(got.hidden);
  this->Put("plain", "");
  a.hidden = true;
  EXPECT_FALSE(fs.SetAttributes(this->P("plain"), a));
}

TYPED_TEST(FsTest, RenameNeverOverwritesReplaceDoes) {
  auto& fs = this->fs;
  this->Put("from", "new");
  this->Put("to", "old");
  std::string m;
  EXPECT_FALSE(fs.Rename(this->P("from"), this->P("to"), m));
  EXPECT_EQ(kExists, m);
  EXPECT_EQ("old", this->Get("to"));
  m.clear();
  EXPECT_FALSE(fs.Rename(this->P("nothing"), this->P("x"), m));
  EXPECT_EQ(kNotFound, m);

  ASSERT_TRUE(fs.Rename(this->P("from"), this->P("moved"), m)) << m;
  EXPECT_FALSE(fs.Exists(this->P("from")));
  EXPECT_EQ("new", this->Get("moved"));
  ASSERT_TRUE(fs.Replace(this->P("moved"), this->P("to"), m)) << m;
  EXPECT_EQ("new", this->Get("to"));
  EXPECT_FALSE(fs.FileExists(this->P("moved")));
}

TYPED_TEST(FsTest, MakeDirAndFreeSpace) {
  auto& fs = this->fs;
  int err = 0;
  std::string m;
  ASSERT_TRUE(fs.MakeDir(this->P("Tmp"), err, m)) << m;
  EXPECT_TRUE(fs.DirExists(this->P("Tmp")));
  EXPECT_FALSE(fs.FileExists(this->P("Tmp")));
  EXPECT_FALSE(fs.MakeDir(this->P("Tmp"), err, m));
  EXPECT_EQ(EEXIST, err);
  EXPECT_EQ(kExists, m);
  EXPECT_FALSE(fs.MakeDir(this->P("no/such"), err, m));
  EXPECT_EQ(ENOENT, err);

  uint64_t free_bytes = 0;
  EXPECT_TRUE(fs.FreeSpace(this->env.root, free_bytes, m)) << m;
  EXPECT_GT(free_bytes, 0u);
  EXPECT_FALSE(fs.FreeSpace(this->P("no/such"), free_bytes, m));
}

TYPED_TEST(FsTest, OpenModes) {
  auto& fs = this->fs;
  std::string m;
  std::unique_ptr<File> f;
  EXPECT_FALSE(fs.Open(this->P("none"), OpenMode::kRead, Share::kAny, f, m));
  EXPECT_EQ(kNotFound, m);
  ASSERT_TRUE(fs.Open(this->P("n"), OpenMode::kCreateNew, Share::kAny, f, m)) << m;
  ASSERT_TRUE(f->Write(3, "ab", 2, m));  // a hole reads as zeros
  uint64_t size = 0;
  ASSERT_TRUE(f->Size(size, m));
  EXPECT_EQ(5u, size);
  char buf[8];
  size_t got = 0;
  ASSERT_TRUE(f->Read(2, 8, buf, got, m));
  EXPECT_EQ(std::string("\0ab", 3), std::string(buf, got));
  ASSERT_TRUE(f->Truncate(1, m));
  ASSERT_TRUE(f->Close(m));
  EXPECT_EQ(std::string(1, '\0'), this->Get("n"));
  EXPECT_FALSE(fs.Open(this->P("n"), OpenMode::kCreateNew, Share::kAny, f, m));
  EXPECT_EQ(kExists, m);
  std::unique_ptr<File> r;
  ASSERT_TRUE(fs.Open(this->P("n"), OpenMode::kRead, Share::kAny, r, m));
  EXPECT_FALSE(r->Write(0, "x", 1, m));  // a read-only handle
  ASSERT_TRUE(fs.Open(this->P("n"), OpenMode::kCreateTruncate, Share::kAny, f, m)) << m;
  ASSERT_TRUE(f->Size(size, m));
  EXPECT_EQ(0u, size);
  EXPECT_FALSE(fs.Open(this->env.root, OpenMode::kRead, Share::kAny, f, m));  // a folder
}

TYPED_TEST(FsTest, SharingModesBetweenHandles) {
  static const struct {
    Share first, second;
    bool second_opens;
  } cases[] = {
      {Share::kExclusive, Share::kExclusive, false}, {Share::kExclusive, Share::kShared, false},
      {Share::kShared, Share::kExclusive, false},    {Share::kShared, Share::kShared, true},
      {Share::kExclusive, Share::kAny, true},        {Share::kAny, Share::kExclusive, true},
  };
  this->Put("Access.Dat", "line");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first) * 10 + static_cast<int>(c.second));
    std::string m;
    std::unique_ptr<File> a, b;
    ASSERT_TRUE(this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, c.first, a, m)) << m;
    m.clear();
    EXPECT_EQ(c.second_opens,
              this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, c.second, b, m));
    if (!c.second_opens) {
      EXPECT_EQ(kSharing, m);
    }
    b.reset();
    a.reset();  // closing releases: now an exclusive open works
    EXPECT_TRUE(this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, Share::kExclusive, a, m))
        << m;
  }
}

TYPED_TEST(FsTest, RefusedTruncatingOpenLeavesTheHoldersData) {
  this->Put("t.adt", "records");
  std::string m;
  std::unique_ptr<File> holder, other;
  ASSERT_TRUE(this->fs.Open(this->P("t.adt"), OpenMode::kReadWrite, Share::kExclusive, holder, m));
  EXPECT_FALSE(
      this->fs.Open(this->P("t.adt"), OpenMode::kCreateTruncate, Share::kShared, other, m));
  holder.reset();
  EXPECT_EQ("records", this->Get("t.adt"));
}

TYPED_TEST(FsTest, WriteFileAtomicReplacesAndLeavesNoTemporary) {
  std::string m;
  ASSERT_TRUE(this->fs.WriteFileAtomic(this->P("r.reg"), "one", m)) << m;
  ASSERT_TRUE(this->fs.WriteFileAtomic(this->P("r.reg"), "two", m)) << m;
  EXPECT_EQ("two", this->Get("r.reg"));
  ListOptions all;
  all.include_hidden = true;
  EXPECT_EQ(1u, this->fs.List(this->env.root, "*", all).size());
  EXPECT_FALSE(this->fs.WriteFileAtomic(this->P("no/such/r.reg"), "x", m));
}

// ---- the fake's faults ------------------------------------------------------------------

TEST(MemFileSystemTest, FailNthFailsExactlyThatCall) {
  MemFileSystem fs;
  fs.AddDir("/d");
  std::string m;
  fs.FailNth(FsOp::kErase, 2);
  fs.AddFile("/d/a", "");
  fs.AddFile("/d/b", "");
  fs.AddFile("/d/c", "");
  EXPECT_TRUE(fs.Erase("/d/a", m));
  EXPECT_FALSE(fs.Erase("/d/b", m));
  EXPECT_FALSE(m.empty());
  EXPECT_TRUE(fs.Erase("/d/c", m));
  EXPECT_TRUE(fs.Erase("/d/b", m));

  fs.FailNth(FsOp::kMakeDir, 1);
  int err = 0;
  EXPECT_FALSE(fs.MakeDir("/d/x", err, m));
  EXPECT_NE(0, err);
  EXPECT_TRUE(fs.MakeDir("/d/x", err, m));
}

TEST(MemFileSystemTest, CapacityAndFreeSpace) {
  MemFileSystem fs;
  fs.AddFile("/d/a", "12345");
  fs.SetCapacity(8);
  std::string m;
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Open("/d/b", OpenMode::kCreateNew, Share::kAny, f, m));
  EXPECT_TRUE(f->Write(0, "123", 3, m));
  EXPECT_FALSE(f->Write(3, "4", 1, m));
  EXPECT_EQ("There is not enough space on the disk.", m);
  uint64_t free_bytes = 1;
  ASSERT_TRUE(fs.FreeSpace("/d", free_bytes, m));
  EXPECT_EQ(0u, free_bytes);
  fs.SetFreeSpace(5050000);
  ASSERT_TRUE(fs.FreeSpace("/d", free_bytes, m));
  EXPECT_EQ(5050000u, free_bytes);
}

TEST(MemFileSystemTest, DropUnsyncedDataForgetsWhatWasNotSynced) {
  MemFileSystem fs;
  fs.AddFile("/d/kept", "synced");
  std::string m;
  std::unique_ptr<File> f;
  ASSERT_TRUE(fs.Open("/d/kept", OpenMode::kReadWrite, Share::kAny, f, m));
  ASSERT_TRUE(f->Write(0, "SYNCED+more", 11, m));
  ASSERT_TRUE(fs.Open("/d/new", OpenMode::kCreateNew, Share::kAny, f, m));
  ASSERT_TRUE(f->Write(0, "x", 1, m));
  ASSERT_TRUE(f->Close(m));  // data synced, the name is not
  fs.DropUnsyncedData();
  EXPECT_EQ("synced", fs.Contents("/d/kept"));
  EXPECT_FALSE(fs.Exists("/d/new"));
}

// A crash at any step of WriteFileAtomic leaves the old file or the new one, whole.
TEST(MemFileSystemTest, WriteFileAtomicSurvivesAFailureAtEveryStep) {
  static const struct {
    FsOp op;
    bool ok;
    const char* after_crash;
  } cases[] = {
      {FsOp::kOpen, false, "old"},    {FsOp::kWrite, false, "old"},
      {FsOp::kSync, false, "old"},    {FsOp::kReplace, false, "old"},
      {FsOp::kSyncDir, false, "old"}, {FsOp::kErase, true, "new"},  // no erase on success
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    MemFileSystem fs;
    fs.AddFile("/etc/r.reg", "old");
    fs.FailNth(c.op, 1);
    std::string m;
    EXPECT_EQ(c.ok, fs.WriteFileAtomic("/etc/r.reg", "new", m)) << m;
    ListOptions all;
    all.include_hidden = true;
    EXPECT_EQ(1u, fs.List("/etc", "*", all).size());  // no temporary left behind
    fs.DropUnsyncedData();
    EXPECT_EQ(c.after_crash, fs.Contents("/etc/r.reg"));
  }
}

// ---- locks between processes ----------------------------------------------------------

TEST(PosixFileSystemTest, ExclusiveOpenIsRefusedInAnotherProcess) {
  PosixEnv env;
  std::string path = env.root + "/Access.Dat";
  std::string m;
  ASSERT_TRUE(env.fs->WriteFileAtomic(path, "line", m)) << m;
  std::unique_ptr<File> held;
  ASSERT_TRUE(env.fs->Open(path, OpenMode::kRead, Share::kExclusive, held, m)) << m;

  auto child_says = [&](Share share) {
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::string cm;
      std::unique_ptr<File> f;
      std::string answer =
          FileSystem::Default()->Open(path, OpenMode::kRead, share, f, cm) ? "opened" : cm;
      (void)!write(fds[1], answer.data(), answer.size());
      _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return answer;
  };
  EXPECT_EQ(kSharing, child_says(Share::kExclusive));
  EXPECT_EQ(kSharing, child_says(Share::kShared));
  held.reset();
  EXPECT_EQ("opened", child_says(Share::kExclusive));
}

}  // namespace
}  // namespace tovin
