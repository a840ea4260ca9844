// The file system's behaviour, run alike on the real one (in a temporary folder) and on the
// in-memory fake, plus the fake's faults, the locks between processes and what is Windows'
// own (the real file system's rules are the system's there: where they differ from ours on
// POSIX, the case says so).
#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/fs.h"
#include "platform/late_close.h"
#include "platform/memfs.h"
#include "status_assert.h"
#include "temp_dir.h"

namespace tovin {
namespace {

const char kSharing[] =
    "The process cannot access the file because it is being used by another process.";
const char kDenied[] = "Access is denied.";
const char kExists[] = "Cannot create a file when that file already exists.";
const char kNotFound[] = "The system cannot find the file specified.";

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

struct RealEnv {
  // The system's own rules: Windows' share modes, attributes and result codes there.
  static constexpr bool kWindows = kOnWindows;
  FileSystem* fs = FileSystem::Default();
  std::string root = MakeTempDir("tovin_fs_test_");
  ~RealEnv() { RemoveTree(root); }
};

struct MemEnv {
  static constexpr bool kWindows = false;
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
  static constexpr bool kWindows = Env::kWindows;
  // Where Windows answers with a code of its own: a create-new over an existing file (80,
  // not 183) and a missing folder on the path (3, not 2).
  static constexpr uint32_t kCreateExistsCode = kWindows ? 80 : 183;
  static constexpr const char* kCreateExists = kWindows ? "The file exists." : kExists;
  static constexpr uint32_t kNoPathCode = kWindows ? 3 : 2;
  static constexpr const char* kNoPath =
      kWindows ? "The system cannot find the path specified." : kNotFound;
  std::string P(const std::string& name) { return env.root + "/" + name; }
  void Put(const std::string& name, const std::string& content) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(Ok(fs.Open(P(name), OpenMode::kCreateTruncate, Share::kAny, f)));
    ASSERT_TRUE(Ok(f->Write(0, content.data(), content.size())));
    ASSERT_TRUE(Ok(f->Close()));
  }
  std::string Get(const std::string& name) {
    std::string data;
    EXPECT_TRUE(Ok(fs.ReadFile(P(name), data))) << name;
    return data;
  }
};

using Envs = ::testing::Types<RealEnv, MemEnv>;
TYPED_TEST_SUITE(FsTest, Envs);

TEST(MatchMaskTest, Cases) {
  static const struct {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"Family.adt", "*.*", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"Family.ADI", "*.adi", true},
      {"Family.adi.bak", "*.adi", false},
      {"x.adi", "?.adi", true},
      {"xy.adi", "?.adi", false},
      {"ZzTmpNew.adt", "zz*", true},
      {"Family", "Family.*", true},
      {"Family.adt", "Fam*.a?t", true},
      {"Family.adt", "*.adm", false},
      {"a", "", true},
      {"abc", "a*b*c", true},
      {"abcb", "a*b", true},
      {"acb", "a*bc", false},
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
#ifdef EHWPOISON
  EXPECT_FALSE(OsErrorText(EHWPOISON).empty());  // unmapped values still say something
#endif
}

// Windows result codes become failures of the same kinds and texts as the errno values that
// map onto them; codes our table lacks keep the system's text or at least their number.
TEST(OsErrorTextTest, WindowsCodes) {
  static const struct {
    uint32_t code;
    ErrorKind kind;
    const char* text;
  } cases[] = {
      {2, ErrorKind::kMissing, kNotFound},
      {3, ErrorKind::kMissing, "The system cannot find the path specified."},
      {5, ErrorKind::kDenied, kDenied},
      {32, ErrorKind::kInUse, kSharing},
      {80, ErrorKind::kExists, "The file exists."},
      {183, ErrorKind::kExists, kExists},
      {112, ErrorKind::kNoSpace, "There is not enough space on the disk."},
      {31, ErrorKind::kIo, "A device attached to the system is not functioning."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Status s = WindowsError(c.code);
    EXPECT_EQ(c.kind, s.kind());
    EXPECT_EQ(c.code, s.code());
    EXPECT_EQ(c.text, s.text());
    // The errno value of the same code fails alike.
    for (int e : {ENOENT, EACCES, EWOULDBLOCK, EEXIST, ENOSPC, EIO}) {
      if (WindowsErrorCode(e) == c.code) {
        EXPECT_EQ(PosixError(e).kind(), s.kind()) << e;
      }
    }
  }
  const Status unknown = WindowsError(987654);
  EXPECT_EQ(ErrorKind::kIo, unknown.kind());
  EXPECT_FALSE(unknown.text().empty());
}

TYPED_TEST(FsTest, ListsByMaskSortedWithOptions) {
  auto& fs = this->fs;
  this->Put("b.adt", "12");
  this->Put("a.ADT", "1");
  this->Put(".hidden.adt", "");
  FileAttributes hidden;
  hidden.hidden = true;  // the name is enough on POSIX; on Windows the attribute is needed
  ASSERT_TRUE(fs.SetAttributes(this->P(".hidden.adt"), hidden));
  this->Put("c.adi", "");
  ASSERT_TRUE(Ok(fs.MakeDir(this->P("Dat.adt"))));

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

  std::unique_ptr<File> f;
  EXPECT_EQ(kDenied, fs.Open(this->P("ro.adi"), OpenMode::kReadWrite, Share::kAny, f).text());
  EXPECT_EQ(kDenied, fs.Erase(this->P("ro.adi")).text());
  EXPECT_TRUE(Ok(fs.Open(this->P("ro.adi"), OpenMode::kRead, Share::kAny, f)));
  f.reset();

  a.read_only = false;
  ASSERT_TRUE(fs.SetAttributes(this->P("ro.adi"), a));
  EXPECT_TRUE(Ok(fs.Erase(this->P("ro.adi"))));
  EXPECT_FALSE(fs.Exists(this->P("ro.adi")));

  this->Put("plain", "");
  a.hidden = true;
  if (TestFixture::kWindows) {
    // Hidden is an attribute of its own: set and cleared like read-only.
    ASSERT_TRUE(fs.SetAttributes(this->P("plain"), a));
    ASSERT_TRUE(fs.GetAttributes(this->P("plain"), got));
    EXPECT_TRUE(got.hidden);
    EXPECT_TRUE(fs.List(this->env.root, "plain", ListOptions()).empty());
    a.hidden = false;
    ASSERT_TRUE(fs.SetAttributes(this->P("plain"), a));
    ASSERT_TRUE(fs.GetAttributes(this->P("plain"), got));
    EXPECT_FALSE(got.hidden);
    return;
  }
  // Hidden is the leading dot: it can be cleared without effect but never set.
  this->Put(".h", "");
  ASSERT_TRUE(fs.GetAttributes(this->P(".h"), got));
  EXPECT_TRUE(got.hidden);
  EXPECT_FALSE(fs.SetAttributes(this->P("plain"), a));
}

TYPED_TEST(FsTest, RenameNeverOverwritesReplaceDoes) {
  auto& fs = this->fs;
  this->Put("from", "new");
  this->Put("to", "old");
  EXPECT_EQ(kExists, fs.Rename(this->P("from"), this->P("to")).text());
  EXPECT_EQ("old", this->Get("to"));
  EXPECT_EQ(kNotFound, fs.Rename(this->P("nothing"), this->P("x")).text());

  EXPECT_EQ(kExists, fs.Rename(this->P("from"), this->P("from")).text());
  ASSERT_TRUE(Ok(fs.Rename(this->P("from"), this->P("moved"))));
  EXPECT_FALSE(fs.Exists(this->P("from")));
  EXPECT_EQ("new", this->Get("moved"));
  ASSERT_TRUE(Ok(fs.Replace(this->P("moved"), this->P("to"))));
  EXPECT_EQ("new", this->Get("to"));
  EXPECT_FALSE(fs.FileExists(this->P("moved")));
}

TYPED_TEST(FsTest, MakeDirAndFreeSpace) {
  auto& fs = this->fs;
  ASSERT_TRUE(Ok(fs.MakeDir(this->P("Tmp"))));
  EXPECT_TRUE(fs.DirExists(this->P("Tmp")));
  EXPECT_FALSE(fs.FileExists(this->P("Tmp")));
  Status s = fs.MakeDir(this->P("Tmp"));
  EXPECT_EQ(ErrorKind::kExists, s.kind());
  EXPECT_EQ(183u, s.code());
  EXPECT_EQ(kExists, s.text());
  s = fs.MakeDir(this->P("no/such"));
  EXPECT_EQ(ErrorKind::kMissing, s.kind());
  EXPECT_EQ(TestFixture::kNoPathCode, s.code());
  EXPECT_EQ(TestFixture::kNoPath, s.text());

  uint64_t free_bytes = 0;
  EXPECT_TRUE(Ok(fs.FreeSpace(this->env.root, free_bytes)));
  EXPECT_GT(free_bytes, 0u);
  EXPECT_FALSE(fs.FreeSpace(this->P("no/such"), free_bytes).ok());
}

TYPED_TEST(FsTest, OpenModes) {
  auto& fs = this->fs;
  std::unique_ptr<File> f;
  EXPECT_EQ(kNotFound, fs.Open(this->P("none"), OpenMode::kRead, Share::kAny, f).text());
  ASSERT_TRUE(Ok(fs.Open(this->P("n"), OpenMode::kCreateNew, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Write(3, "ab", 2)));  // a hole reads as zeros
  uint64_t size = 0;
  ASSERT_TRUE(Ok(f->Size(size)));
  EXPECT_EQ(5u, size);
  char buf[8];
  size_t got = 0;
  ASSERT_TRUE(Ok(f->Read(2, 8, buf, got)));
  EXPECT_EQ(std::string("\0ab", 3), std::string(buf, got));
  ASSERT_TRUE(Ok(f->Truncate(1)));
  ASSERT_TRUE(Ok(f->Close()));
  EXPECT_EQ(std::string(1, '\0'), this->Get("n"));
  EXPECT_EQ(TestFixture::kCreateExists,
            fs.Open(this->P("n"), OpenMode::kCreateNew, Share::kAny, f).text());
  std::unique_ptr<File> r;
  ASSERT_TRUE(Ok(fs.Open(this->P("n"), OpenMode::kRead, Share::kAny, r)));
  EXPECT_FALSE(r->Write(0, "x", 1).ok());  // a read-only handle
  ASSERT_TRUE(Ok(fs.Open(this->P("n"), OpenMode::kCreateTruncate, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Size(size)));
  EXPECT_EQ(0u, size);
  EXPECT_FALSE(fs.Open(this->env.root, OpenMode::kRead, Share::kAny, f).ok());  // a folder
}

// On Windows the share modes bind every open both ways: kAny gets past no exclusive holder,
// and no exclusive open gets past a kAny holder.
TYPED_TEST(FsTest, SharingModesBetweenHandles) {
  static const struct {
    Share first, second;
    bool second_opens, on_windows;
  } cases[] = {
      {Share::kExclusive, Share::kExclusive, false, false},
      {Share::kExclusive, Share::kShared, false, false},
      {Share::kShared, Share::kExclusive, false, false},
      {Share::kShared, Share::kShared, true, true},
      {Share::kExclusive, Share::kAny, true, false},
      {Share::kAny, Share::kExclusive, true, false},
      {Share::kAny, Share::kShared, true, true},
  };
  this->Put("Access.Dat", "line");
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first) * 10 + static_cast<int>(c.second));
    std::unique_ptr<File> a, b;
    ASSERT_TRUE(Ok(this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, c.first, a)));
    const Status s = this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, c.second, b);
    const bool opens = TestFixture::kWindows ? c.on_windows : c.second_opens;
    EXPECT_EQ(opens, s.ok());
    if (!opens) {
      EXPECT_EQ(kSharing, s.text());
      EXPECT_EQ(ErrorKind::kInUse, s.kind());
      EXPECT_EQ(32u, s.code());
    }
    b.reset();
    a.reset();  // closing releases: now an exclusive open works
    EXPECT_TRUE(Ok(this->fs.Open(this->P("Access.Dat"), OpenMode::kRead, Share::kExclusive, a)));
  }
}

