// Registry access: a general accessor bound to one root key and a working sub-key, and the
// installation's accessor KW_Registry with the named settings. Over the registry store of
// platform/regstore.h; every operation records the Windows result code of its last call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {

class RegStore;

// Root keys, with their Windows values.
constexpr uint32_t HKEY_CLASSES_ROOT_ = 0x80000000u;
constexpr uint32_t HKEY_CURRENT_USER_ = 0x80000001u;
constexpr uint32_t HKEY_LOCAL_MACHINE_ = 0x80000002u;
constexpr uint32_t HKEY_USERS_ = 0x80000003u;
constexpr uint32_t HKEY_PERFORMANCE_DATA_ = 0x80000004u;
constexpr uint32_t HKEY_CURRENT_CONFIG_ = 0x80000005u;
constexpr uint32_t HKEY_DYN_DATA_ = 0x80000006u;

// The general accessor (the system's "_Class_Registry").
class Class_Registry {
 public:
  // store: where keys and values live; nullptr means RegStore::Default() (on Windows the
  // system registry unless TOVIN_REGISTRY is set).
  explicit Class_Registry(RegStore* store = nullptr);
  virtual ~Class_Registry() = default;

  const std::string& Working_SubKey() const { return working_subkey_; }
  const std::string& Working_SubKey(const std::string& subkey);  // trims, drops "\" at ends
  uint32_t HKey() const { return hkey_; }
  uint32_t HKey(uint32_t root);  // unknown roots store HKEY_LOCAL_MACHINE
  int32_t LastError() const { return last_error_; }
  int32_t LastError(int32_t code) { return last_error_ = code; }

  std::string Build_Full_SubKey(const std::string& subkey) const;
  bool IsValidKey(const std::string& subkey);
  std::string GetString(const std::string& subkey, const std::string& value_name);
  int32_t GetInt(const std::string& subkey, const std::string& value_name);
  int32_t CreateKey(const std::string& subkey);
  int32_t CreateSubKey(const std::string& subkey);
  int32_t WriteString(const std::string& subkey, const std::string& value_name,
                      const std::string& text);
  int32_t WriteInt(const std::string& subkey, const std::string& value_name, int32_t value);
  std::vector<std::string> Get_SubKey_ValueNames(const std::string& subkey);
  int32_t DeleteValue(const std::string& subkey, const std::string& value_name);
  int32_t DeleteValueName(const std::string& subkey, const std::string& value_name);
  int32_t DeleteSubKey(const std::string& subkey);
  int32_t Flush();

 protected:
  void SetWorkingSubKeyRaw(const std::string& subkey) { working_subkey_ = subkey; }
  RegStore* store_;

 private:
  std::string working_subkey_;
  int32_t last_error_ = 0;
  uint32_t hkey_ = HKEY_LOCAL_MACHINE_;
};

// The installation key "SOFTWARE\Kelvora Software\Tovin" under HKEY_LOCAL_MACHINE.
class KW_Registry : public Class_Registry {
 public:
  enum class Variant {
    kUpdate,    // creates nothing
    kLauncher,  // creates the installation key first
  };
  explicit KW_Registry(Variant variant = Variant::kUpdate, RegStore* store = nullptr);

  std::string DataFolderGetValue();
  // Why DataFolderGetValue gives nothing, naming the registry file: what is wrong with the
  // file, else the key or value that is missing, not a string, or blank. "" when it gives
  // a data path.
  std::string DataFolderMissingReason();
  int32_t AdsCompressionOverrideGetValue();  // 4, 8 or 0
  std::string GetErrorMessageString(int32_t code);

 private:
  std::string enable_ = "Enable", disable_ = "Disable", default_ = "Default";
};

// Test mode: "General"/"TestMode" starts with Y (either case).
bool KW_TestMode(RegStore* store = nullptr);

}  // namespace tovin
