// The registry accessors: key building, buffer limits, value types, the installation's
// settings, and a real registry file in both header forms.
#include <stdlib.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/memfs.h"
#include "platform/regstore.h"
#include "shared/registry.h"
#include "status_assert.h"
#include "temp_dir.h"

namespace tovin {
namespace {

const char kInstall[] = "SOFTWARE\\Kelvora Software\\Tovin";
// The registry file inside the in-memory file system; its folder exists before each test, but the
// file does not until something writes it.
const char kPath[] = "/etc/tovin/registry.reg";

// Each test gets a fresh MemFileSystem and a store over it; Put writes through the store directly,
// so values of any type can be planted and then read back through KW_Registry.
class RegistryTest : public ::testing::Test {
 protected:
  // Only the folder is made: the store needs it to create the file, and the launcher test relies
  // on the file itself being absent.
  RegistryTest() { fs.AddDir("/etc/tovin"); }
  MemFileSystem fs;
  // Declared after fs so that fs is constructed first; members are built in declaration order.
  FileRegStore store{fs, kPath};
  // The key is created before the value is set, since the value needs its key; a failed ASSERT
  // here ends only Put, not the calling test.
  void Put(const std::string& key, const std::string& name, uint32_t type,
           const std::string& data) {
    ASSERT_EQ(0, store.CreateKey(HKEY_LOCAL_MACHINE_, key));
    ASSERT_EQ(0, store.SetValue(HKEY_LOCAL_MACHINE_, key, name, type, data));
  }
};

// Spaces and backslashes around a sub-key are stripped before it is joined to the working key with
// one backslash, so an empty or all-separator sub-key gives the working key alone.
TEST_F(RegistryTest, BuildFullSubKeyAndWorkingSubKey) {
  static const struct {
    const char* working;
    const char* subkey;
    const char* full;
  } cases[] = {
      {kInstall, "Folders", "SOFTWARE\\Kelvora Software\\Tovin\\Folders"},
      {kInstall, "\\Folders\\", "SOFTWARE\\Kelvora Software\\Tovin\\Folders"},
      {kInstall, "  \\\\Folders\\\\  ", "SOFTWARE\\Kelvora Software\\Tovin\\Folders"},
      {kInstall, "", kInstall},
      {kInstall, "   ", kInstall},
      {kInstall, "\\", kInstall},
      {kInstall, "\\\\", kInstall},
      {"", " A\\B ", "A\\B"},
      {"", "\\", ""},
  };
  // Built once to check the starting key; the loop builds a fresh registry per case so no state
  // carries between cases.
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  EXPECT_EQ(kInstall, reg.Working_SubKey());
  for (const auto& c : cases) {
    if (*c.working) {
      KW_Registry r(KW_Registry::Variant::kUpdate, &store);
      EXPECT_EQ(c.full, r.Build_Full_SubKey(c.subkey)) << "[" << c.subkey << "]";
    } else {
      Class_Registry r(&store);
      EXPECT_EQ(c.full, r.Build_Full_SubKey(c.subkey)) << "[" << c.subkey << "]";
    }
  }

  // Setting the working key trims spaces and outer backslashes like Build_Full_SubKey, except that
  // a text of only backslashes is stored as a single backslash.
  static const struct {
    const char* text;
    const char* stored;
  } working[] = {
      {"\\SOFTWARE\\Kelvora\\", "SOFTWARE\\Kelvora"},
      {"  \\\\A\\\\  ", "A"},
      {"\\", "\\"},  // only Build_Full_SubKey turns a lone backslash into nothing
      {"\\\\", "\\"},
      {"   ", ""},
  };
  Class_Registry r(&store);
  EXPECT_EQ("", r.Working_SubKey());
  EXPECT_EQ(0, r.LastError());
  for (const auto& w : working) EXPECT_EQ(w.stored, r.Working_SubKey(w.text)) << w.text;
}

// The five other usual roots are stored as given; HKEY_PERFORMANCE_DATA_, zero and any unknown
// value all fall back to HKEY_LOCAL_MACHINE_.
TEST_F(RegistryTest, HKeyAcceptsOnlyTheUsualRoots) {
  static const struct {
    uint32_t root, stored;
  } cases[] = {
      {HKEY_CLASSES_ROOT_, HKEY_CLASSES_ROOT_},
      {HKEY_CURRENT_USER_, HKEY_CURRENT_USER_},
      {HKEY_USERS_, HKEY_USERS_},
      {HKEY_CURRENT_CONFIG_, HKEY_CURRENT_CONFIG_},
      {HKEY_DYN_DATA_, HKEY_DYN_DATA_},
      {HKEY_PERFORMANCE_DATA_, HKEY_LOCAL_MACHINE_},
      {0, HKEY_LOCAL_MACHINE_},
      {0x80000007u, HKEY_LOCAL_MACHINE_},
  };
  for (const auto& c : cases) {
    Class_Registry r(&store);
    // Starting from CURRENT_USER makes the fallback visible: a rejected root that merely left the
    // old value would read back as CURRENT_USER, not LOCAL_MACHINE.
    r.HKey(HKEY_CURRENT_USER_);
    EXPECT_EQ(c.stored, r.HKey(c.root)) << std::hex << c.root;
    EXPECT_EQ(c.stored, r.HKey());
  }
}

TEST_F(RegistryTest, GetStringAndGetIntByType) {
  const std::string folders = std::string(kInstall) + "\\Folders";
  // String data carries its terminating NUL, so the length is 10 characters plus 1.
  Put(folders, "DataPath", REG_EXPAND_SZ_, std::string("/srv/tovin\0", 11));
  // The reader drops the NUL and trailing spaces but keeps the leading ones, giving "  /srv/x".
  Put(folders, "Padded", REG_SZ_, std::string("  /srv/x   \0", 12));
  Put(folders, "Count", REG_DWORD_, std::string("\x07\0\0\0", 4));
  // Four 0xff bytes are read as a signed 32-bit value, so GetInt returns -1.
  Put(folders, "Negative", REG_DWORD_, std::string("\xff\xff\xff\xff", 4));
  Put(folders, "Long", REG_SZ_, std::string(2500, 'L') + '\0');
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);