TYPED_TEST(FsTest, RefusedTruncatingOpenLeavesTheHoldersData) {
  this->Put("t.adt", "records");
  std::unique_ptr<File> holder, other;
  ASSERT_TRUE(Ok(this->fs.Open(this->P("t.adt"), OpenMode::kReadWrite, Share::kExclusive, holder)));
  EXPECT_FALSE(
      this->fs.Open(this->P("t.adt"), OpenMode::kCreateTruncate, Share::kShared, other).ok());
  holder.reset();
  EXPECT_EQ("records", this->Get("t.adt"));
}

TYPED_TEST(FsTest, WriteFileAtomicReplacesAndLeavesNoTemporary) {
  ASSERT_TRUE(Ok(this->fs.WriteFileAtomic(this->P("r.reg"), "one")));
  ASSERT_TRUE(Ok(this->fs.WriteFileAtomic(this->P("r.reg"), "two")));
  EXPECT_EQ("two", this->Get("r.reg"));
  ListOptions all;
  all.include_hidden = true;
  EXPECT_EQ(1u, this->fs.List(this->env.root, "*", all).size());
  EXPECT_FALSE(this->fs.WriteFileAtomic(this->P("no/such/r.reg"), "x").ok());
}

// Every failure says which kind it was, with the Windows code and text of its cause, alike
// on both file systems.
TYPED_TEST(FsTest, FailuresCarryTheirKind) {
  auto& fs = this->fs;
  this->Put("t.adt", "x");
  this->Put("u.adt", "y");
  std::unique_ptr<File> f, held;
  auto expect = [](const Status& s, ErrorKind kind, uint32_t code, const char* text) {
    EXPECT_EQ(kind, s.kind()) << s.text();
    EXPECT_EQ(code, s.code());
    EXPECT_EQ(text, s.text());
  };
  expect(fs.Open(this->P("none"), OpenMode::kRead, Share::kAny, f), ErrorKind::kMissing, 2,
         kNotFound);
  expect(fs.Open(this->P("no/t"), OpenMode::kCreateNew, Share::kAny, f), ErrorKind::kMissing,
         TestFixture::kNoPathCode, TestFixture::kNoPath);
  expect(fs.Erase(this->P("none")), ErrorKind::kMissing, 2, kNotFound);
  expect(fs.Rename(this->P("t.adt"), this->P("u.adt")), ErrorKind::kExists, 183, kExists);
  expect(fs.Open(this->P("t.adt"), OpenMode::kCreateNew, Share::kAny, f), ErrorKind::kExists,
         TestFixture::kCreateExistsCode, TestFixture::kCreateExists);
  ASSERT_TRUE(Ok(fs.Open(this->P("t.adt"), OpenMode::kReadWrite, Share::kExclusive, held)));
  expect(fs.Open(this->P("t.adt"), OpenMode::kRead, Share::kShared, f), ErrorKind::kInUse, 32,
         kSharing);
  held.reset();
  FileAttributes ro;
  ro.read_only = true;
  ASSERT_TRUE(fs.SetAttributes(this->P("u.adt"), ro));
  expect(fs.Erase(this->P("u.adt")), ErrorKind::kDenied, 5, kDenied);
  expect(fs.Open(this->P("u.adt"), OpenMode::kReadWrite, Share::kAny, f), ErrorKind::kDenied, 5,
         kDenied);
  expect(fs.Open(this->env.root, OpenMode::kRead, Share::kAny, f), ErrorKind::kDenied, 5, kDenied);
}

