// The accessors over the system registry (Wine's under the cross build), in a key of the
// test's own below HKEY_LOCAL_MACHINE\SOFTWARE: created here with the registry calls
// themselves, filled and checked with them too, and deleted after.
#include <windows.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/regstore.h"
#include "shared/registry.h"

namespace tovin {
namespace {

// Deletes a key and everything under it, children first, because RegDeleteKeyA removes only a key
// with no sub-keys; a key that will not open is left alone and nothing is reported.
void DeleteTree(HKEY root, const std::string& key) {
  HKEY h;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) != ERROR_SUCCESS) return;
  char name[256];
  DWORD size = sizeof(name);
  // Index 0 on every pass, because deleting a child shifts the remaining sub-keys down; the loop
  // ends once enumeration stops succeeding.
  while (RegEnumKeyExA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    DeleteTree(h, name);
    // RegEnumKeyExA overwrites size with the length of the name it returned, so it is reset to the
    // buffer size before the next call.
    size = sizeof(name);
  }
  RegCloseKey(h);
  RegDeleteKeyA(root, key.c_str());
}

class SystemRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two test processes running at once out of each other's key.
    key = "SOFTWARE\\TovinRegistryTest" + std::to_string(GetCurrentProcessId());
    DeleteTree(HKEY_LOCAL_MACHINE, key);
    // From here on reg's paths are taken below key: what reg writes under the empty sub-key path
    // is read back at key itself.
    reg.Working_SubKey(key);
    // REG_NONE makes Put create the key and write no value, so every test starts with the key
    // present and empty.
    Put("", "", REG_NONE, "");
  }
  void TearDown() override { DeleteTree(HKEY_LOCAL_MACHINE, key); }

  // A value written with the registry calls, not with the store under test.
  void Put(const std::string& sub, const std::string& name, DWORD type, const std::string& data) {
    std::string path = sub.empty() ? key : key + "\\" + sub;
    HKEY h;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &h, nullptr));
    if (type != REG_NONE) {
      EXPECT_EQ(ERROR_SUCCESS,
                RegSetValueExA(h, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                               static_cast<DWORD>(data.size())));
    }
    RegCloseKey(h);
  }
  // A value as the registry calls read it back: its type and bytes, or nothing.
  bool Fetch(const std::string& name, DWORD& type, std::string& data) {
    char buffer[4096];
    DWORD size = sizeof(buffer);
    // RRF_RT_ANY accepts a value of any type; on success size holds the byte count, trailing NUL
    // included, and a missing value or one longer than 4096 bytes returns false.
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), RRF_RT_ANY, &type, buffer,
                     &size) != ERROR_SUCCESS)
      return false;
    data.assign(buffer, size);
    return true;
  }

  std::string key;
  SystemRegStore store;
  Class_Registry reg{&store};
};

TEST_F(SystemRegistryTest, ReadsEachTypeAsTheAccessorsDo) {
  // Little-endian bytes 2A 01 00 00: 0x2A + 0x01 * 256 = 298 = 0x12A, the number GetInt must give.
  const std::string dword("\x2A\x01\0\0", 4);
  // Eleven bytes: the text, two trailing spaces and a NUL; GetString must return it without the
  // spaces.
  Put("General", "Text", REG_SZ, std::string("C:\\Tovin  \0", 11));
  Put("General", "Expand", REG_EXPAND_SZ, std::string("%SystemRoot%\0", 13));
  Put("General", "Number", REG_DWORD, dword);
  // 3001 bytes with the NUL, more than the accessors read in one go, so both reads report 234, the
  // system's more-data code.
  Put("General", "Long", REG_SZ, std::string(3000, 'a') + '\0');
  static const struct {
    const char* name;
    std::string text;  // GetString
    int32_t text_code;
    int32_t number;  // GetInt
    int32_t number_code;
  } cases[] = {
      {"Text", "C:\\Tovin", 0, 0, 234},
      {"Expand", "", 0, 0, 234},  // not REG_SZ: nothing, though the query succeeded
      {"Number", "", 0, 0x12A, 0},
      {"Long", std::string(2047, 'a'), 234, 0, 234},  // what fits the 2048-byte buffer
      {"Missing", "", 2, 0, 2},
  };
  // LastError is checked straight after each call, so each expectation holds that call's code
  // alone; GetInt on a REG_SZ value gives 0 with 234.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, reg.GetString("General", c.name));
    EXPECT_EQ(c.text_code, reg.LastError());
    EXPECT_EQ(c.number, reg.GetInt("General", c.name));
    EXPECT_EQ(c.number_code, reg.LastError());
  }
  uint32_t type = 0;
  std::string data;
  // The store hands back REG_EXPAND_SZ bytes unchanged; only GetString drops this type.
  ASSERT_EQ(0, store.QueryValue(HKEY_LOCAL_MACHINE_, key + "\\General", "Expand", type, data));
  EXPECT_EQ(REG_EXPAND_SZ_, type);
  EXPECT_EQ(std::string("%SystemRoot%\0", 13), data);
  // A missing key: the open's code, for reads and for the key check alike.
  EXPECT_EQ("", reg.GetString("Nowhere", "Text"));
  EXPECT_EQ(2, reg.LastError());
  EXPECT_EQ(0, reg.GetInt("Nowhere", "Number"));
  EXPECT_EQ(2, reg.LastError());
  EXPECT_FALSE(reg.IsValidKey("Nowhere"));
  EXPECT_EQ(2, reg.LastError());
  EXPECT_TRUE(reg.IsValidKey("\\General\\"));
}