  // A value of the wrong type reads as empty without setting an error; only a missing key or value
  // sets 2.
  EXPECT_EQ("", reg.DataFolderGetValue());  // REG_EXPAND_SZ reads as empty
  EXPECT_EQ(0, reg.LastError());
  EXPECT_EQ("  /srv/x", reg.GetString("Folders", "Padded"));
  EXPECT_EQ("", reg.GetString("Folders", "Count"));
  EXPECT_EQ("", reg.GetString("Folders", "Missing"));
  EXPECT_EQ(2, reg.LastError());
  EXPECT_EQ("", reg.GetString("NoKey", "DataPath"));
  EXPECT_EQ(2, reg.LastError());
  // 2500 characters do not fit, so the text comes back cut to 2047 characters with error 234.
  std::string long_text = reg.GetString("Folders", "Long");
  EXPECT_EQ(234, reg.LastError());
  EXPECT_EQ(std::string(2047, 'L'), long_text);

  EXPECT_EQ(7, reg.GetInt("Folders", "Count"));
  EXPECT_EQ(0, reg.LastError());
  EXPECT_EQ(-1, reg.GetInt("Folders", "Negative"));
  EXPECT_EQ(0, reg.GetInt("Folders", "Padded"));  // REG_SZ gives 0
  EXPECT_EQ(0, reg.GetInt("Folders", "Missing"));
  EXPECT_EQ(2, reg.LastError());
}

TEST_F(RegistryTest, WritesAndDeletes) {
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  // The writer keeps only 2046 characters, one fewer than the reader's limit, so reading it back
  // gives error 0.
  EXPECT_EQ(0, reg.WriteString("General", "Long", std::string(3000, 'x')));
  EXPECT_EQ(std::string(2046, 'x'), reg.GetString("General", "Long"));
  EXPECT_EQ(0, reg.LastError());
  EXPECT_EQ(0, reg.WriteInt("General", "Int", -5));
  EXPECT_EQ(-5, reg.GetInt("General", "Int"));
  EXPECT_TRUE(reg.IsValidKey("General"));
  EXPECT_FALSE(reg.IsValidKey("Nothing"));
  EXPECT_EQ(2, reg.LastError());

  // Once deleted, the value is gone: deleting it again, or deleting from a missing key, returns 2.
  EXPECT_EQ(0, reg.DeleteValue("General", "Int"));
  EXPECT_EQ(2, reg.DeleteValueName("General", "Int"));
  EXPECT_EQ(2, reg.DeleteValue("Nothing", "Int"));
  EXPECT_EQ(0, reg.CreateSubKey("General\\Child"));
  // A key that still has a sub-key is refused with 5, so deletion has to go leaf first.
  EXPECT_EQ(5, reg.DeleteSubKey("General"));  // it has a sub-key
  EXPECT_EQ(0, reg.DeleteSubKey("General\\Child"));
  EXPECT_EQ(0, reg.DeleteSubKey("General"));
  EXPECT_FALSE(reg.IsValidKey("General"));
  EXPECT_EQ(0, reg.Flush());
}

// Only sub-keys are listed, not values, and they are sorted without regard to case, so "alpha"
// comes before "Zeta".
TEST_F(RegistryTest, SubKeyNames) {
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  ASSERT_EQ(0, reg.CreateKey("Folders\\Zeta"));
  ASSERT_EQ(0, reg.CreateKey("Folders\\alpha"));
  ASSERT_EQ(0, reg.WriteString("Folders", "NotAKey", "x"));
  std::vector<std::string> names = reg.Get_SubKey_ValueNames("Folders");
  EXPECT_EQ((std::vector<std::string>{"alpha", "Zeta"}), names);
  EXPECT_EQ(0, reg.LastError());  // 259 at the end is stored as 0
  EXPECT_TRUE(reg.Get_SubKey_ValueNames("Folders\\Zeta").empty());
  EXPECT_EQ(0, reg.LastError());
  EXPECT_TRUE(reg.Get_SubKey_ValueNames("Nothing").empty());
  EXPECT_EQ(2, reg.LastError());
}

// AdsCompression is trimmed and compared without regard to case: enable gives 4, disable gives 8,
// anything else 0. TestMode is true for "Yes" and "y" but not for " Y", so it is not trimmed.
TEST_F(RegistryTest, CompressionOverrideAndTestMode) {
  static const struct {
    const char* value;  // nullptr: no value
    int32_t compression;
    bool test_mode;
  } cases[] = {
      {" enable  ", 4, false}, {"DISABLE", 8, false}, {"Default", 0, false},
      {"Yes", 0, true},        {"y", 0, true},        {"N", 0, false},
      {"", 0, false},          {nullptr, 0, false},   {" Y", 0, false},
  };
  for (const auto& c : cases) {
    // A separate file system per case, so the no-value case cannot see what an earlier case wrote.
    MemFileSystem mem;
    mem.AddDir("/r");
    FileRegStore s(mem, "/r/registry.reg");
    KW_Registry reg(KW_Registry::Variant::kUpdate, &s);
    if (c.value) {
      ASSERT_EQ(0, reg.WriteString("General", "AdsCompression", c.value));
      ASSERT_EQ(0, reg.WriteString("General", "TestMode", c.value));
    }
    const char* label = c.value ? c.value : "(none)";
    EXPECT_EQ(c.compression, reg.AdsCompressionOverrideGetValue()) << label;
    EXPECT_EQ(c.test_mode, KW_TestMode(&s)) << label;
  }
}

// The update variant leaves both the file and the key absent, while constructing the launcher
// variant creates the installation key without error.
TEST_F(RegistryTest, LauncherCreatesTheInstallationKeyUpdateDoesNot) {
  KW_Registry update(KW_Registry::Variant::kUpdate, &store);
  EXPECT_FALSE(fs.Exists(kPath));
  EXPECT_EQ(2, store.OpenKey(HKEY_LOCAL_MACHINE_, kInstall));
  KW_Registry launcher(KW_Registry::Variant::kLauncher, &store);
  EXPECT_EQ(0, launcher.LastError());
  EXPECT_EQ(kInstall, launcher.Working_SubKey());
  EXPECT_EQ(0, store.OpenKey(HKEY_LOCAL_MACHINE_, kInstall));
}

// On Windows the texts are the system's own (registry_win32_test).
#ifndef _WIN32
TEST_F(RegistryTest, ErrorMessageStrings) {
  // The messages use the Windows wording with CRLF; a negative or unknown code gives an empty
  // text.
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  EXPECT_EQ("The operation completed successfully.\r\n", reg.GetErrorMessageString(0));
  EXPECT_EQ("The system cannot find the file specified.\r\n", reg.GetErrorMessageString(2));
  EXPECT_EQ("Access is denied.\r\n", reg.GetErrorMessageString(5));
  EXPECT_EQ("More data is available.\r\n", reg.GetErrorMessageString(234));
  EXPECT_EQ("", reg.GetErrorMessageString(-1));
  EXPECT_EQ("", reg.GetErrorMessageString(99999));
}
#endif

// The values before the broken line are still read; a write is refused with 1009 and the file is
// left unchanged byte for byte.
TEST_F(RegistryTest, DamagedFileReadsWhatItCanAndRefusesWrites) {
  const std::string damaged =
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n"
      "\"DataPath\"=\"/srv/tovin\"\r\n"
      "\"Broken\"=hex:zz\r\n";
  fs.AddFile(kPath, damaged);
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  EXPECT_EQ("/srv/tovin", reg.DataFolderGetValue());
  EXPECT_EQ(1009, reg.WriteString("General", "TestMode", "Y"));
  EXPECT_EQ(damaged, fs.Contents(kPath));
}

// Why the installation names no data path: the file's own trouble first, then what is
// missing in it.
TEST_F(RegistryTest, DataFolderMissingReason) {
  // The key line as it appears in the file, quoted in the expected reasons.
  const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]";
  const std::string folders = std::string(kInstall) + "\\Folders";
  const std::string in_key = "/etc/tovin/registry.reg: the value \"DataPath\" in " + key;
  const struct {
    const char* label;
    const char* file;  // nullptr: none, else the file's content
    uint32_t type;     // of "DataPath" under Folders; 0: no value
    const char* data;
    std::string why;
  } cases[] = {
      {"no file", nullptr, 0, "", "/etc/tovin/registry.reg: the file does not exist"},
      {"garbage", "x\r\n", 0, "", "/etc/tovin/registry.reg: line 1 is not a registry file header"},
      {"no key", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin]\r\n", 0, "",
       "/etc/tovin/registry.reg: no key " + key},
      {"no value",
       "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n", 0, "",
       "/etc/tovin/registry.reg: no value \"DataPath\" in " + key},
      {"a number", "REGEDIT4\r\n", REG_DWORD_, "1234", in_key + " is not a string"},
      {"blank", "REGEDIT4\r\n", REG_SZ_, "   ", in_key + " is blank"},
      {"set", "REGEDIT4\r\n", REG_SZ_, "/srv", ""},
      {"set in a damaged file",
       "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora Software\\Tovin\\Folders]\r\n"
       "\"DataPath\"=\"/srv\"\r\nbad\r\n",
       0, "", ""},
  };
  // Each case starts from its own file contents, or none, and a fresh registry reads them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    (void)fs.Erase(kPath);
    if (c.file) fs.AddFile(kPath, c.file);
    // The terminating NUL is stored with the text, as in the string values above.
    if (c.type) Put(folders, "DataPath", c.type, std::string(c.data, strlen(c.data) + 1));
    KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
    // Trouble with the file is reported first, but a value that can be found wins: the damaged
    // file that still holds "/srv" gives no reason.
    EXPECT_EQ(c.why, reg.DataFolderMissingReason());
  }
}

