/*
 * Tests the path helpers of the shared library against tables of cases. The first group covers the
 * string rules: joining a folder and a file, finding a root name, resolving a registry data path,
 * checking that a relative folder path stays within its data path, and cutting extensions and
 * naming memo files. Each of these is checked in both Windows and POSIX style. The second group
 * covers the file helpers on an in-memory file system: deleting by pattern, clearing attributes,
 * and renaming or deleting a table together with its memo. FailNth makes the nth call of one
 * operation fail, which reaches the error paths. A last test repeats the deletion on the real
 * POSIX file system.
 */
#include "shared/paths.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/memfs.h"

namespace tovin {
namespace {

// Short aliases keep each case of the tables on one line.
const PathStyle kWin = PathStyle::kWindows;
const PathStyle kPosix = PathStyle::kPosix;

// The cases show the join rule: trailing spaces are trimmed from both parts, and a folder of only
// spaces becomes empty, but leading spaces stay. At most one separator is dropped from the end of
// the folder and one from the start of the file, and exactly one separator of the style then joins
// them. A file that is itself absolute is appended unchanged, and in POSIX style "\" is an
// ordinary character.
TEST(PathsTest, FullPath) {
  static const struct {
    PathStyle style;
    const char* folder;
    const char* file;
    const char* want;
  } cases[] = {
      {kWin, "C:\\Data", "Dat", "C:\\Data\\Dat"},
      {kWin, "C:\\Data\\", "\\Dat", "C:\\Data\\Dat"},
      {kWin, "", "Dat", "\\Dat"},
      {kWin, "   ", "Dat", "\\Dat"},
      {kWin, "C:\\Data", "", "C:\\Data\\"},
      {kWin, "", "", "\\"},
      {kWin, "C:\\Data   ", "\\System   ", "C:\\Data\\System"},
      {kWin, "  C:\\Data", "System", "  C:\\Data\\System"},
      {kWin, "C:\\Data", "\\\\x", "C:\\Data\\\\x"},  // only one separator is dropped
      {kWin, "C:\\Data", "D:\\Other", "C:\\Data\\D:\\Other"},
      {kWin, "C:/Data", "Dat", "C:/Data\\Dat"},
      {kPosix, "/srv/data", "Dat", "/srv/data/Dat"},
      {kPosix, "/srv/data/", "/Dat", "/srv/data/Dat"},
      {kPosix, "/srv/data  ", "Dat  ", "/srv/data/Dat"},
      {kPosix, "", "Dat", "/Dat"},
      {kPosix, "/srv/data", "", "/srv/data/"},
      {kPosix, "rel", "a\\b", "rel/a\\b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, KW_FullPath(c.folder, c.file, c.style))
        << "'" << c.folder << "' + '" << c.file << "'";
  }
}

// Windows roots are a letter drive "X:" (case kept, spaces trimmed on both sides) or a server with
// a share. A drive-relative path, a digit drive and a server without a share give "". With
// use_current, a path from the root (and "D") gets the current drive's root, while a blank path
// still gives "".
TEST(PathsTest, RootPathName) {
  // Computed once so that the nullptr cases and the shape checks at the end compare against the
  // same value.
  const std::string current = CurrentDriveRoot(kWin);
  static const struct {
    PathStyle style;
    const char* path;
    bool use_current;
    const char* want;  // nullptr: the current drive's root
  } cases[] = {
      {kWin, "C:\\Data\\Dat", false, "C:\\"},
      {kWin, "  c:\\Data ", false, "c:\\"},
      {kWin, "C:", false, "C:\\"},
      {kWin, "C:Data", false, ""},
      {kWin, "1:\\Data", false, ""},
      {kWin, "\\\\srv\\share\\Dat", false, "\\\\srv\\share\\"},
      {kWin, "\\\\srv\\share", false, "\\\\srv\\share\\"},
      {kWin, "\\\\srv\\share\\", false, "\\\\srv\\share\\"},
      {kWin, "\\\\srv", false, ""},
      {kWin, "\\\\srv\\", false, "\\\\srv\\\\"},
      {kWin, "Dat", true, ""},
      {kWin, "", true, ""},
      {kWin, "   ", true, ""},
      {kWin, "D", true, nullptr},
      {kWin, "D", false, ""},
      {kWin, "\\Data", true, nullptr},
      {kWin, "\\Data", false, ""},
      {kPosix, "/srv/data", false, "/"},
      {kPosix, "  /srv ", true, "/"},
      {kPosix, "/", false, "/"},
      {kPosix, "srv/data", true, ""},
      {kPosix, "d", true, ""},
      {kPosix, "", true, ""},
  };
  for (const auto& c : cases) {
    // A nullptr in want stands for the current drive's root read above.
    EXPECT_EQ(c.want ? c.want : current, KW_RootPathName(c.path, c.use_current, c.style))
        << "'" << c.path << "' current " << c.use_current;
  }
  // In POSIX style the current root is always "/", with no drive.
  EXPECT_EQ("/", CurrentDriveRoot(kPosix));
  // The Windows current root must have the shape letter, colon, backslash, for example "D:\",
  // which is three characters.
  EXPECT_EQ(3u, current.size());
  EXPECT_EQ(":\\", current.substr(1));
}

// A data path from the registry as every check and the connection use it: absolute by the
// system's rules, the current drive's root given to a path from the root.
TEST(PathsTest, ResolveAbsolutePath) {
  // The current root is passed in as "D:\", so the expected strings do not depend on the machine.
  // In Windows style, "/" becomes "\" in drive and server forms, "C:" gains its root separator,
  // and a path from the root is put on the given drive. A single leading "/" is left as it is.
  // Trailing spaces are trimmed in both styles.
  static const struct {
    PathStyle style;
    const char* path;
    const char* want;  // nullptr: relative, refused
  } cases[] = {
      {kWin, "C:\\Tovin", "C:\\Tovin"},
      {kWin, "c:\\Tovin\\ ", "c:\\Tovin\\"},
      {kWin, "C:/Tovin/Data", "C:\\Tovin\\Data"},
      {kWin, "C:", "C:\\"},
      {kWin, "\\Tovin", "D:\\Tovin"},  // the current drive's root
      {kWin, "\\", "D:\\"},
      {kWin, "\\\\srv\\share\\Tovin", "\\\\srv\\share\\Tovin"},
      {kWin, "//srv/share", "\\\\srv\\share"},
      {kWin, "/inst", "/inst"},  // the program's own "/" paths
      {kWin, "\\\\srv", nullptr},
      {kWin, "\\\\srv\\", nullptr},
      {kWin, "C:Tovin", nullptr},
      {kWin, "Tovin", nullptr},
      {kWin, ".\\Tovin", nullptr},
      {kWin, "1:\\Tovin", nullptr},
      {kWin, "", nullptr},
      {kPosix, "/srv/tovin", "/srv/tovin"},
      {kPosix, "/srv/tovin  ", "/srv/tovin"},
      {kPosix, "srv/tovin", nullptr},
      {kPosix, "\\Tovin", nullptr},
      {kPosix, "C:\\Tovin", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string resolved;
    // On refusal only the return value is checked; what resolved holds then is not.
    EXPECT_EQ(c.want != nullptr, ResolveAbsolutePath(c.path, c.style, "D:\\", resolved));
    if (c.want) {
      EXPECT_EQ(c.want, resolved);
    }
  }
  // The connection roots a resolved path on its drive, as every check reads it.
  std::string resolved;
  // A path resolved onto the given drive must still root there once it is joined with a subfolder.
  // Otherwise the checks, which read the root with use_current, would look at a different drive
  // than the connection.
  ASSERT_TRUE(ResolveAbsolutePath("\\Tovin", kWin, "D:\\", resolved));
  EXPECT_EQ("D:\\", KW_RootPathName(KW_FullPath(resolved, "System", kWin), true, kWin));
  ASSERT_TRUE(ResolveAbsolutePath("C:/Tovin", kWin, "D:\\", resolved));
  EXPECT_EQ("C:\\", KW_RootPathName(KW_FullPath(resolved, "System", kWin), true, kWin));
}

// A folder's path below the data directory, from the folder table: whether it stays within
// the data path, as Windows would read it.
TEST(PathsTest, RelativePathStaysWithin) {
  // The second argument is how many levels above the start a path may reach. The depth is tracked
  // step by step, so a path fails as soon as it goes too high, even if it comes back down later.
  // For example, with 1, "a/../../Beside" reaches -1 and passes, while "a/../../../outside"
  // reaches -2 and fails. Both "/" and "\" separate, and "." does not move.
  static const struct {
    const char* path;
    bool stays;  // within one level above
  } cases[] = {
      {"Scheme01", true},
      {"Schemes/One", true},
      {"\\Scheme01", true},  // one leading separator: dropped by the join
      {"/Scheme01", true},
      {"..", true},
      {"../Beside", true},
      {"a/../../Beside", true},
      {"./Scheme01/.", true},
      {"../../outside", false},
      {"..\\..\\outside", false},
      {"a/../../../outside", false},
      {"../../inst/Dat/Scheme01", false},  // leaves on the way
      {"... /.../y", false},               // "..." and ".. " climb as Windows reads them
      {"\\\\srv\\share", false},
      {"//srv/share", false},
      {"C:\\outside", false},
      {"C:outside", false},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.stays, RelativePathStaysWithin(c.path, 1)) << c.path;
  }
  // With zero levels, any climb above the start is refused.
  EXPECT_FALSE(RelativePathStaysWithin("..", 0));
  // Here the climb only returns to the start, so it is allowed.
  EXPECT_TRUE(RelativePathStaysWithin("x/..", 0));
}

#ifdef _WIN32
// The native style on Windows: paths the program writes with "/" stay so, and one that names
// its drive or share (from the registry) is joined and rooted as Windows does.
TEST(PathsTest, WindowsPathsInTheNativeStyle) {
  // Without a style argument, the native Windows style applies.
  EXPECT_EQ("Z:\\tovin\\Dat", KW_FullPath("Z:\\tovin", "Dat"));
  EXPECT_EQ("\\\\srv\\share\\Dat", KW_FullPath("\\\\srv\\share", "Dat"));
  EXPECT_EQ("/inst/Dat", KW_FullPath("/inst", "Dat"));
  EXPECT_EQ("Z:\\", KW_RootPathName("Z:\\tovin\\Dat\\System", true));
  EXPECT_EQ("\\\\srv\\share\\", KW_RootPathName("\\\\srv\\share\\Dat", true));
  EXPECT_EQ("/", KW_RootPathName("/inst/Dat", true));
  EXPECT_EQ("", KW_RootPathName("Dat", true));
  // The system's rules are Windows': a path from the root is on the current drive.
  EXPECT_EQ(PathStyle::kWindows, SystemPathStyle());
  std::string resolved;
  // ResolveSystemPath uses the system's style and the real current drive, so the expectation is
  // built from CurrentDriveRoot.
  ASSERT_TRUE(ResolveSystemPath("\\Tovin", resolved));
  EXPECT_EQ(CurrentDriveRoot(kWin) + "Tovin", resolved);
}
#else
TEST(PathsTest, SystemRulesArePosixHere) {
  EXPECT_EQ(PathStyle::kPosix, SystemPathStyle());
  std::string resolved;
  // Under POSIX rules a backslash path is relative, so it is refused.
  EXPECT_FALSE(ResolveSystemPath("\\Tovin", resolved));
  EXPECT_TRUE(ResolveSystemPath("/srv/tovin", resolved));
}
#endif

// KW_ParseAllWoExt cuts at the last "." of the whole string, even one inside a folder name, as the
// "/d/My.Data/Family" case shows. MemoFileName only replaces an extension of the last component,
// and appends ".adm" when there is none. The table's expected memo names assume the POSIX native
// style.
TEST(PathsTest, ExtensionCutAndMemoName) {
  static const struct {
    const char* path;
    const char* without_ext;
    const char* memo;  // native style
  } cases[] = {
      {"/d/Family.adt", "/d/Family", "/d/Family.adm"},
      {"Family", "Family", "Family.adm"},
      {"C:\\My.Data\\Family", "C:\\My", "C:\\My.adm"},  // POSIX: "\" is no separator
      {"/d/My.Data/Family", "/d/My", "/d/My.Data/Family.adm"},
      {"/d/My.Data/Family.adt", "/d/My.Data/Family", "/d/My.Data/Family.adm"},
      {"a.b.c", "a.b", "a.b.adm"},
      {"", "", ".adm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.without_ext, KW_ParseAllWoExt(c.path)) << c.path;
    EXPECT_EQ(c.memo, MemoFileName(c.path)) << c.path;
  }
  // In explicit Windows style "\" separates, so the dot in the folder name is not taken for an
  // extension.
  EXPECT_EQ("C:\\My.Data\\Family.adm", MemoFileName("C:\\My.Data\\Family", kWin));
  EXPECT_EQ("C:\\Data\\T.adm", MemoFileName("C:\\Data\\T.adt", kWin));
}

// A folder on the in-memory file system with the files a test names.
class PathsFsTest : public ::testing::Test {
 protected:
  // Every added file holds "x". Each test gets a fresh fs_, so failures and attributes set in one
  // test never reach another.
  void Add(const std::string& path) { fs_.AddFile(path, "x"); }
  bool Has(const std::string& path) { return fs_.Exists(path); }
  MemFileSystem fs_;
};

// The pattern matches without regard to case, and read-only files are still erased. Hidden files
// (by attribute or by a leading ".") and directories are skipped. Subfolders are not searched, but
// the pattern itself may name one, as the second call shows.
TEST_F(PathsFsTest, DeleteFilesErasesOrdinaryMatchesOnly) {
  Add("/d/a.adi");
  Add("/d/B.ADI");
  Add("/d/Table.adt");
  Add("/d/.h.adi");
  Add("/d/hidden.adi");
  fs_.SetHidden("/d/hidden.adi", true);
  fs_.SetReadOnly("/d/a.adi", true);
  fs_.AddDir("/d/dir.adi");
  Add("/d/sub/c.adi");

  // Trailing spaces after the folder are trimmed before listing.
  EXPECT_TRUE(KW_DeleteFiles("/d  ", "*.adi", fs_));
  EXPECT_FALSE(Has("/d/a.adi"));  // read-only goes
  EXPECT_FALSE(Has("/d/B.ADI"));
  EXPECT_TRUE(Has("/d/Table.adt"));
  EXPECT_TRUE(Has("/d/.h.adi"));  // hidden is not listed and stays
  EXPECT_TRUE(Has("/d/hidden.adi"));
  EXPECT_TRUE(fs_.DirExists("/d/dir.adi"));
  EXPECT_TRUE(Has("/d/sub/c.adi"));

  EXPECT_TRUE(KW_DeleteFiles("/d", "sub/*.adi", fs_));
  EXPECT_FALSE(Has("/d/sub/c.adi"));
}

TEST_F(PathsFsTest, DeleteFilesGoesOnAfterAFailedErase) {
  Add("/d/a.adi");
  Add("/d/b.adi");
  // Only the first erase fails, here a.adi's; b.adi is still erased, and the false result reports
  // the failure.
  fs_.FailNth(FsOp::kErase, 1);
  EXPECT_FALSE(KW_DeleteFiles("/d", "*.adi", fs_));
  EXPECT_TRUE(Has("/d/a.adi"));
  EXPECT_FALSE(Has("/d/b.adi"));
}

TEST_F(PathsFsTest, DeleteFilesWithNothingToDoOrNoFolder) {
  fs_.AddDir("/empty");
  EXPECT_TRUE(KW_DeleteFiles("/empty", "*.adi", fs_));
  // A folder that does not exist counts as nothing to do, not as a failure.
  EXPECT_TRUE(KW_DeleteFiles("/missing", "*.adi", fs_));
  Add("/root.adi");
  // A blank folder would be trimmed to the root of the file system, so it is refused and nothing
  // there is touched.
  EXPECT_FALSE(KW_DeleteFiles("  ", "*.adi", fs_));  // never the root of the file system
  EXPECT_TRUE(Has("/root.adi"));
}

TEST_F(PathsFsTest, RemoveHiddenReadOnlyClearsBoth) {
  Add("/d/t.adt");
  fs_.SetReadOnly("/d/t.adt", true);
  fs_.SetHidden("/d/t.adt", true);
  KW_RemoveHiddenReadOnlyFileAttrib("/d/t.adt", fs_);
  FileAttributes a;
  ASSERT_TRUE(fs_.GetAttributes("/d/t.adt", a));
  EXPECT_FALSE(a.read_only);
  EXPECT_FALSE(a.hidden);
  // The helper returns nothing, so the missing file is only run to show it does not fail.
  KW_RemoveHiddenReadOnlyFileAttrib("/d/missing.adt", fs_);  // nothing to do, no failure
}

// The checks run in the order of the table: empty source, empty target, missing source, existing
// target, then the rename itself. Each refusal sets its message and leaves every file in place.
TEST_F(PathsFsTest, RenameRefusals) {
  Add("/d/a.adt");
  Add("/d/b.adt");
  static const struct {
    const char* from;
    const char* to;
    int fail_rename;  // FailNth for Rename, 0 = none
    const char* message;
  } cases[] = {
      {"", "/d/c.adt", 0, "The name of the file to rename from is empty."},
      {"   ", "/d/c.adt", 0, "The name of the file to rename from is empty."},
      {"/d/a.adt", " ", 0, "The name of the file to rename to is empty."},
      {"/d/x.adt", "/d/c.adt", 0, "The file to rename from does not exist."},
      {"/d/a.adt", "/d/b.adt", 0, "The file to rename to already exists."},
      {"/d/a.adt", "/d/c.adt", 1, "Unable to rename the file."},
  };
  for (const auto& c : cases) {
    // Only the last case injects a failure, of the first rename, which is the table's own.
    if (c.fail_rename) fs_.FailNth(FsOp::kRename, c.fail_rename);
    std::string message;
    EXPECT_FALSE(KW_RenameFileAndMemo(c.from, c.to, message, fs_)) << c.from << " " << c.to;
    EXPECT_EQ(c.message, message) << c.from << " " << c.to;
    EXPECT_TRUE(Has("/d/a.adt"));
    EXPECT_TRUE(Has("/d/b.adt"));
    EXPECT_FALSE(Has("/d/c.adt"));
  }
}

TEST_F(PathsFsTest, RenameMovesTableAndMemo) {
  fs_.AddFile("/d/T.adt", "table");
  fs_.AddFile("/d/T.adm", "memo");
  Add("/d/Plain.adt");
  std::string message = "untouched";
  // The memo name of each side is derived from its table name, so T.adm follows to ZzTmpOld.adm.
  // On success the message is left unchanged.
  EXPECT_TRUE(KW_RenameFileAndMemo("/d/T.adt", "/d/ZzTmpOld.adt", message, fs_));
  EXPECT_EQ("untouched", message);
  EXPECT_EQ("table", fs_.Contents("/d/ZzTmpOld.adt"));
  EXPECT_EQ("memo", fs_.Contents("/d/ZzTmpOld.adm"));
  EXPECT_FALSE(Has("/d/T.adt"));
  EXPECT_FALSE(Has("/d/T.adm"));

  EXPECT_TRUE(KW_RenameFileAndMemo("/d/Plain.adt", "/d/P2.adt", message, fs_));
  // A table without a memo is renamed alone.
  EXPECT_FALSE(Has("/d/P2.adm"));  // no memo made up
}

TEST_F(PathsFsTest, RenameWhoseMemoCannotFollowLeavesTheTableRenamed) {
  for (int taken = 0; taken < 2; ++taken) {
    // A fresh file system each round, so the stale memo or the injected failure of one round does
    // not reach the other.
    MemFileSystem fs;
    fs.AddFile("/d/T.adt", "table");
    fs.AddFile("/d/T.adm", "memo");
    // With taken, the target memo already exists; otherwise the second rename, the memo's, fails.
    // Either way the table stays renamed, and the memo stays under its old name.
    if (taken) {
      fs.AddFile("/d/N.adm", "stale");
    } else {
      fs.FailNth(FsOp::kRename, 2);
    }
    std::string message;
    EXPECT_FALSE(KW_RenameFileAndMemo("/d/T.adt", "/d/N.adt", message, fs)) << taken;
    EXPECT_EQ("Unable to rename the associated memo file.", message) << taken;
    EXPECT_EQ("table", fs.Contents("/d/N.adt")) << taken;
    EXPECT_EQ("memo", fs.Contents("/d/T.adm")) << taken;
    // Renaming back, as the rebuild does, reunites the table with its own memo; the stale
    // memo under the target name cannot follow and is reported again.
    EXPECT_EQ(!taken, KW_RenameFileAndMemo("/d/N.adt", "/d/T.adt", message, fs)) << taken;
    EXPECT_EQ("table", fs.Contents("/d/T.adt")) << taken;
    EXPECT_EQ("memo", fs.Contents("/d/T.adm")) << taken;
  }
}

TEST_F(PathsFsTest, DeleteTableAndMemo) {
  // Missing files count as erased. The table is erased first and the memo second, as the nth-erase
  // cases show. A failure on the table does not stop the memo from being erased, and the message
  // names the path that failed.
  static const struct {
    bool table, memo;
    int fail_erase;  // FailNth for Erase, 0 = none
    bool ok;
    const char* message;
    bool table_left, memo_left;
  } cases[] = {
      {true, true, 0, true, "", false, false},
      {true, false, 0, true, "", false, false},
      {false, true, 0, true, "", false, false},
      {false, false, 0, true, "", false, false},
      {true, true, 1, false, "Unable to erase the file: /d/T.adt", true, false},
      {true, true, 2, false, "Unable to erase the file: /d/T.adm", false, true},
  };
  for (const auto& c : cases) {
    MemFileSystem fs;
    fs.AddDir("/d");
    if (c.table) fs.AddFile("/d/T.adt", "t");
    if (c.memo) fs.AddFile("/d/T.adm", "m");
    if (c.fail_erase) fs.FailNth(FsOp::kErase, c.fail_erase);
    std::string message;
    EXPECT_EQ(c.ok, KW_DeleteFileAndMemo("/d/T.adt", message, fs))
        << c.table << c.memo << " fail " << c.fail_erase;
    EXPECT_EQ(c.message, message) << c.table << c.memo << " fail " << c.fail_erase;
    EXPECT_EQ(c.table_left, fs.Exists("/d/T.adt")) << c.table << c.memo << c.fail_erase;
    EXPECT_EQ(c.memo_left, fs.Exists("/d/T.adm")) << c.table << c.memo << c.fail_erase;
  }
}

TEST_F(PathsFsTest, DeleteNeverTouchesAFileOfAFolderWithADot) {
  Add("/d/My.adm");
  Add("/d/My.Data/T");
  Add("/d/My.Data/T.adm");
  std::string message;
  // The memo is derived with separators respected, so /d/My.adm, which a plain cut at the last dot
  // would point to, is left alone.
  EXPECT_TRUE(KW_DeleteFileAndMemo("/d/My.Data/T", message, fs_));
  EXPECT_TRUE(Has("/d/My.adm"));
  EXPECT_FALSE(Has("/d/My.Data/T.adm"));
  // A blank name has nothing to delete and succeeds.
  EXPECT_TRUE(KW_DeleteFileAndMemo("   ", message, fs_));
}

#ifndef _WIN32
// The same deletion on the real file system: hidden is a leading ".", read-only the write bit.
TEST(PathsPosixTest, DeleteFilesOnDisk) {
  // mkdtemp replaces the X's in place and makes a private, empty directory.
  char dir_template[] = "/tmp/paths_test.XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir_template));
  const std::string dir = dir_template;
  FileSystem& fs = *FileSystem::Default();
  std::string message;
  for (const char* name : {"a.adi", "ro.adi", ".h.adi", "t.adt"}) {
    std::unique_ptr<File> f;
    ASSERT_TRUE(fs.Open(dir + "/" + name, OpenMode::kCreateNew, Share::kAny, f).ok());
  }
  FileAttributes read_only;
  read_only.read_only = true;
  // Setting only read_only clears the write bit, which the pattern deletion must still get past.
  ASSERT_TRUE(fs.SetAttributes(dir + "/ro.adi", read_only));

  // An uppercase pattern still matches the lowercase names on disk.
  EXPECT_TRUE(KW_DeleteFiles(dir, "*.ADI", fs));
  EXPECT_FALSE(fs.Exists(dir + "/a.adi"));
  EXPECT_FALSE(fs.Exists(dir + "/ro.adi"));
  EXPECT_TRUE(fs.Exists(dir + "/.h.adi"));
  EXPECT_TRUE(fs.Exists(dir + "/t.adt"));

  // There is no t.adm here, so only the table is erased, and that counts as success.
  EXPECT_TRUE(KW_DeleteFileAndMemo(dir + "/t.adt", message, fs));
  EXPECT_TRUE(fs.Erase(dir + "/.h.adi").ok());
  // rmdir succeeds only on an empty directory, which shows that no file was left behind.
  EXPECT_EQ(0, rmdir(dir.c_str()));
}
#endif

}  // namespace
}  // namespace tovin
