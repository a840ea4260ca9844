// An in-memory FileSystem for tests: folders and files kept in memory, "/" separators,
// case-sensitive names like POSIX, sharing modes enforced between its own File objects, and
// faults on demand (the Nth call of an operation fails, a full disk, lost unsynced data).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/fs.h"

namespace tovin {

// Operations whose failure a test can arrange with FailNth.
enum class FsOp {
  kRename,
  kReplace,
  kErase,
  kWrite,
  kOpen,
  kSync,  // File::Sync and the sync of File::Close
  kMakeDir,
  kSyncDir,
  kTruncate,
};

// Thread rule: every method may be called from any thread; one mutex guards the state.
// File objects must not outlive their MemFileSystem.
class MemFileSystem : public FileSystem {
 public:
  MemFileSystem();
  ~MemFileSystem() override;

  // --- FileSystem ---
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override;
  bool Exists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  bool DirExists(const std::string& path) override;
  bool FileSize(const std::string& path, uint64_t& size) override;
  bool GetAttributes(const std::string& path, FileAttributes& attributes) override;
  bool SetAttributes(const std::string& path, const FileAttributes& attributes) override;
  bool Rename(const std::string& from, const std::string& to, std::string& message) override;
  bool Replace(const std::string& from, const std::string& to, std::string& message) override;
  bool Erase(const std::string& path, std::string& message) override;
  bool MakeDir(const std::string& path, int& os_error, std::string& message) override;
  bool SyncDir(const std::string& folder, std::string& message) override;
  bool FreeSpace(const std::string& path, uint64_t& bytes, std::string& message) override;
  bool Open(const std::string& path, OpenMode mode, Share share, std::unique_ptr<File>& file,
            std::string& message) override;

  // --- test controls ---
  // The nth call from now (1 = the next one) of op fails with an I/O error text; the calls
  // before it and after it succeed. Calling again for the same op replaces the arrangement.
  void FailNth(FsOp op, int n);
  // Total bytes all files may hold; writes that would go beyond fail with
  // "There is not enough space on the disk." Default: unlimited.
  void SetCapacity(uint64_t bytes);
  // What FreeSpace reports. Default: the capacity left, or 1 TiB when unlimited.
  void SetFreeSpace(uint64_t bytes);
  // As after a power cut: every file's content goes back to what it was at its last sync
  // (files never synced become empty), and names created, renamed or erased since the last
  // SyncDir of their folder go back to what they were. Open files stay open.
  void DropUnsyncedData();

  // Creates the file (and its missing parent folders) with content, as synced data.
  void AddFile(const std::string& path, const std::string& content);
  // Creates the folder and its missing parents, as synced entries.
  void AddDir(const std::string& path);
  // The current content of a file; empty when there is none.
  std::string Contents(const std::string& path);
  // Marks a name hidden or read-only directly (hidden is not settable through the interface).
  void SetHidden(const std::string& path, bool hidden);
  void SetReadOnly(const std::string& path, bool read_only);
  // Number of File objects open on path (tests of "closed when done").
  int OpenCount(const std::string& path);

  struct Impl;  // shared with the File objects

 private:
  bool OpenLocked(const std::string& path, OpenMode mode, Share share,
                  std::unique_ptr<File>& file, std::string& message);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tovin