// Through a real file, for each header form: what is written is read back by a new store.
TEST(RegistryFileTest, RoundTripInBothHeaderForms) {
  // A new file and a version 5.00 header are both written out starting with the same prefix bytes,
  // while a REGEDIT4 file keeps its header.
  static const struct {
    const char* initial;  // nullptr: no file
    std::string prefix;
  } forms[] = {
      {nullptr, std::string("\xFF\xFEW\0i\0", 6)},
      {"REGEDIT4\r\n", "REGEDIT4\r\n"},
      {"Windows Registry Editor Version 5.00\r\n", std::string("\xFF\xFEW\0i\0", 6)},
  };
  for (const auto& form : forms) {
    // A new temporary folder per form, so each form starts from its own initial file.
    const std::string dir = MakeTempDir("tovin_registry_test");
    ASSERT_FALSE(dir.empty());
#ifdef _WIN32
    std::string path = dir + "\\registry.reg";
#else
    std::string path = dir + "/registry.reg";
#endif
    if (form.initial) {
      ASSERT_TRUE(Ok(FileSystem::Default()->WriteFileAtomic(path, form.initial)));
    }
    {
      FileRegStore store(*FileSystem::Default(), path);
      KW_Registry reg(KW_Registry::Variant::kLauncher, &store);
      // Quotes and a backslash in the value check that they survive being written to the file and
      // parsed back.
      ASSERT_EQ(0, reg.WriteString("Folders", "DataPath", "/srv/Tovin \"7\"\\data"));
      ASSERT_EQ(0, reg.WriteString("General", "AdsCompression", "Enable"));
      ASSERT_EQ(0, reg.WriteInt("General", "Count", 42));
    }
    std::string bytes;
    ASSERT_TRUE(Ok(FileSystem::Default()->ReadFile(path, bytes)));
    EXPECT_EQ(0u, bytes.find(form.prefix)) << (form.initial ? form.initial : "(new)");
    FileRegStore store(*FileSystem::Default(), path);
    KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
    EXPECT_EQ("/srv/Tovin \"7\"\\data", reg.DataFolderGetValue());
    // "Enable" reads back as 4, the same as in the compression test.
    EXPECT_EQ(4, reg.AdsCompressionOverrideGetValue());
    EXPECT_EQ(42, reg.GetInt("General", "Count"));
    RemoveTree(dir);
  }
}

// The sample file in docs/ is what an installer writes; it must read as documented.
TEST(RegistryFileTest, SampleFileReads) {
  // Without the source folder the sample file cannot be found, so the test is skipped rather than
  // failed.
  const char* src = getenv("TOVIN_TEST_SRCDIR");
  if (!src) GTEST_SKIP() << "TOVIN_TEST_SRCDIR not set";
  FileRegStore store(*FileSystem::Default(), std::string(src) + "/docs/sample-registry.reg");
  KW_Registry reg(KW_Registry::Variant::kUpdate, &store);
  EXPECT_EQ("/srv/tovin", reg.DataFolderGetValue());
  EXPECT_EQ(0, reg.AdsCompressionOverrideGetValue());
  EXPECT_FALSE(KW_TestMode(&store));
  // The string is returned exactly as the sample file stores it.
  EXPECT_EQ("N", reg.GetString("General", "AllowMultipleInstances"));
}

}  // namespace
}  // namespace tovin