TEST(ErrorKindTest, ErrnoValuesAndNames) {
  static const struct {
    int error;
    ErrorKind kind;
  } cases[] = {
      {0, ErrorKind::kNone},
      {ENOENT, ErrorKind::kMissing},
      {ENOTDIR, ErrorKind::kMissing},
      {EEXIST, ErrorKind::kExists},
      {EWOULDBLOCK, ErrorKind::kInUse},
      {EBUSY, ErrorKind::kInUse},
      {EACCES, ErrorKind::kDenied},
      {EROFS, ErrorKind::kDenied},
      {ENOSPC, ErrorKind::kNoSpace},
      {EIO, ErrorKind::kIo},
#ifdef EDQUOT
      {EDQUOT, ErrorKind::kNoSpace},
#endif
      {ENAMETOOLONG, ErrorKind::kIo},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kind, ErrorKindOf(c.error)) << c.error;
    if (c.error == 0) continue;
    // The failure made of it: its kind, the Windows code and the users' text.
    const Status s = PosixError(c.error);
    EXPECT_EQ(c.kind, s.kind()) << c.error;
    EXPECT_EQ(WindowsErrorCode(c.error), s.code()) << c.error;
    EXPECT_EQ(OsErrorText(c.error), s.text()) << c.error;
  }
  EXPECT_STREQ("in use", ErrorKindName(ErrorKind::kInUse));
  EXPECT_STREQ("no space", ErrorKindName(ErrorKind::kNoSpace));
}

// ---- names in any case ------------------------------------------------------------------

TEST(NameCaseTest, SameNameAndPick) {
  EXPECT_TRUE(SameNameNoCase("Family.adt", "FAMILY.ADT"));
  EXPECT_TRUE(
      SameNameNoCase("Donn\xc3\xa9"
                     "es",
                     "DONN\xc3\x89"
                     "ES"));                               // é and É in UTF-8
  EXPECT_FALSE(SameNameNoCase("a\xc3\x97", "a\xc3\xb7"));  // × is not ÷
  EXPECT_FALSE(SameNameNoCase("Family.adt", "Family.adt "));
  EXPECT_FALSE(SameNameNoCase("[", "{"));  // only letters fold
  const std::vector<std::string> names = {"a.adt", "B.adt", "A.ADT"};
  EXPECT_EQ("a.adt", PickName(names, "a.adt"));  // the exact name wins
  EXPECT_EQ("A.ADT", PickName(names, "A.adt"));  // else the lowest in byte order
  EXPECT_EQ("B.adt", PickName(names, "b.ADT"));
  EXPECT_EQ("", PickName(names, "c.adt"));
}

