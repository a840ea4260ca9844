// The launcher's multiple-instance setting read from the system registry: the installation
// key's "General"/"AllowMultipleInstances" in Wine's registry, put back as it was after.
// Before <windows.h>, whose CreateWindowA macro would rename the window layer's operation.
#include "launcher/start.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace tovin {
namespace {

const char kGeneral[] = "SOFTWARE\\Kelvora Software\\Tovin\\General";
const char kName[] = "AllowMultipleInstances";

// The fixture saves the value before each test and then writes it back, or deletes it when none
// existed, so the registry is left as it was found.
class AllowMultipleInstancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, kGeneral, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key_, nullptr));
    char buffer[2048];
    DWORD size = sizeof(buffer);
    had_ = RegQueryValueExA(key_, kName, nullptr, &type_, reinterpret_cast<BYTE*>(buffer), &size) ==
           ERROR_SUCCESS;
    // saved_ keeps the size bytes the query reported, terminating NUL included, so TearDown writes
    // back the same bytes.
    if (had_) saved_.assign(buffer, size);
  }
  void TearDown() override {
    if (had_) {
      RegSetValueExA(key_, kName, 0, type_, reinterpret_cast<const BYTE*>(saved_.data()),
                     static_cast<DWORD>(saved_.size()));
    } else {
      RegDeleteValueA(key_, kName);
    }
    RegCloseKey(key_);
  }
  // Data is written byte for byte, so the cases put the terminating NUL inside the string's
  // length.
  void Set(DWORD type, const std::string& data) {
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key_, kName, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())));
  }

  HKEY key_ = nullptr;
  bool had_ = false;
  DWORD type_ = REG_NONE;
  std::string saved_;
};

TEST_F(AllowMultipleInstancesTest, FirstCharacterYInARegSzValue) {
  static const struct {
    DWORD type;
    std::string data;
    bool allowed;
  } cases[] = {
      {REG_SZ, std::string("yes\0", 4), true},       {REG_SZ, std::string("Y\0", 2), true},
      {REG_SZ, std::string("N\0", 2), false},        {REG_SZ, std::string(" Y\0", 3), false},
      {REG_EXPAND_SZ, std::string("Y\0", 2), false}, {REG_DWORD, std::string("Y\0\0\0", 4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.c_str());
    SCOPED_TRACE(c.type);
    Set(c.type, c.data);
    EXPECT_EQ(c.allowed, KW_AllowMultipleInstances());
  }
  // With the value gone, the result is false.
  RegDeleteValueA(key_, kName);
  EXPECT_FALSE(KW_AllowMultipleInstances());
}

}  // namespace
}  // namespace tovin
