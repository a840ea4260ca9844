// The registry file: every value form of both header forms, deletions inside the file,
// rewrites in the form the file had, damaged and truncated files, failures while writing.
#include <stdlib.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/memfs.h"
#include "platform/regstore.h"
#include "temp_dir.h"

namespace tovin {
namespace {

// The Windows values of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, passed to the store as plain
// root numbers.
const uint32_t HKLM = 0x80000002u;
const uint32_t HKCU = 0x80000001u;
const char kPath[] = "/etc/tovin/registry.reg";

// Puts an FF FE mark first and widens each byte to a little-endian UTF-16 unit by appending a zero
// byte, so "W" becomes 57 00; right only for bytes that are whole characters.
std::string Utf16File(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Quoted escapes, the default value @, a dword, hex continued over a line, UTF-16 hex(2) and
// hex(7) bytes, a value removed with =-, a comment, and a key removed with its parent by [-...].
const char kSample5[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n"
    "\"DataPath\"=\"C:\\\\Tovin \\\"Main\\\"\"\r\n"
    "@=\"default\"\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\General]\r\n"
    "\"Count\"=dword:0000000a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  ff\r\n"
    "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"Gone\"=\"x\"\r\n"
    "\"Gone\"=-\r\n"
    "; a comment\r\n"
    "[HKEY_CURRENT_USER\\Old\\Child]\r\n"
    "[-HKEY_CURRENT_USER\\Old]\r\n";

struct Query {
  int32_t code;
  uint32_t type;
  std::string data;
};

Query Get(RegStore& store, uint32_t root, const std::string& key, const std::string& name) {
  Query q{0, 0, ""};
  q.code = store.QueryValue(root, key, name, q.type, q.data);
  return q;
}

class RegStoreTest : public ::testing::Test {
 protected:
  // Only /etc exists, so the first write has to make /etc/tovin itself.
  RegStoreTest() { fs.AddDir("/etc"); }  // the first write makes /etc/tovin
  MemFileSystem fs;
  // The tests replace the file in fs between calls and expect store to read the new contents on
  // its next call.
  FileRegStore store{fs, kPath};
};

TEST_F(RegStoreTest, ReadsEveryValueFormOfBothHeaders) {
  const std::string key = "SOFTWARE\\Kelvora Software\\Tovin\\General";
  static const struct {
    const char* name;
    int32_t code;
    uint32_t type;
    std::string data;
  } cases[] = {
      {"Count", 0, REG_DWORD_, std::string("\x0a\0\0\0", 4)},
      {"COUNT", 0, REG_DWORD_, std::string("\x0a\0\0\0", 4)},
      {"Blob", 0, REG_BINARY_, "\x01\x02\xff"},
      {"Expand", 0, REG_EXPAND_SZ_, std::string("%A%\0", 4)},
      {"Multi", 0, REG_MULTI_SZ_, std::string("a\0b\0\0", 5)},
      {"Gone", 2, 0, ""},
  };
  // The same content as an 8-bit file: string bytes of hex(2) and hex(7) are narrow there.
  std::string regedit4 = kSample5;
  regedit4.replace(0, std::string("Windows Registry Editor Version 5.00").size(), "REGEDIT4");
  // These 23 characters, the UTF-16 bytes of %A% and a NUL, become the narrow 25,41,25,00; both
  // forms must read back as the same four bytes.
  regedit4.replace(regedit4.find("25,00,41,00,25,00,00,00"), 23, "25,41,25,00");
  // Likewise 29 characters of UTF-16 a, b and two NULs become 61,00,62,00,00, five bytes either
  // way.
  regedit4.replace(regedit4.find("61,00,00,00,62,00,00,00,00,00"), 29, "61,00,62,00,00");
  for (const std::string& file : {Utf16File(kSample5), regedit4}) {
    fs.AddFile(kPath, file);
    for (const auto& c : cases) {
      // COUNT finds Count because value names match without case; Blob joins the bytes on both
      // sides of the continuation; Gone gives 2 because its =- line follows the value.
      Query q = Get(store, HKLM, key, c.name);
      EXPECT_EQ(c.code, q.code) << c.name;
      if (c.code == 0) {
        EXPECT_EQ(c.type, q.type) << c.name;
        EXPECT_EQ(c.data, q.data) << c.name;
      }
    }
    Query path = Get(store, HKLM, "software\\kelvora software\\tovin\\FOLDERS", "DataPath");
    EXPECT_EQ(0, path.code);
    EXPECT_EQ(REG_SZ_, path.type);
    EXPECT_EQ(std::string("C:\\Tovin \"Main\"\0", 16), path.data);
    // @ is the default value, read with the empty name.
    EXPECT_EQ(std::string("default\0", 8),
              Get(store, HKLM, "SOFTWARE\\Kelvora Software\\Tovin\\Folders", "").data);
    // Old is removed together with Child, declared above it; the empty path opens the root itself,
    // and an unknown root number gives 6.
    EXPECT_EQ(2, store.OpenKey(HKCU, "Old"));
    EXPECT_EQ(0, store.OpenKey(HKCU, ""));
    EXPECT_EQ(6, store.OpenKey(0x1234, ""));
  }
}

TEST_F(RegStoreTest, KeysEnumerateInNameOrderAndDeleteLikeRegDeleteKey) {
  ASSERT_EQ(0, store.CreateKey(HKLM, "Soft\\beta"));
  ASSERT_EQ(0, store.CreateKey(HKLM, "Soft\\Alpha\\Leaf"));
  // An existing key named in another case succeeds and keeps its first spelling, as the
  // enumeration of Alpha shows.
  ASSERT_EQ(0, store.CreateKey(HKLM, "SOFT\\ALPHA"));  // exists already, case kept
  std::string name;
  EXPECT_EQ(0, store.EnumSubKey(HKLM, "soft", 0, name));
  EXPECT_EQ("Alpha", name);
  EXPECT_EQ(0, store.EnumSubKey(HKLM, "soft", 1, name));
  EXPECT_EQ("beta", name);
  EXPECT_EQ(259, store.EnumSubKey(HKLM, "soft", 2, name));
  EXPECT_EQ(2, store.EnumSubKey(HKLM, "none", 0, name));

  // 5 while Alpha still holds Leaf; once Leaf is gone the delete succeeds and a repeat gives 2.
  EXPECT_EQ(5, store.DeleteKey(HKLM, "Soft\\Alpha"));  // has a sub-key
  EXPECT_EQ(0, store.DeleteKey(HKLM, "Soft\\Alpha\\Leaf"));
  EXPECT_EQ(0, store.DeleteKey(HKLM, "Soft\\Alpha"));
  EXPECT_EQ(2, store.DeleteKey(HKLM, "Soft\\Alpha"));
  // The root itself, named by the empty path, gives 5.
  EXPECT_EQ(5, store.DeleteKey(HKLM, ""));

  // SetValue does not create the key: a missing one gives 2.
  EXPECT_EQ(2, store.SetValue(HKLM, "Missing", "v", REG_SZ_, std::string("x\0", 2)));
  ASSERT_EQ(0, store.SetValue(HKLM, "Soft\\beta", "V", REG_SZ_, std::string("x\0", 2)));
  // V was written and v deletes it, so value names match without case.
  EXPECT_EQ(0, store.DeleteValue(HKLM, "Soft\\beta", "v"));
  EXPECT_EQ(2, store.DeleteValue(HKLM, "Soft\\beta", "v"));
  // A name with a line break is refused with 87.
  EXPECT_EQ(87, store.SetValue(HKLM, "Soft\\beta", "two\nlines", REG_SZ_, std::string("x\0", 2)));
}

TEST_F(RegStoreTest, RewritesKeepTheFormAndEveryValue) {
  static const struct {
    const char* name;
    uint32_t type;
    std::string data;
  } values[] = {
      {"Plain", REG_SZ_, std::string("C:\\Data \"q\" \xe9\0", 14)},
      {"Lines", REG_SZ_, std::string("one\r\ntwo\0", 9)},  // kept as hex(1)
      {"Int", REG_DWORD_, std::string("\x01\x02\x03\x84", 4)},
      {"Exp", REG_EXPAND_SZ_, std::string("%TEMP%\\x\0", 9)},
      {"Bin", REG_BINARY_, std::string(100, '\x5a')},  // wraps over lines
      {"Empty", REG_BINARY_, ""},
      {"", REG_SZ_, std::string("dflt\0", 5)},
  };
  // Each form pairs the file before the writes with the first four bytes expected after them; only
  // REGEDIT4 stays 8-bit, the others become UTF-16 starting FF FE and the W of the version-5
  // header.
  static const struct {
    const char* initial;  // nullptr: no file yet
    const char* starts;
  } forms[] = {
      {nullptr, "\xFF\xFEW\0"},
      {"REGEDIT4\r\n", "REGEDIT4\r\n"},
      {"Windows Registry Editor Version 5.00\r\n", "\xFF\xFEW\0"},
  };
  for (const auto& form : forms) {
    MemFileSystem mem;
    mem.AddDir("/etc/tovin");
    if (form.initial) mem.AddFile(kPath, form.initial);
    FileRegStore s(mem, kPath);
    ASSERT_EQ(0, s.CreateKey(HKCU, "Software\\Test"));
    for (const auto& v : values)
      ASSERT_EQ(0, s.SetValue(HKCU, "Software\\Test", v.name, v.type, v.data)) << v.name;
    std::string file = mem.Contents(kPath);
    // Only the first four bytes are compared.
    EXPECT_EQ(0u, file.find(std::string(form.starts, 4))) << form.starts;
    // A second store on the same file must read every value back with its type and bytes, the
    // non-ASCII byte, line breaks, high-bit dword and empty binary included.
    FileRegStore again(mem, kPath);
    for (const auto& v : values) {
      Query q = Get(again, HKCU, "software\\test", v.name);
      EXPECT_EQ(0, q.code) << v.name;
      EXPECT_EQ(v.type, q.type) << v.name;
      EXPECT_EQ(v.data, q.data) << form.starts << " " << v.name;
    }
  }
}

TEST_F(RegStoreTest, DamagedFileIsReadWhereItCanAndNeverRewritten) {
  const std::string damaged =
      "REGEDIT4\r\n"
      "[HKEY_LOCAL_MACHINE\\Good]\r\n"
      "\"A\"=\"1\"\r\n"
      "\"B\"=dword:zz\r\n"
      "garbage line\r\n"
      "[HKEY_NOWHERE\\X]\r\n"
      "\"C\"=\"under a bad key\"\r\n";
  fs.AddFile(kPath, damaged);
  // The value before the bad line still reads; B's dword:zz cannot, so B is missing.
  EXPECT_EQ(std::string("1\0", 2), Get(store, HKLM, "Good", "A").data);
  EXPECT_EQ(2, Get(store, HKLM, "Good", "B").code);
  EXPECT_EQ(1009, store.SetValue(HKLM, "Good", "A", REG_SZ_, std::string("2\0", 2)));
  EXPECT_EQ(1009, store.CreateKey(HKLM, "New"));
  EXPECT_NE(std::string::npos, store.LastMessage().find("line 4"));
  EXPECT_EQ(damaged, fs.Contents(kPath));

  // With no header the file gives no keys at all, and writes are still refused.
  fs.AddFile(kPath, "not a registry file\r\n[HKEY_LOCAL_MACHINE\\Good]\r\n");
  EXPECT_EQ(2, store.OpenKey(HKLM, "Good"));
  EXPECT_EQ(1009, store.CreateKey(HKLM, "Good"));
}

// A file that gives nothing says why, naming itself; a file that reads whole says nothing.
TEST_F(RegStoreTest, ReadableSaysWhyAFileGivesNothing) {
  // The UTF-16 sample with its two mark bytes cut off.
  const std::string utf16_without_bom = Utf16File(kSample5).substr(2);
  static const struct {
    const char* label;
    int kind;  // 0 no file, 1 a folder, 2 the content below, 3 the content, the open failing
    std::string content;
    const char* why;  // "" : readable
  } cases[] = {
      {"missing", 0, "", "/etc/tovin/registry.reg: the file does not exist"},
      {"folder", 1, "", "/etc/tovin/registry.reg: a folder, not a registry file"},
      {"empty", 2, "", "/etc/tovin/registry.reg: the file is empty"},
      {"blank lines, byte-order mark", 2, "\xFF\xFE \0\r\0\n\0",
       "/etc/tovin/registry.reg: the file is empty"},
      {"UTF-16 without its mark", 2, utf16_without_bom,
       "/etc/tovin/registry.reg: UTF-16 text without its byte-order mark (FF FE)"},
      {"garbage", 2, "\x01\x02garbage\r\n",
       "/etc/tovin/registry.reg: line 1 is not a registry file header"},
      {"bad line", 2, "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\nnonsense\r\n",
       "/etc/tovin/registry.reg: line 3 cannot be read"},
      {"unreadable", 3, "REGEDIT4\r\n",
       "/etc/tovin/registry.reg: cannot be read: A device attached to the system is not "
       "functioning."},
      {"UTF-16 with its mark", 2, Utf16File(kSample5), ""},
      {"8-bit", 2, "REGEDIT4\r\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    MemFileSystem files;
    files.AddDir("/etc/tovin");
    if (c.kind == 1) files.AddDir(kPath);
    if (c.kind >= 2) files.AddFile(kPath, c.content);
    // The first open fails, so the message carries the system's text for that failure after
    // "cannot be read: ".
    if (c.kind == 3) files.FailNth(FsOp::kOpen, 1);
    FileRegStore at(files, kPath);
    std::string why;
    // Readable is true exactly where no reason is expected, and then leaves why empty.
    EXPECT_EQ(!*c.why, at.Readable(why));
    EXPECT_EQ(c.why, why);
  }
}

// Cut anywhere, the file reads without a crash and keeps what lies before the cut.
TEST_F(RegStoreTest, TruncatedAtEveryLength) {
  const std::string full = Utf16File(kSample5);
  // Every prefix length from 0 to the whole file; the return codes are ignored, so only a crash
  // fails the loop.
  for (size_t len = 0; len <= full.size(); ++len) {
    fs.AddFile(kPath, full.substr(0, len));
    uint32_t type;
    std::string data, name;
    store.QueryValue(HKLM, "SOFTWARE\\Kelvora Software\\Tovin\\General", "Multi", type, data);
    store.EnumSubKey(HKLM, "SOFTWARE\\Kelvora Software\\Tovin", 0, name);
  }
  // The last pass left the whole file in place, so General opens.
  EXPECT_EQ(0, store.OpenKey(HKLM, "SOFTWARE\\Kelvora Software\\Tovin\\General"));
}

TEST_F(RegStoreTest, FailedWritesLeaveTheFileAsItWas) {
  fs.AddFile(kPath, Utf16File(kSample5));
  const std::string before = fs.Contents(kPath);
  const std::string key = "SOFTWARE\\Kelvora Software\\Tovin\\Folders";
  static const struct {
    FsOp op;
    int32_t code;
  } faults[] = {{FsOp::kWrite, 1013}, {FsOp::kReplace, 1013}, {FsOp::kOpen, 1013}};
  for (const auto& f : faults) {
    // Only the first call of the given operation fails; each failure gives 1013 and leaves the
    // file's bytes unchanged.
    fs.FailNth(f.op, 1);
    EXPECT_EQ(f.code, store.SetValue(HKLM, key, "DataPath", REG_SZ_, std::string("x\0", 2)))
        << static_cast<int>(f.op);
    EXPECT_EQ(before, fs.Contents(kPath));
  }
  fs.SetReadOnly(kPath, true);
  // A read-only file gives 5 for a change, still without touching the bytes.
  EXPECT_EQ(5, store.SetValue(HKLM, key, "DataPath", REG_SZ_, std::string("x\0", 2)));
  EXPECT_EQ(before, fs.Contents(kPath));
  // CreateKey on an existing key needs no write, so the read-only file does not stop it.
  EXPECT_EQ(0, store.CreateKey(HKLM, key));  // nothing to change, nothing written
  fs.SetReadOnly(kPath, false);
  EXPECT_EQ(0, store.SetValue(HKLM, key, "DataPath", REG_SZ_, std::string("x\0", 2)));
  // Dropping unsynced data still leaves x in place, so the store's change is synced before
  // SetValue returns.
  fs.DropUnsyncedData();  // a power cut right after: the change is on disk
  EXPECT_EQ(std::string("x\0", 2), Get(store, HKLM, key, "DataPath").data);
}

#ifdef _WIN32
const char kSep[] = "\\";
void SetEnv(const char* name, const char* value) { _putenv_s(name, value); }
#else
const char kSep[] = "/";
void SetEnv(const char* name, const char* value) { setenv(name, value, 1); }
#endif

TEST(RegStoreFileTest, ConcurrentWritersLoseNothing) {
  const std::string dir = MakeTempDir("tovin_reg_test");
  ASSERT_FALSE(dir.empty());
  std::string path = dir + kSep + "registry.reg";
  // Each thread owns a store on the same real file and writes 15 values named by its prefix; a
  // fresh store must then find all 30, so neither writer's rewrite may drop the other's values.
  auto writer = [&](const char* prefix) {
    FileRegStore s(*FileSystem::Default(), path);
    for (int i = 0; i < 15; ++i) {
      std::string name = prefix + std::to_string(i);
      EXPECT_EQ(0, s.CreateKey(HKLM, "K"));
      EXPECT_EQ(0, s.SetValue(HKLM, "K", name, REG_DWORD_, std::string(4, '\1')));
    }
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  FileRegStore s(*FileSystem::Default(), path);
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < 15; ++i)
      EXPECT_EQ(0, Get(s, HKLM, "K", prefix + std::to_string(i)).code) << prefix << i;
  RemoveTree(dir);
}

// The first change makes the folder of a file named in the system's own form.
TEST(RegStoreFileTest, FirstWriteMakesTheFolder) {
  const std::string dir = MakeTempDir("tovin_reg_test");
  ASSERT_FALSE(dir.empty());
  // The folder new does not exist yet, and the path uses the platform's own separator.
  FileRegStore s(*FileSystem::Default(), dir + kSep + "new" + kSep + "registry.reg");
  EXPECT_EQ(0, s.CreateKey(HKLM, "K")) << s.LastMessage();
  EXPECT_EQ(0, s.OpenKey(HKLM, "K"));
  RemoveTree(dir);
}

TEST(RegStoreFileTest, DefaultPathFromTheEnvironment) {
  SetEnv("TOVIN_REGISTRY", "/tmp/x.reg");
  EXPECT_EQ("/tmp/x.reg", RegStore::DefaultPath());
  // An empty value falls back to the built-in path, as does an unset one below.
  SetEnv("TOVIN_REGISTRY", "");  // set but empty (on Windows this unsets it)
  EXPECT_EQ("/etc/tovin/registry.reg", RegStore::DefaultPath());
#ifndef _WIN32
  unsetenv("TOVIN_REGISTRY");
  EXPECT_EQ("/etc/tovin/registry.reg", RegStore::DefaultPath());
#endif
}

}  // namespace
}  // namespace tovin