// An installation copied from Windows: folders and files in other cases than asked for.
TYPED_TEST(FsTest, FindsNamesInAnyCase) {
  auto& fs = this->fs;
  ASSERT_TRUE(Ok(fs.MakeDir(this->P("Dat"))));
  ASSERT_TRUE(Ok(fs.MakeDir(this->P("Dat/System"))));
  this->Put("Dat/System/Family.adt", "family");
  const std::string asked = this->P("DAT/system/FAMILY.ADT");
  EXPECT_TRUE(fs.Exists(asked));
  EXPECT_TRUE(fs.FileExists(asked));
  EXPECT_TRUE(fs.DirExists(this->P("dat/SYSTEM")));
  uint64_t size = 0;
  EXPECT_TRUE(fs.FileSize(asked, size));
  EXPECT_EQ(6u, size);
  std::string data;
  EXPECT_TRUE(Ok(fs.ReadFile(asked, data)));
  EXPECT_EQ("family", data);
  FileAttributes a;
  EXPECT_TRUE(fs.GetAttributes(asked, a));
  ASSERT_EQ(1u, fs.List(this->P("dAT/sYSTEM"), "family.*", ListOptions()).size());
  EXPECT_EQ("Family.adt", fs.List(this->P("dAT/sYSTEM"), "*", ListOptions())[0].name);
  EXPECT_TRUE(Ok(fs.SyncDir(this->P("DAT/SYSTEM"))));
  uint64_t free_bytes = 0;
  EXPECT_TRUE(Ok(fs.FreeSpace(this->P("DAT"), free_bytes)));

  // New names keep the folders' spellings and take their own as given.
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open(this->P("DAT/SYSTEM/Email.ADT"), OpenMode::kCreateNew, Share::kAny, f)));
  f.reset();
  ListOptions dirs;
  dirs.include_dirs = true;
  auto names = [&](const std::string& folder) {
    std::string s;
    for (const auto& e : fs.List(this->P(folder), "*", dirs)) s += e.name + " ";
    return s;
  };
  EXPECT_EQ("Email.ADT Family.adt ", names("Dat/System"));
  EXPECT_EQ("Dat ", names(""));
  // A name to create that exists in another case is that file: never a twin beside it.
  EXPECT_EQ(TestFixture::kCreateExists,
            fs.Open(this->P("dat/system/family.adt"), OpenMode::kCreateNew, Share::kAny, f).text());
  ASSERT_TRUE(
      Ok(fs.Open(this->P("dat/system/FAMILY.adt"), OpenMode::kCreateTruncate, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Write(0, "new", 3)));
  f.reset();
  EXPECT_EQ("Email.ADT Family.adt ", names("Dat/System"));
  EXPECT_EQ("new", this->Get("Dat/System/Family.adt"));
  EXPECT_EQ(ErrorKind::kExists, fs.MakeDir(this->P("DAT")).kind());
  EXPECT_EQ(kExists,
            fs.Rename(this->P("Dat/System/Email.adt"), this->P("DAT/System/family.ADT")).text());
  ASSERT_TRUE(Ok(fs.Replace(this->P("dat/system/email.adt"), this->P("DAT/System/family.ADT"))));
  EXPECT_EQ("Family.adt ", names("Dat/System"));
  EXPECT_EQ("", this->Get("Dat/System/Family.adt"));
  // Only the case changes: the entry takes the spelling given.
  ASSERT_TRUE(Ok(fs.Rename(this->P("dat/system/family.adt"), this->P("Dat/System/FAMILY.ADT"))));
  EXPECT_EQ("FAMILY.ADT ", names("Dat/System"));
  ASSERT_TRUE(Ok(fs.Erase(this->P("DAT/SYSTEM/Family.adt"))));
  EXPECT_EQ("", names("Dat/System"));
  EXPECT_FALSE(fs.Exists(this->P("Dat/Sys/family.adt")));
  EXPECT_EQ(ErrorKind::kMissing, fs.Erase(this->P("Dat/Sys/family.adt")).kind());
}

#ifndef _WIN32
// Two names that differ only in case (made outside the interface, which never makes such a
// twin): the exact one is found as spelt, any other spelling finds the lowest in byte order.
void CheckTwins(FileSystem& fs, const std::string& root) {
  std::string data;
  ASSERT_TRUE(Ok(fs.ReadFile(root + "/a.adt", data)));
  EXPECT_EQ("lower", data);
  ASSERT_TRUE(Ok(fs.ReadFile(root + "/A.ADT", data)));
  EXPECT_EQ("upper", data);
  ASSERT_TRUE(Ok(fs.ReadFile(root + "/A.adt", data)));
  EXPECT_EQ("upper", data);
}

TEST(NameCaseTest, TwinsOnBothFileSystems) {
  MemEnv mem;
  mem.mem.AddFile("/t/a.adt", "lower");
  mem.mem.AddFile("/t/A.ADT", "upper");
  CheckTwins(mem.mem, mem.root);
  RealEnv posix;
  for (const char* name : {"a.adt", "A.ADT"}) {
    int fd = ::open((posix.root + "/" + name).c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string text = name[0] == 'a' ? "lower" : "upper";
    ASSERT_EQ(ssize_t(text.size()), ::write(fd, text.data(), text.size()));
    ::close(fd);
  }
  CheckTwins(*posix.fs, posix.root);
}
#endif

// ---- the fake's faults ------------------------------------------------------------------

TEST(MemFileSystemTest, FailNthFailsExactlyThatCall) {
  MemFileSystem fs;
  fs.AddDir("/d");
  fs.FailNth(FsOp::kErase, 2);
  fs.AddFile("/d/a", "");
  fs.AddFile("/d/b", "");
  fs.AddFile("/d/c", "");
  EXPECT_TRUE(Ok(fs.Erase("/d/a")));
  const Status s = fs.Erase("/d/b");
  EXPECT_EQ(ErrorKind::kIo, s.kind());
  EXPECT_FALSE(s.text().empty());
  EXPECT_TRUE(Ok(fs.Erase("/d/c")));
  EXPECT_TRUE(Ok(fs.Erase("/d/b")));

  fs.FailNth(FsOp::kMakeDir, 1);
  EXPECT_EQ(ErrorKind::kIo, fs.MakeDir("/d/x").kind());
  EXPECT_TRUE(Ok(fs.MakeDir("/d/x")));
}

TEST(MemFileSystemTest, CapacityAndFreeSpace) {
  MemFileSystem fs;
  fs.AddFile("/d/a", "12345");
  fs.SetCapacity(8);
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open("/d/b", OpenMode::kCreateNew, Share::kAny, f)));
  EXPECT_TRUE(Ok(f->Write(0, "123", 3)));
  EXPECT_EQ("There is not enough space on the disk.", f->Write(3, "4", 1).text());
  uint64_t free_bytes = 1;
  ASSERT_TRUE(Ok(fs.FreeSpace("/d", free_bytes)));
  EXPECT_EQ(0u, free_bytes);
  fs.SetFreeSpace(5050000);
  ASSERT_TRUE(Ok(fs.FreeSpace("/d", free_bytes)));
  EXPECT_EQ(5050000u, free_bytes);
}

