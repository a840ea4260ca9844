// The registry store: root keys, keys and typed values of a Windows-style registry, kept in
// one text file in the regedit export format (see docs/registry-file.md). Every call reads
// the file afresh; a change takes a lock beside the file, re-reads, applies and rewrites the
// whole file atomically. The store owns nothing but its path; the FileSystem is the caller's.
#pragma once

#include <cstdint>
#include <string>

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

// Thread rule: calls on one instance from one thread at a time (LastMessage); separate
// instances and separate processes on the same file are safe. Key and value names are
// compared without regard to case and kept as first created; "" names the default value.
// Names and string data cross this interface as 8-bit text (ISO 8859-1), as the
// Windows "A" calls return them; string values come with their terminating zero.
class RegStore {
 public:
  RegStore(FileSystem& fs, std::string path);

  // The process's store at DefaultPath() on the real file system. Never null.
  static RegStore* Default();
  // $TOVIN_REGISTRY when set and not empty, else "/etc/tovin/registry.reg".
  static std::string DefaultPath();

  const std::string& path() const { return path_; }
  // Why the last call that failed did so, in words (the line of a damaged file ...).
  const std::string& LastMessage() const { return message_; }
  // Whether the file holds a registry that can be read whole. A missing or empty file reads
  // as an empty registry and a damaged one as what its good lines hold, so a caller that
  // found nothing asks here why: false with the file's path and the cause (missing, a
  // folder, unreadable with the system's reason, empty, UTF-16 without its byte-order mark,
  // not a registry file, the first line that cannot be read).
  bool Readable(std::string& why);

  // 0 when root\subkey exists; 2 when not; 6 for a root that is not one.
  int32_t OpenKey(uint32_t root, const std::string& subkey);
  // The value's type and its whole data; 2 when the key or value is missing.
  int32_t QueryValue(uint32_t root, const std::string& subkey, const std::string& name,
                     uint32_t& type, std::string& data);
  // Creates root\subkey and any missing keys above it; 0 also when it existed.
  int32_t CreateKey(uint32_t root, const std::string& subkey);
  // Sets a value of an existing key (2 when the key is missing).
  int32_t SetValue(uint32_t root, const std::string& subkey, const std::string& name, uint32_t type,
                   const std::string& data);
  int32_t DeleteValue(uint32_t root, const std::string& subkey, const std::string& name);
  // Deletes a key without sub-keys (5 when it has some, as RegDeleteKey refuses them).
  int32_t DeleteKey(uint32_t root, const std::string& subkey);
  // The index-th sub-key of root\subkey in name order; 259 past the last.
  int32_t EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index, std::string& name);
  // Every change is on disk when its call returns, so this only checks the root.
  int32_t Flush(uint32_t root);

  struct Tree;  // the parsed file (regstore.cc)

 private:
  int32_t Load(Tree& tree);
  template <typename Change>
  int32_t Modify(Change change);

  FileSystem& fs_;
  std::string path_;
  std::string message_;
};

}  // namespace tovin
