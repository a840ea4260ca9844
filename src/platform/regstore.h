// The registry store: root keys, keys and typed values of a Windows-style registry. Two
// stores behind one interface: the system registry on Windows, and a text file in the regedit
// export format (see docs/registry-file.md), the stand-in elsewhere and for tests anywhere.
// The file store reads the file afresh on every call; a change takes a lock beside the file,
// re-reads, applies and rewrites the whole file atomically.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/fs.h"

namespace tovin {

// Value types, with their Windows numbers.
constexpr uint32_t REG_NONE_ = 0;
constexpr uint32_t REG_SZ_ = 1;
constexpr uint32_t REG_EXPAND_SZ_ = 2;
constexpr uint32_t REG_BINARY_ = 3;
constexpr uint32_t REG_DWORD_ = 4;
constexpr uint32_t REG_MULTI_SZ_ = 7;

// Result codes, with their Windows numbers.
constexpr int32_t kRegOk = 0;
constexpr int32_t kRegNotFound = 2;       // key or value missing
constexpr int32_t kRegAccessDenied = 5;   // the file may not be written (or read)
constexpr int32_t kRegInvalidHandle = 6;  // not a root key
constexpr int32_t kRegBadParameter = 87;  // a name the file cannot hold (line breaks)
constexpr int32_t kRegMoreData = 234;
constexpr int32_t kRegNoMoreItems = 259;
constexpr int32_t kRegCorrupt = 1009;  // the file has lines we cannot read: never rewritten
constexpr int32_t kRegCantRead = 1012;
constexpr int32_t kRegCantWrite = 1013;

// The text of a result code for users, as FormatMessageA gives it into the 512 bytes the
// accessors were written against: with its line end ("\r\n"), and empty when the code has
// no text or the text does not fit. Windows (regstore_win32.cc): the system's message table,
// whichever store answered. Elsewhere (regstore_posix.cc): our text for the Windows code
// (WindowsErrorText). Never fails; safe from any thread.
std::string RegResultText(int32_t code);
constexpr size_t kRegMessageBuffer = 512;

// Thread rule: calls on one instance from one thread at a time (LastMessage); separate
// instances and separate processes on the same registry are safe. Key and value names are
// compared without regard to case and kept as first created; "" names the default value.
// Names and string data cross this interface as 8-bit text (ISO 8859-1), as the
// Windows "A" calls return them; string values come with their terminating zero.
class RegStore {
 public:
  virtual ~RegStore() = default;

  // The process's store, never null: on Windows the system registry unless TOVIN_REGISTRY
  // is set and not empty; elsewhere the file at DefaultPath() on the real file system.
  static RegStore* Default();
  // $TOVIN_REGISTRY when set and not empty, else "/etc/tovin/registry.reg".
  static std::string DefaultPath();

  // Where the keys live, for messages: the file's path, or "the Windows registry".
  const std::string& path() const { return path_; }
  // Why the last call that failed did so, in words (the line of a damaged file ...).
  const std::string& LastMessage() const { return message_; }
  // Whether the store can be read whole. A missing or empty file reads as an empty registry
  // and a damaged one as what its good lines hold, so a caller that found nothing asks here
  // why: false with the file's path and the cause (missing, a folder, unreadable with the
  // system's reason, empty, UTF-16 without its byte-order mark, not a registry file, the
  // first line that cannot be read). The system registry is always readable.
  virtual bool Readable(std::string& why) = 0;

  // 0 when root\subkey exists; 2 when not; 6 for a root that is not one.
  virtual int32_t OpenKey(uint32_t root, const std::string& subkey) = 0;
  // The value's type and its whole data; 2 when the key or value is missing.
  virtual int32_t QueryValue(uint32_t root, const std::string& subkey, const std::string& name,
                             uint32_t& type, std::string& data) = 0;
  // Creates root\subkey and any missing keys above it; 0 also when it existed.
  virtual int32_t CreateKey(uint32_t root, const std::string& subkey) = 0;
  // Sets a value of an existing key (2 when the key is missing).
  virtual int32_t SetValue(uint32_t root, const std::string& subkey, const std::string& name,
                           uint32_t type, const std::string& data) = 0;
  virtual int32_t DeleteValue(uint32_t root, const std::string& subkey,
                              const std::string& name) = 0;
  // Deletes a key without sub-keys (5 when it has some, as RegDeleteKey refuses them).
  virtual int32_t DeleteKey(uint32_t root, const std::string& subkey) = 0;
  // The index-th sub-key of root\subkey in name order; 259 past the last.
  virtual int32_t EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index,
                             std::string& name) = 0;
  virtual int32_t Flush(uint32_t root) = 0;

 protected:
  explicit RegStore(std::string path) : path_(std::move(path)) {}
  std::string path_;
  std::string message_;
};

// The regedit-format file. Owns nothing but its path; the FileSystem is the caller's.
class FileRegStore : public RegStore {
 public:
  FileRegStore(FileSystem& fs, std::string path);

  bool Readable(std::string& why) override;
  int32_t OpenKey(uint32_t root, const std::string& subkey) override;
  int32_t QueryValue(uint32_t root, const std::string& subkey, const std::string& name,
                     uint32_t& type, std::string& data) override;
  int32_t CreateKey(uint32_t root, const std::string& subkey) override;
  int32_t SetValue(uint32_t root, const std::string& subkey, const std::string& name, uint32_t type,
                   const std::string& data) override;
  int32_t DeleteValue(uint32_t root, const std::string& subkey, const std::string& name) override;
  int32_t DeleteKey(uint32_t root, const std::string& subkey) override;
  int32_t EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index,
                     std::string& name) override;
  // Every change is on disk when its call returns, so this only checks the root.
  int32_t Flush(uint32_t root) override;

  struct Tree;  // the parsed file (regstore.cc)

 private:
  int32_t Load(Tree& tree);
  template <typename Change>
  int32_t Modify(Change change);

  FileSystem& fs_;
};

#ifdef _WIN32
// The system registry through the Windows "A" calls (regstore_win32.cc); the codes are the
// calls' own. A 32-bit program sees HKEY_LOCAL_MACHINE\SOFTWARE through the 32-bit view.
class SystemRegStore : public RegStore {
 public:
  SystemRegStore();

  bool Readable(std::string& why) override;
  int32_t OpenKey(uint32_t root, const std::string& subkey) override;
  int32_t QueryValue(uint32_t root, const std::string& subkey, const std::string& name,
                     uint32_t& type, std::string& data) override;
  int32_t CreateKey(uint32_t root, const std::string& subkey) override;
  int32_t SetValue(uint32_t root, const std::string& subkey, const std::string& name, uint32_t type,
                   const std::string& data) override;
  int32_t DeleteValue(uint32_t root, const std::string& subkey, const std::string& name) override;
  int32_t DeleteKey(uint32_t root, const std::string& subkey) override;
  int32_t EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index,
                     std::string& name) override;
  int32_t Flush(uint32_t root) override;
};
#endif

}  // namespace tovin
