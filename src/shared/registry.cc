// Registry accessors. The buffer sizes are those of the calls the settings were written
// against: 2048 bytes for texts and names, 4 for integers, 512 for error texts (kept by
// RegResultText), so that over-long values give the same result codes as before.
#include "shared/registry.h"

#include <cstring>

#include "platform/regstore.h"

namespace tovin {

namespace {

// GetString cuts texts longer than this to 2047 characters and reports kRegMoreData;
// Get_SubKey_ValueNames does the same to names of this length or more.
constexpr size_t kTextBuffer = 2048;
constexpr size_t kIntBuffer = 4;
// WriteString keeps at most this many characters and then appends a zero, so it never writes more
// than 2047 bytes.
constexpr size_t kWriteLimit = 2046;

// KW_Registry's constructor sets this as the working sub-key as it stands, without CleanKey.
const char kInstallationKey[] = "SOFTWARE\\Kelvora Software\\Tovin";

// Only spaces count as blanks. A text of nothing but spaces gives "".
std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// When the text is all spaces, find_last_not_of gives npos and everything is erased.
std::string DropTrailingBlanks(std::string s) {
  size_t e = s.find_last_not_of(' ');
  s.erase(e == std::string::npos ? 0 : e + 1);
  return s;
}

// The common cleaning of a key text: trimmed, backslashes at the ends dropped while more
// than one character is left.
std::string CleanKey(const std::string& text) {
  std::string s = TrimBlanks(text);
  while (s.size() > 1 && s.back() == '\\') s.pop_back();
  while (s.size() > 1 && s.front() == '\\') s.erase(0, 1);
  return s;
}

// Only ASCII letters are raised; other bytes pass unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

}  // namespace

// From here on store_ is never null, so the members below use it without checking.
Class_Registry::Class_Registry(RegStore* store) : store_(store ? store : RegStore::Default()) {}

const std::string& Class_Registry::Working_SubKey(const std::string& subkey) {
  working_subkey_ = CleanKey(subkey);
  return working_subkey_;
}

// HKEY_PERFORMANCE_DATA_ is absent from the list, so it falls to the default like any unknown
// value.
uint32_t Class_Registry::HKey(uint32_t root) {
  switch (root) {
    case HKEY_CLASSES_ROOT_:
    case HKEY_CURRENT_USER_:
    case HKEY_LOCAL_MACHINE_:
    case HKEY_USERS_:
    case HKEY_CURRENT_CONFIG_:
    case HKEY_DYN_DATA_:
      hkey_ = root;
      break;
    default:
      hkey_ = HKEY_LOCAL_MACHINE_;
  }
  return hkey_;
}

// With a working key "A\B", "Folders" gives "A\B\Folders". An empty or "\" sub-key gives the
// working key itself, and with no working key the cleaned sub-key is used alone.
std::string Class_Registry::Build_Full_SubKey(const std::string& subkey) const {
  std::string s = CleanKey(subkey);
  if (s == "\\") s.clear();
  if (s.empty()) return working_subkey_;
  if (working_subkey_.empty()) return s;
  return working_subkey_ + "\\" + s;
}

bool Class_Registry::IsValidKey(const std::string& subkey) {
  return LastError(store_->OpenKey(hkey_, Build_Full_SubKey(subkey))) == kRegOk;
}

std::string Class_Registry::GetString(const std::string& subkey, const std::string& value_name) {
  std::string path = Build_Full_SubKey(subkey);
  if (LastError(store_->OpenKey(hkey_, path)) != kRegOk) return std::string();
  uint32_t type = REG_NONE_;
  std::string data;
  int32_t code = store_->QueryValue(hkey_, path, value_name, type, data);
  if (code == kRegOk && data.size() > kTextBuffer) {
    // What fits: the first 2047 characters before the buffer's closing zero.
    code = kRegMoreData;
    data.resize(kTextBuffer - 1);
  }
  LastError(code);
  // A truncated text is still returned. A value of another type gives "", though LastError keeps
  // the query's code.
  if ((code != kRegOk && code != kRegMoreData) || type != REG_SZ_) return std::string();
  // c_str stops at the first zero, which drops the terminator WriteString stores and anything
  // after it.
  return DropTrailingBlanks(std::string(data.c_str()));
}

int32_t Class_Registry::GetInt(const std::string& subkey, const std::string& value_name) {
  std::string path = Build_Full_SubKey(subkey);
  if (LastError(store_->OpenKey(hkey_, path)) != kRegOk) return 0;
  uint32_t type = REG_NONE_;
  std::string data;
  int32_t code = store_->QueryValue(hkey_, path, value_name, type, data);
  // Data longer than four bytes is treated as too large, so the value reads as 0.
  if (code == kRegOk && data.size() > kIntBuffer) code = kRegMoreData;
  LastError(code);
  if (code != kRegOk || type != REG_DWORD_) return 0;
  // Shorter data stays zero-padded, and the bytes are read least significant first: 01 02 gives
  // 513.
  unsigned char b[kIntBuffer] = {0, 0, 0, 0};
  std::memcpy(b, data.data(), data.size());
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                              (static_cast<uint32_t>(b[2]) << 16) |
                              (static_cast<uint32_t>(b[3]) << 24));
}

int32_t Class_Registry::CreateKey(const std::string& subkey) {
  // Created keys carry no class text.
  return LastError(store_->CreateKey(hkey_, Build_Full_SubKey(subkey)));
}