TEST(MemFileSystemTest, DropUnsyncedDataForgetsWhatWasNotSynced) {
  MemFileSystem fs;
  fs.AddFile("/d/kept", "synced");
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open("/d/kept", OpenMode::kReadWrite, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Write(0, "SYNCED+more", 11)));
  ASSERT_TRUE(Ok(fs.Open("/d/new", OpenMode::kCreateNew, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Write(0, "x", 1)));
  ASSERT_TRUE(Ok(f->Close()));  // data synced, the name is not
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
    const Status s = fs.WriteFileAtomic("/etc/r.reg", "new");
    EXPECT_EQ(c.ok, s.ok()) << s.text();
    ListOptions all;
    all.include_hidden = true;
    EXPECT_EQ(1u, fs.List("/etc", "*", all).size());  // no temporary left behind
    fs.DropUnsyncedData();
    EXPECT_EQ(c.after_crash, fs.Contents("/etc/r.reg"));
  }
}

// ---- the fake's crash mode ---------------------------------------------------------------

std::string Write(MemFileSystem& fs, const std::string& path, const std::string& text, bool sync) {
  std::unique_ptr<File> f;
  Status s = fs.Open(path, OpenMode::kCreateTruncate, Share::kAny, f);
  if (s.ok()) s = f->Write(0, text.data(), text.size());
  if (s.ok() && sync) s = f->Sync();
  return s.text();
}

std::string Names(MemFileSystem& fs, const std::string& folder) {
  std::string s;
  ListOptions all;
  all.include_dirs = all.include_hidden = true;
  for (const auto& e : fs.List(folder, "*", all)) s += e.name + (e.is_dir ? "/ " : " ");
  return s;
}

