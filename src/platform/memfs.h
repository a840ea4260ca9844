// An in-memory FileSystem for tests: folders and files kept in memory, "/" separators, names
// found in any case as PosixFileSystem finds them, sharing modes enforced between its own
// File objects, and faults on demand (the Nth call of an operation fails, a full disk, lost
// unsynced data, a machine that crashes at the Nth mutating operation).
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

// What survives a crash (the durability model, as POSIX promises it and no more):
// - A file's content (its bytes and its length) is durable as of the last File::Sync or
//   File::Close (which syncs) of any handle on it; a file never synced comes back empty.
// - A folder's entries (which names it holds and which file or folder each name is) are
//   durable as of the last SyncDir of that folder. So a created, renamed or erased name,
//   and a made folder, come back as they were unless their folder was synced since; a
//   rename across folders needs both folders synced. A file or folder that no durable entry
//   reaches is gone, whatever its own state.
// - Attributes (read-only, hidden) count as durable at once.
// The folders "/" and "." (where relative paths start) always exist.
//
// Mutating operations, counted for the crash mode in the order they are called: an open
// that may write (every mode but kRead), File::Write, File::Truncate, File::Sync, Close of
// a handle that may write, Rename, Replace, Erase, MakeDir, SyncDir, SetAttributes.
//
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
  Status Rename(const std::string& from, const std::string& to) override;
  Status Replace(const std::string& from, const std::string& to) override;
  Status Erase(const std::string& path) override;
  Status MakeDir(const std::string& path) override;
  Status SyncDir(const std::string& folder) override;
  Status FreeSpace(const std::string& path, uint64_t& bytes) override;
  Status Open(const std::string& path, OpenMode mode, Share share,
              std::unique_ptr<File>& file) override;

  // --- faults ---
  // The nth call from now (1 = the next one) of op fails with an I/O error text; the calls
  // before it and after it succeed. Calling again for the same op replaces the arrangement.
  void FailNth(FsOp op, int n);
  // Total bytes all files may hold; writes that would go beyond fail with
  // "There is not enough space on the disk." Default: unlimited.
  void SetCapacity(uint64_t bytes);
  // What FreeSpace reports. Default: the capacity left, or 1 TiB when unlimited.
  void SetFreeSpace(uint64_t bytes);
  // As after a power cut that the program survived: everything goes back to what is
  // durable (see the model above). Open files stay open on what they had open, their locks
  // held; the mutating-operation count and the crash arrangement are kept.
  void DropUnsyncedData();

  // --- crash mode (as LevelDB's fault-injection test) ---
  // The nth mutating operation from now (1 = the next) crashes the machine: that operation
  // is not carried out and fails, and from then on every call fails with the device error
  // ("A device attached to the system is not functioning.", ErrorKind::kIo): Exists and
  // its kin answer false, List answers nothing, open File objects fail. The program under
  // test thus winds down without changing anything. 0 cancels the arrangement.
  void CrashAtOp(uint64_t n);
  // Crashes now, as CrashAtOp would at the next mutating operation.
  void Crash();
  bool Crashed();
  // Mutating operations counted since construction or the last Restart (whether they
  // succeeded or not; the one that crashed counts). A run without crash tells a sweep how
  // many crash points it has: 1 to that count, plus one past the end.
  uint64_t MutatingOps();
  // Power comes back: the file system is what was durable at the crash (or now, when there
  // was none), every File object opened before is dead (its calls fail, its locks are gone,
  // as the process that held them is), the count starts again at 0, the crash arrangement
  // and FailNth arrangements are cleared. The same object then serves the next run.
  void Restart();

  // A new file system holding exactly what is durable here now (the state a Restart would
  // give), sharing nothing with this one: an installation built once, copied for each
  // crash point of a sweep. Capacity and free space settings come along; faults, the count
  // and open files do not.
  std::unique_ptr<MemFileSystem> DurableClone();

  // --- direct access for tests: paths exactly as spelt, no faults, nothing counted ---
  // Creates the file (and its missing parent folders) with content, as durable data.
  void AddFile(const std::string& path, const std::string& content);
  // Creates the folder and its missing parents, as durable entries.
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
  Status OpenLocked(const std::string& path, OpenMode mode, Share share,
                    std::unique_ptr<File>& file);
  std::shared_ptr<Impl> impl_;
};

}  // namespace tovin