int32_t Class_Registry::CreateSubKey(const std::string& subkey) { return CreateKey(subkey); }

int32_t Class_Registry::WriteString(const std::string& subkey, const std::string& value_name,
                                    const std::string& text) {
  std::string data = text.substr(0, kWriteLimit);
  data += '\0';
  std::string path = Build_Full_SubKey(subkey);
  // The key is created first so that writing under a path that does not exist yet succeeds.
  if (LastError(store_->CreateKey(hkey_, path)) != kRegOk) return LastError();
  return LastError(store_->SetValue(hkey_, path, value_name, REG_SZ_, data));
}

int32_t Class_Registry::WriteInt(const std::string& subkey, const std::string& value_name,
                                 int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  // Least significant byte first, the reverse of GetInt; -1 is stored as FF FF FF FF.
  std::string data{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                   static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
  std::string path = Build_Full_SubKey(subkey);
  if (LastError(store_->CreateKey(hkey_, path)) != kRegOk) return LastError();
  return LastError(store_->SetValue(hkey_, path, value_name, REG_DWORD_, data));
}

// Despite its name, this gathers sub-key names through EnumSubKey, index by index, until a code
// other than success or more-data appears.
std::vector<std::string> Class_Registry::Get_SubKey_ValueNames(const std::string& subkey) {
  std::vector<std::string> names;
  std::string path = Build_Full_SubKey(subkey);
  if (LastError(store_->OpenKey(hkey_, path)) != kRegOk) return names;
  int32_t code = kRegOk;
  for (uint32_t i = 0;; ++i) {
    std::string name;
    code = store_->EnumSubKey(hkey_, path, i, name);
    if (code == kRegOk && name.size() >= kTextBuffer) {
      code = kRegMoreData;
      name.resize(kTextBuffer - 1);
    }
    if (code != kRegOk && code != kRegMoreData) break;
    names.push_back(name);
  }
  // kRegNoMoreItems is the normal end of the enumeration and is recorded as success; any other
  // stopping code is kept.
  LastError(code == kRegNoMoreItems ? kRegOk : code);
  return names;
}

int32_t Class_Registry::DeleteValue(const std::string& subkey, const std::string& value_name) {
  std::string path = Build_Full_SubKey(subkey);
  if (LastError(store_->OpenKey(hkey_, path)) != kRegOk) return LastError();
  return LastError(store_->DeleteValue(hkey_, path, value_name));
}

int32_t Class_Registry::DeleteValueName(const std::string& subkey, const std::string& value_name) {
  return DeleteValue(subkey, value_name);
}

int32_t Class_Registry::DeleteSubKey(const std::string& subkey) {
  return LastError(store_->DeleteKey(hkey_, Build_Full_SubKey(subkey)));
}

int32_t Class_Registry::Flush() { return LastError(store_->Flush(hkey_)); }

KW_Registry::KW_Registry(Variant variant, RegStore* store) : Class_Registry(store) {
  HKey(HKEY_LOCAL_MACHINE_);
  // The working sub-key is still empty here, so the key is created from the root.
  if (variant == Variant::kLauncher) CreateKey(kInstallationKey);
  // This is set after CreateKey, so the key above was built from the root alone.
  SetWorkingSubKeyRaw(kInstallationKey);
}

std::string KW_Registry::DataFolderGetValue() { return GetString("Folders", "DataPath"); }

std::string KW_Registry::DataFolderMissingReason() {
  if (!DataFolderGetValue().empty()) return "";
  std::string why;
  if (!store_->Readable(why)) return why;
  const std::string at = store_->path() + ": ";
  const std::string key = "[HKEY_LOCAL_MACHINE\\" + Build_Full_SubKey("Folders") + "]";
  // These calls go to store_ directly, so LastError is left as DataFolderGetValue set it. The
  // checks mirror GetString in order: key, value, type, then blank text.
  if (store_->OpenKey(HKey(), Build_Full_SubKey("Folders")) != kRegOk) return at + "no key " + key;
  uint32_t type = REG_NONE_;
  std::string data;
  if (store_->QueryValue(HKey(), Build_Full_SubKey("Folders"), "DataPath", type, data) != kRegOk)
    return at + "no value \"DataPath\" in " + key;
  if (type != REG_SZ_) return at + "the value \"DataPath\" in " + key + " is not a string";
  return at + "the value \"DataPath\" in " + key + " is blank";
}

// A blank setting falls back to "Default", which matches neither word and gives 0. For example, "
// enable " is trimmed and raised to "ENABLE", which gives 4.
int32_t KW_Registry::AdsCompressionOverrideGetValue() {
  std::string word = Upper(TrimBlanks(GetString("General", "AdsCompression")));
  if (word.empty()) word = default_;
  if (word == Upper(enable_)) return 4;
  if (word == Upper(disable_)) return 8;
  return 0;
}

std::string KW_Registry::GetErrorMessageString(int32_t code) { return RegResultText(code); }

// The kUpdate variant creates no key, so testing the mode writes nothing. A value of "yes" is
// raised to "YES" and gives true.
bool KW_TestMode(RegStore* store) {
  KW_Registry registry(KW_Registry::Variant::kUpdate, store);
  std::string value = Upper(registry.GetString("General", "TestMode"));
  return !value.empty() && value[0] == 'Y';
}

}  // namespace tovin
