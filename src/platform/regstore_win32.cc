// The system registry store: each call opens the key it needs, does one thing and closes it,
// so no handle outlives a call and the codes are those of the registry calls themselves.
#include <windows.h>

#include <vector>

#include "platform/regstore.h"

namespace tovin {

namespace {

// The root keys are the predefined handles, whose numbers the accessors already use.
HKEY RootOf(uint32_t root) { return reinterpret_cast<HKEY>(static_cast<uintptr_t>(root)); }

bool IsRoot(uint32_t root) { return root >= 0x80000000u && root <= 0x80000006u; }

// An open key, closed when it goes out of scope.
struct Key {
  HKEY h = nullptr;
  ~Key() {
    if (h) RegCloseKey(h);
  }
};

int32_t Open(uint32_t root, const std::string& subkey, REGSAM access, Key& key) {
  if (!IsRoot(root)) return kRegInvalidHandle;
  return static_cast<int32_t>(RegOpenKeyExA(RootOf(root), subkey.c_str(), 0, access, &key.h));
}

}  // namespace

SystemRegStore::SystemRegStore() : RegStore("the Windows registry") {}

bool SystemRegStore::Readable(std::string& why) {
  why.clear();
  return true;
}

int32_t SystemRegStore::OpenKey(uint32_t root, const std::string& subkey) {
  Key key;
  return Open(root, subkey, KEY_QUERY_VALUE, key);
}

int32_t SystemRegStore::QueryValue(uint32_t root, const std::string& subkey,
                                   const std::string& name, uint32_t& type, std::string& data) {
  Key key;
  int32_t code = Open(root, subkey, KEY_QUERY_VALUE, key);
  if (code != kRegOk) return code;
  // Asks for the size first; a value that grows in between is asked for again.
  std::vector<BYTE> buffer(256);
  for (;;) {
    DWORD value_type = REG_NONE;
    DWORD size = static_cast<DWORD>(buffer.size());
    code = static_cast<int32_t>(
        RegQueryValueExA(key.h, name.c_str(), nullptr, &value_type, buffer.data(), &size));
    if (code == kRegMoreData) {
      buffer.resize(size > buffer.size() ? size : buffer.size() * 2);
      continue;
    }
    if (code != kRegOk) return code;
    type = value_type;
    data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return kRegOk;
  }
}

int32_t SystemRegStore::CreateKey(uint32_t root, const std::string& subkey) {
  if (!IsRoot(root)) return kRegInvalidHandle;
  Key key;
  return static_cast<int32_t>(
      RegCreateKeyExA(RootOf(root), subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key.h, nullptr));
}

int32_t SystemRegStore::SetValue(uint32_t root, const std::string& subkey, const std::string& name,
                                 uint32_t type, const std::string& data) {
  Key key;
  int32_t code = Open(root, subkey, KEY_SET_VALUE, key);
  if (code != kRegOk) return code;
  return static_cast<int32_t>(RegSetValueExA(key.h, name.c_str(), 0, type,
                                             reinterpret_cast<const BYTE*>(data.data()),
                                             static_cast<DWORD>(data.size())));
}

int32_t SystemRegStore::DeleteValue(uint32_t root, const std::string& subkey,
                                    const std::string& name) {
  Key key;
  int32_t code = Open(root, subkey, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, key);
  if (code != kRegOk) return code;
  return static_cast<int32_t>(RegDeleteValueA(key.h, name.c_str()));
}

int32_t SystemRegStore::DeleteKey(uint32_t root, const std::string& subkey) {
  if (!IsRoot(root)) return kRegInvalidHandle;
  if (subkey.empty()) return kRegAccessDenied;  // a root key cannot go
  // Refuses a key with sub-keys (5), as the file store does.
  return static_cast<int32_t>(RegDeleteKeyA(RootOf(root), subkey.c_str()));
}

int32_t SystemRegStore::EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index,
                                   std::string& name) {
  Key key;
  int32_t code = Open(root, subkey, KEY_ENUMERATE_SUB_KEYS, key);
  if (code != kRegOk) return code;
  char buffer[256];  // the longest key name is 255 characters
  DWORD size = sizeof(buffer);
  code = static_cast<int32_t>(
      RegEnumKeyExA(key.h, index, buffer, &size, nullptr, nullptr, nullptr, nullptr));
  if (code == kRegOk) name.assign(buffer, size);
  return code;
}

int32_t SystemRegStore::Flush(uint32_t root) {
  if (!IsRoot(root)) return kRegInvalidHandle;
  return static_cast<int32_t>(RegFlushKey(RootOf(root)));
}

std::string RegResultText(int32_t code) {
  char buffer[kRegMessageBuffer];
  const DWORD n =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, buffer, sizeof(buffer), nullptr);
  return std::string(buffer, n);
}

}  // namespace tovin