// What a power cut keeps: file contents as of their sync, a folder's names as of its sync.
TEST(MemCrashTest, DurabilityModel) {
  MemFileSystem fs;
  fs.AddDir("/d");
  ASSERT_EQ("", Write(fs, "/d/synced", "one", true));
  ASSERT_EQ("", Write(fs, "/d/unsynced", "two", false));
  ASSERT_TRUE(Ok(fs.SyncDir("/d")));
  ASSERT_EQ("", Write(fs, "/d/synced", "ONE+", false));  // after its sync: lost
  ASSERT_EQ("", Write(fs, "/d/late", "three", true));    // data synced, name not
  ASSERT_TRUE(Ok(fs.MakeDir("/d/sub")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("synced unsynced ", Names(fs, "/d"));
  EXPECT_EQ("one", fs.Contents("/d/synced"));
  EXPECT_EQ("", fs.Contents("/d/unsynced"));  // its name survived, its bytes never synced

  // A rename is durable once its folder is synced, and not before; an erase likewise.
  ASSERT_TRUE(Ok(fs.Rename("/d/synced", "/d/moved")));
  ASSERT_TRUE(Ok(fs.Erase("/d/unsynced")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("synced unsynced ", Names(fs, "/d"));
  ASSERT_TRUE(Ok(fs.Rename("/d/synced", "/d/moved")));
  ASSERT_TRUE(Ok(fs.Erase("/d/unsynced")));
  ASSERT_TRUE(Ok(fs.SyncDir("/d")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("moved ", Names(fs, "/d"));
  EXPECT_EQ("one", fs.Contents("/d/moved"));

  // Across folders each side counts on its own sync: only the target synced, the file is
  // under both names (one file); both synced, under the new one only.
  fs.AddDir("/e");
  ASSERT_TRUE(Ok(fs.Rename("/d/moved", "/e/moved")));
  ASSERT_TRUE(Ok(fs.SyncDir("/e")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("moved ", Names(fs, "/d"));
  EXPECT_EQ("moved ", Names(fs, "/e"));
  ASSERT_TRUE(Ok(fs.Erase("/d/moved")));
  ASSERT_TRUE(Ok(fs.SyncDir("/d")));

  // A folder moves with everything durable in it; a new folder's entries need its own sync.
  ASSERT_TRUE(Ok(fs.MakeDir("/e/x")));
  ASSERT_EQ("", Write(fs, "/e/x/f", "f", true));
  ASSERT_TRUE(Ok(fs.SyncDir("/e")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("", Names(fs, "/e/x"));
  ASSERT_EQ("", Write(fs, "/e/x/f", "f", true));
  ASSERT_TRUE(Ok(fs.SyncDir("/e/x")));
  ASSERT_TRUE(Ok(fs.Rename("/e/x", "/e/y")));
  ASSERT_TRUE(Ok(fs.SyncDir("/e")));
  fs.Crash();
  fs.Restart();
  EXPECT_EQ("moved y/ ", Names(fs, "/e"));
  EXPECT_EQ("f", fs.Contents("/e/y/f"));
}

TEST(MemCrashTest, CrashAtOpStopsEverythingAndRestartServesTheNextRun) {
  MemFileSystem fs;
  fs.AddFile("/d/a", "old");
  std::unique_ptr<File> f, held;
  ASSERT_TRUE(Ok(fs.Open("/d/a", OpenMode::kReadWrite, Share::kExclusive, held)));  // op 1
  fs.CrashAtOp(2);
  ASSERT_TRUE(Ok(held->Write(0, "new", 3)));  // op 2 from the arrangement: op 3 in all
  const Status crash = held->Sync();          // op 3: the crash, not carried out
  EXPECT_EQ(ErrorKind::kIo, crash.kind());
  EXPECT_EQ("A device attached to the system is not functioning.", crash.text());
  EXPECT_TRUE(fs.Crashed());
  EXPECT_EQ(3u, fs.MutatingOps());
  // Nothing works any more, reads included: the program winds down without a change.
  EXPECT_FALSE(fs.Exists("/d/a"));
  EXPECT_TRUE(fs.List("/d", "*", ListOptions()).empty());
  EXPECT_FALSE(fs.Open("/d/a", OpenMode::kRead, Share::kAny, f).ok());
  char buf[4];
  size_t got = 0;
  EXPECT_FALSE(held->Read(0, 3, buf, got).ok());
  EXPECT_FALSE(fs.Erase("/d/a").ok());
  EXPECT_EQ(3u, fs.MutatingOps());

  fs.Restart();
  EXPECT_FALSE(fs.Crashed());
  EXPECT_EQ(0u, fs.MutatingOps());
  EXPECT_EQ("old", fs.Contents("/d/a"));
  // The dead handle holds no lock and changes nothing.
  ASSERT_TRUE(Ok(fs.Open("/d/a", OpenMode::kReadWrite, Share::kExclusive, f)));
  EXPECT_FALSE(held->Write(0, "dead", 4).ok());
  held.reset();
  EXPECT_EQ(1, fs.OpenCount("/d/a"));
  EXPECT_EQ("old", fs.Contents("/d/a"));
}

TEST(MemCrashTest, DurableCloneCopiesWhatACrashWouldKeep) {
  MemFileSystem fs;
  fs.AddFile("/d/kept", "durable");
  ASSERT_EQ("", Write(fs, "/d/kept", "changed", false));
  ASSERT_EQ("", Write(fs, "/d/new", "x", true));  // its name never synced
  std::unique_ptr<File> held;
  ASSERT_TRUE(Ok(fs.Open("/d/kept", OpenMode::kRead, Share::kExclusive, held)));
  std::unique_ptr<MemFileSystem> clone = fs.DurableClone();
  EXPECT_EQ("kept ", Names(*clone, "/d"));
  EXPECT_EQ("durable", clone->Contents("/d/kept"));
  std::unique_ptr<File> f;
  EXPECT_TRUE(Ok(clone->Open("/d/kept", OpenMode::kReadWrite, Share::kExclusive, f)))
      << "no locks come along";
  ASSERT_TRUE(Ok(f->Write(0, "clone", 5)));
  ASSERT_TRUE(Ok(f->Close()));
  EXPECT_EQ("changed", fs.Contents("/d/kept")) << "nothing is shared";
  EXPECT_EQ(3u, clone->MutatingOps()) << "the clone counts its own operations from 0";
}

TEST(MemCrashTest, CountsEveryMutatingOperation) {
  MemFileSystem fs;
  fs.AddFile("/d/a", "x");
  std::unique_ptr<File> f;
  FileAttributes attributes;
  ASSERT_TRUE(Ok(fs.Open("/d/a", OpenMode::kRead, Share::kAny, f)));  // reads do not count
  ASSERT_TRUE(Ok(f->Close()));
  fs.Exists("/d/a");
  fs.List("/d", "*", ListOptions());
  EXPECT_EQ(0u, fs.MutatingOps());
  ASSERT_TRUE(Ok(fs.Open("/d/b", OpenMode::kCreateNew, Share::kAny, f)));  // 1
  ASSERT_TRUE(Ok(f->Write(0, "b", 1)));                                    // 2
  ASSERT_TRUE(Ok(f->Truncate(0)));                                         // 3
  ASSERT_TRUE(Ok(f->Sync()));                                              // 4
  ASSERT_TRUE(Ok(f->Close()));                                             // 5
  ASSERT_TRUE(Ok(fs.Rename("/d/b", "/d/c")));                              // 6
  ASSERT_TRUE(Ok(fs.Replace("/d/c", "/d/a")));                             // 7
  ASSERT_TRUE(Ok(fs.Erase("/d/a")));                                       // 8
  ASSERT_TRUE(Ok(fs.MakeDir("/d/e")));                                     // 9
  ASSERT_TRUE(Ok(fs.SyncDir("/d")));                                       // 10
  ASSERT_TRUE(fs.SetAttributes("/d/e", attributes));                       // 11
  EXPECT_FALSE(fs.Erase("/d/none").ok());                                  // 12: failures count
  EXPECT_EQ(12u, fs.MutatingOps());
}

// Every crash point of WriteFileAtomic: the file is the old one or the new one, whole.
TEST(MemCrashTest, WriteFileAtomicAtEveryCrashPoint) {
  uint64_t points = 0;
  {
    MemFileSystem fs;
    fs.AddFile("/etc/r.reg", "old");
    ASSERT_TRUE(Ok(fs.WriteFileAtomic("/etc/r.reg", "new")));
    points = fs.MutatingOps();
  }
  ASSERT_GT(points, 3u);
  for (uint64_t at = 1; at <= points + 1; ++at) {
    MemFileSystem fs;
    fs.AddFile("/etc/r.reg", "old");
    fs.CrashAtOp(at);
    EXPECT_EQ(at > points, fs.WriteFileAtomic("/etc/r.reg", "new").ok()) << at;
    fs.Restart();
    const std::string got = fs.Contents("/etc/r.reg");
    EXPECT_TRUE(got == "old" || got == "new") << "crash at " << at << ": " << got;
    if (at > points) {
      EXPECT_EQ("new", got);
    }
  }
}

#ifndef _WIN32
// ---- locks between processes ----------------------------------------------------------

TEST(PosixFileSystemTest, ExclusiveOpenIsRefusedInAnotherProcess) {
  RealEnv env;
  std::string path = env.root + "/Access.Dat";
  ASSERT_TRUE(Ok(env.fs->WriteFileAtomic(path, "line")));
  std::unique_ptr<File> held;
  ASSERT_TRUE(Ok(env.fs->Open(path, OpenMode::kRead, Share::kExclusive, held)));

  auto child_says = [&](Share share) {
    int fds[2];
    EXPECT_EQ(0, pipe(fds));
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      std::unique_ptr<File> f;
      const Status s = FileSystem::Default()->Open(path, OpenMode::kRead, share, f);
      const std::string answer = s.ok() ? "opened" : s.text();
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

// ---- removing large files -------------------------------------------------------------

// Whether this process still has a handle on a file whose name was path.
bool StillHeld(const std::string& path) {
  bool held = false;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = d ? readdir(d) : nullptr) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, size_t(n)).rfind(path, 0) == 0) held = true;
  }
  if (d) closedir(d);
  return held;
}

TEST(PosixFileSystemTest, LargeFileIsGoneAtOnceAndLetGoOfBehind) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  const std::string small = env.root + "/Small.adt", large = env.root + "/Large.adt";
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(small, "x")));
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(large, std::string(8u << 20, 'x'))));
  struct stat st;
  ASSERT_EQ(0, stat(env.root.c_str(), &st));

  ASSERT_TRUE(Ok(fs.Erase(small)));
  EXPECT_FALSE(StillHeld(small));  // small files are simply unlinked

  ASSERT_TRUE(Ok(fs.Erase(large)));
  EXPECT_FALSE(fs.Exists(large));
  // Until the close, the space it holds counts (at most the file's size) ...
  EXPECT_LE(LateCloseBytes(uint64_t(st.st_dev)), uint64_t(9u << 20));
  EXPECT_EQ(0u, LateCloseBytes(uint64_t(st.st_dev) + 1));  // ... on its own device only
  WaitLateCloses();
  EXPECT_FALSE(StillHeld(large));
  EXPECT_EQ(0u, LateCloseBytes(uint64_t(st.st_dev)));
  EXPECT_FALSE(WaitLateCloses());  // nothing left to wait for

  // A removal that fails hands nothing over and holds nothing.
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(large, std::string(8u << 20, 'x'))));
  ASSERT_EQ(0, chmod(large.c_str(), 0444));
  EXPECT_FALSE(fs.Erase(large).ok());
  EXPECT_TRUE(fs.Exists(large));
  EXPECT_FALSE(StillHeld(large));
}

// Space set aside ahead of a run of writes is allocated, and the size stays the written one.
TEST(PosixFileSystemTest, ReserveAllocatesWithoutGrowing) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  const std::string path = env.root + "/T.adt";
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open(path, OpenMode::kCreateTruncate, Share::kExclusive, f)));
  ASSERT_TRUE(Ok(f->Write(0, "header", 6)));
  f->Reserve(4u << 20);
  uint64_t size = 0;
  ASSERT_TRUE(Ok(f->Size(size)));
  EXPECT_EQ(6u, size);
  const int fd = open((path + ".probe").c_str(), O_CREAT | O_RDWR, 0644);
  const bool can = fd >= 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, 4096) == 0;
  if (fd >= 0) close(fd);
  if (!can) GTEST_SKIP() << "this file system sets no space aside";
  struct stat st;
  ASSERT_EQ(0, stat(path.c_str(), &st));
  EXPECT_GE(uint64_t(st.st_blocks) * 512, uint64_t(4u << 20));
}
#endif  // !_WIN32