TEST_F(SystemRegistryTest, WritesKeysAndDeletesLikeTheRegistryCalls) {
  // 3000 characters go in; the read-back shows 2046 of them plus a NUL were stored.
  EXPECT_EQ(0, reg.WriteString("", "Path", std::string(3000, 'p')));
  EXPECT_EQ(0, reg.WriteInt("", "Count", -2));
  DWORD type = 0;
  std::string data;
  ASSERT_TRUE(Fetch("Path", type, data));
  EXPECT_EQ(DWORD(REG_SZ), type);
  EXPECT_EQ(std::string(2046, 'p') + '\0', data);
  EXPECT_EQ(std::string(2046, 'p'), reg.GetString("", "Path"));
  ASSERT_TRUE(Fetch("Count", type, data));
  EXPECT_EQ(DWORD(REG_DWORD), type);
  // -2 in two's complement, least significant byte first.
  EXPECT_EQ(std::string("\xFE\xFF\xFF\xFF", 4), data);
  EXPECT_EQ(-2, reg.GetInt("", "Count"));

  // Creating A\deep also makes A, which the enumeration below lists.
  for (const char* sub : {"b", "A\\deep", "c"}) EXPECT_EQ(0, reg.CreateKey(sub)) << sub;
  // Only sub-key names come back, not the values Path and Count, and in name order rather than
  // creation order (b, A, c).
  EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), reg.Get_SubKey_ValueNames(""));
  EXPECT_EQ(0, reg.LastError());  // 259 at the end reads as success
  EXPECT_TRUE(reg.Get_SubKey_ValueNames("Nowhere").empty());
  EXPECT_EQ(2, reg.LastError());

  // Access denied (5) while A still holds deep; once A is deleted, deleting it again gives 2.
  EXPECT_EQ(5, reg.DeleteSubKey("A"));  // it has a sub-key
  EXPECT_EQ(0, reg.DeleteSubKey("A\\deep"));
  EXPECT_EQ(0, reg.DeleteSubKey("A"));
  EXPECT_EQ(2, reg.DeleteSubKey("A"));
  EXPECT_EQ(0, reg.DeleteValue("", "Count"));
  EXPECT_FALSE(Fetch("Count", type, data));
  EXPECT_EQ(2, reg.DeleteValue("", "Count"));
  EXPECT_EQ(2, reg.DeleteValue("Nowhere", "Count"));
  EXPECT_EQ(0, reg.Flush());
}

TEST(SystemRegistry, IsTheDefaultUnlessTovinRegistryIsSet) {
  const char* env = std::getenv("TOVIN_REGISTRY");
  if (env && *env) GTEST_SKIP() << "TOVIN_REGISTRY is set";
  EXPECT_NE(nullptr, dynamic_cast<SystemRegStore*>(RegStore::Default()));
  // why starts non-empty so the check shows Readable clears it.
  std::string why = "x";
  EXPECT_TRUE(RegStore::Default()->Readable(why));
  EXPECT_EQ("", why);
}

TEST(SystemRegistry, ErrorTextsComeFromTheSystem) {
  KW_Registry reg(KW_Registry::Variant::kUpdate, RegStore::Default());
  for (int32_t code : {2, 5, 234, 259}) {
    SCOPED_TRACE(code);
    std::string text = reg.GetErrorMessageString(code);
    // Each system text ends in CRLF; the size check keeps the substr below in range.
    ASSERT_GT(text.size(), 2u);
    EXPECT_EQ("\r\n", text.substr(text.size() - 2));
  }
  EXPECT_EQ("", reg.GetErrorMessageString(0x2FFFFFFF));  // no such message
}

}  // namespace
}  // namespace tovin