#ifdef _WIN32
// ---- Windows' own rules ---------------------------------------------------------------

// A handle that does not share deleting keeps its file's name: no removal, no move onto it
// and none away from it until it is closed. One held with kAny lets the file go.
TEST(WindowsFileSystemTest, AnOpenFileCannotBeRemovedOrMoved) {
  static const struct {
    Share share;
    bool lets_go;
  } cases[] = {{Share::kExclusive, false}, {Share::kShared, false}, {Share::kAny, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.share));
    RealEnv env;
    FileSystem& fs = *env.fs;
    const std::string table = env.root + "\\T.adt", other = env.root + "\\New.adt";
    ASSERT_TRUE(Ok(fs.WriteFileAtomic(table, "old")));
    ASSERT_TRUE(Ok(fs.WriteFileAtomic(other, "new")));
    std::unique_ptr<File> held;
    ASSERT_TRUE(Ok(fs.Open(table, OpenMode::kReadWrite, c.share, held)));
    if (!c.lets_go) {
      const Status erase = fs.Erase(table);
      EXPECT_EQ(ErrorKind::kInUse, erase.kind()) << erase.text();
      EXPECT_EQ(32u, erase.code());
      EXPECT_EQ(kSharing, erase.text());
      EXPECT_FALSE(fs.Replace(other, table).ok());
      EXPECT_EQ(ErrorKind::kInUse, fs.Rename(table, env.root + "\\Moved.adt").kind());
      held.reset();
      std::string data;
      ASSERT_TRUE(Ok(fs.ReadFile(table, data)));
      EXPECT_EQ("old", data);
      EXPECT_TRUE(fs.FileExists(other));
      // Closed, it goes.
      EXPECT_TRUE(Ok(fs.Replace(other, table)));
    } else {
      EXPECT_TRUE(Ok(fs.Erase(table)));
      held.reset();
    }
    EXPECT_EQ(!c.lets_go, fs.FileExists(table));
  }
}

// A large file's name goes at once and can be taken again at once; the file itself is let
// go of on the closing thread, under a hidden name of its own meanwhile, and its space
// counts as free until then. A removal that is refused hands nothing over.
TEST(WindowsFileSystemTest, LargeFileIsGoneAtOnceAndLetGoOfBehind) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  const std::string small = env.root + "\\Small.adt", large = env.root + "\\Large.adt";
  char full[MAX_PATH], volume[MAX_PATH];
  DWORD serial = 0;
  ASSERT_TRUE(GetFullPathNameA(env.root.c_str(), sizeof full, full, nullptr) &&
              GetVolumePathNameA(full, volume, sizeof volume) &&
              GetVolumeInformationA(volume, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
  ListOptions everything;
  everything.include_hidden = everything.include_system = true;
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(small, "x")));
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(large, std::string(8u << 20, 'x'))));

  StallLateClosesForTest(true);
  ASSERT_TRUE(Ok(fs.Erase(small)));
  EXPECT_EQ(0u, LateCloseBytes(serial));  // small files are simply removed
  ASSERT_TRUE(Ok(fs.Erase(large)));
  EXPECT_FALSE(fs.Exists(large));
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(large, "anew")));
  EXPECT_EQ(uint64_t(8u << 20), LateCloseBytes(serial));
  EXPECT_EQ(2u, fs.List(env.root, "*", everything).size());  // the new one, the hidden one
  EXPECT_EQ(1u, fs.List(env.root, "*", ListOptions()).size());
  StallLateClosesForTest(false);
  EXPECT_TRUE(WaitLateCloses());
  EXPECT_EQ(0u, LateCloseBytes(serial));
  const auto left = fs.List(env.root, "*", everything);
  ASSERT_EQ(1u, left.size());
  EXPECT_EQ("Large.adt", left[0].name);
  std::string data;
  ASSERT_TRUE(Ok(fs.ReadFile(large, data)));
  EXPECT_EQ("anew", data);

  // Refused: held without the delete share, or read-only.
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(large, std::string(8u << 20, 'y'))));
  {
    std::unique_ptr<File> held;
    ASSERT_TRUE(Ok(fs.Open(large, OpenMode::kRead, Share::kShared, held)));
    const Status refused = fs.Erase(large);
    EXPECT_EQ(32u, refused.code()) << refused.text();
  }
  FileAttributes read_only;
  read_only.read_only = true;
  ASSERT_TRUE(fs.SetAttributes(large, read_only));
  EXPECT_EQ(5u, fs.Erase(large).code());
  EXPECT_EQ(0u, LateCloseBytes(serial));
  EXPECT_FALSE(WaitLateCloses());
  EXPECT_EQ(1u, fs.List(env.root, "*", everything).size());
  ASSERT_TRUE(fs.SetAttributes(large, FileAttributes()));
}

// A long run of writes flushed ahead (every 32 MB, on a worker) reads back as written, and
// the sync and the close after it succeed.
TEST(WindowsFileSystemTest, WritesFlushedAheadReadBackAsWritten) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  const std::string path = env.root + "\\T.adt";
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open(path, OpenMode::kCreateNew, Share::kExclusive, f)));
  std::string piece(1u << 20, ' ');
  for (uint32_t i = 0; i < 80; ++i) {
    piece.replace(0, 4, reinterpret_cast<const char*>(&i), 4);
    ASSERT_TRUE(Ok(f->Write(uint64_t(i) << 20, piece.data(), piece.size())));
    f->StartWriteback(uint64_t(i) << 20, piece.size());
  }
  for (uint32_t i : {0u, 31u, 32u, 79u}) {
    uint32_t got = 0;
    size_t n = 0;
    ASSERT_TRUE(Ok(f->Read(uint64_t(i) << 20, 4, reinterpret_cast<char*>(&got), n)));
    EXPECT_EQ(4u, n);
    EXPECT_EQ(i, got);
  }
  EXPECT_TRUE(Ok(f->Sync()));
  EXPECT_TRUE(Ok(f->Close()));
  uint64_t size = 0;
  ASSERT_TRUE(fs.FileSize(path, size));
  EXPECT_EQ(uint64_t(80) << 20, size);
}

// Replace moves over an existing file, into another folder too; Rename never does.
TEST(WindowsFileSystemTest, ReplaceMovesOverAnExistingFile) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  ASSERT_TRUE(Ok(fs.MakeDir(env.root + "\\Dat")));
  const std::string from = env.root + "\\T.tmp", to = env.root + "\\Dat\\T.adt";
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(from, "rebuilt")));
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(to, "old")));
  const Status refused = fs.Rename(from, to);
  EXPECT_EQ(ErrorKind::kExists, refused.kind());
  EXPECT_EQ(183u, refused.code());
  ASSERT_TRUE(Ok(fs.Replace(from, to)));
  EXPECT_FALSE(fs.Exists(from));
  std::string data;
  ASSERT_TRUE(Ok(fs.ReadFile(to, data)));
  EXPECT_EQ("rebuilt", data);
}

// A folder named from its drive letter, with either separator and in any case.
TEST(WindowsFileSystemTest, DriveLetterPaths) {
  RealEnv env;
  FileSystem& fs = *env.fs;
  char full[MAX_PATH];
  const DWORD n = GetFullPathNameA(env.root.c_str(), sizeof full, full, nullptr);
  ASSERT_TRUE(n > 3 && n < sizeof full);
  const std::string root(full, n);
  ASSERT_EQ(':', root[1]);
  ASSERT_EQ('\\', root[2]);
  ASSERT_TRUE(Ok(fs.WriteFileAtomic(root + "\\Family.adt", "family")));
  std::string slashed = root;
  for (char& ch : slashed) {
    if (ch == '\\') ch = '/';
  }
  std::string data;
  ASSERT_TRUE(Ok(fs.ReadFile(slashed + "/FAMILY.ADT", data)));
  EXPECT_EQ("family", data);
  const auto listed = fs.List(root, "*.adt", ListOptions());
  ASSERT_EQ(1u, listed.size());
  EXPECT_EQ("Family.adt", listed[0].name);
  uint64_t drive = 0, folder = 0, file = 0;
  ASSERT_TRUE(Ok(fs.FreeSpace(root.substr(0, 2), drive)));  // "C:" alone
  ASSERT_TRUE(Ok(fs.FreeSpace(root, folder)));
  ASSERT_TRUE(Ok(fs.FreeSpace(root + "\\Family.adt", file)));  // the file's volume
  EXPECT_GT(drive, 0u);
  EXPECT_GT(folder, 0u);
  EXPECT_GT(file, 0u);
  const Status missing = fs.FreeSpace(root + "\\No\\Such", folder);
  EXPECT_EQ(ErrorKind::kMissing, missing.kind());
}

// Names are in the ANSI code page, 1252: accented letters keep their bytes both ways and
// are found in any case.
TEST(WindowsFileSystemTest, NamesOfCodePage1252) {
  ASSERT_EQ(1252u, GetACP()) << "the tests run in a Western locale";
  RealEnv env;
  FileSystem& fs = *env.fs;
  const std::string name = "M\xFCller.adt";  // u with diaeresis
  std::unique_ptr<File> f;
  ASSERT_TRUE(Ok(fs.Open(env.root + "\\" + name, OpenMode::kCreateNew, Share::kAny, f)));
  ASSERT_TRUE(Ok(f->Write(0, "x", 1)));
  ASSERT_TRUE(Ok(f->Close()));
  const auto listed = fs.List(env.root, "m*", ListOptions());
  ASSERT_EQ(1u, listed.size());
  EXPECT_EQ(name, listed[0].name);
  EXPECT_TRUE(fs.FileExists(env.root + "\\M\xDCLLER.ADT"));  // capital U with diaeresis
  const std::string moved =
      "Gr\xF6\xDF"
      "e.adt";  // o with diaeresis, sharp s
  ASSERT_TRUE(Ok(fs.Rename(env.root + "\\" + name, env.root + "\\" + moved)));
  ASSERT_EQ(1u, fs.List(env.root, "*", ListOptions()).size());
  EXPECT_EQ(moved, fs.List(env.root, "*", ListOptions())[0].name);
}
#endif  // _WIN32

}  // namespace
}  // namespace tovin
