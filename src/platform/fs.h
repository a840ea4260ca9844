// The file system as the programs need it: listings by mask, attributes, rename and erase,
// free space, and files opened with a sharing mode that every program of ours honours.
// Names are found whatever their case, as on Windows. One abstract class; PosixFileSystem
// (fs_posix.cc) or WindowsFileSystem (fs_win32.cc) is the real one, MemFileSystem (memfs.h)
// the fake. Every operation that can fail for a reason answers with a Status (status.h), the
// one error value of the system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/status.h"

namespace tovin {

// The kind of an errno value (0 gives kNone).
ErrorKind ErrorKindOf(int error);
// The one place where an errno value becomes a failure: its kind, its Windows result code
// (WindowsErrorCode) and its text for users (OsErrorText). Every POSIX FileSystem fails
// with it.
Status PosixError(int error);
// The kind of a Windows result code (0 gives kNone).
ErrorKind WindowsErrorKind(uint32_t code);
// The one place where a Windows result code (GetLastError) becomes a failure: its kind, the
// code itself and its text for users, worded as for the errno value of the same code (our
// table), else the system's own text, else "Error <code>.".
Status WindowsError(uint32_t code);

// Names compare as Windows compares them: ASCII letters, and the accented letters of
// Latin-1 written in UTF-8, without regard to case; everything else byte for byte.
bool SameNameNoCase(const std::string& a, const std::string& b);
// Among the names of one folder, the one that name denotes: name itself when present, else
// the lowest in byte order of those equal to it without regard to case; empty when none.
std::string PickName(const std::vector<std::string>& names, const std::string& name);

struct DirEntry {
  std::string name;  // the name only, as stored
  bool is_dir = false;
  bool hidden = false;     // on POSIX: the name starts with "."
  bool system = false;     // on POSIX: neither a regular file nor a directory
  bool read_only = false;  // on POSIX: the owner write bit is off
  uint64_t size = 0;
};

struct FileAttributes {
  bool read_only = false;
  bool hidden = false;
};

struct ListOptions {
  bool include_dirs = false;    // directories (never "." and "..")
  bool include_hidden = false;  // hidden entries
  bool include_system = false;  // system entries
};

// How other openers are treated while a file is open. Enforced between processes with
// flock and between handles of one process alike; a conflicting open fails at once,
// it never waits for the other holder. On Windows these are CreateFile's share modes, which
// bind both ways: a file held exclusively refuses every other open (kAny too), and an
// exclusive open is refused while any handle is open; only kAny shares deleting, so a file
// held otherwise cannot be removed, renamed or replaced until it is closed.
enum class Share {
  kAny,        // takes no lock, ignores the locks of others
  kShared,     // others may open shared; an exclusive holder refuses us
  kExclusive,  // "no sharing": nobody else of ours may open it meanwhile
};

enum class OpenMode {
  kRead,            // existing file, read only
  kReadWrite,       // existing file
  kCreateNew,       // fails when the file exists
  kCreateTruncate,  // creates or empties
};

// An open file. Not thread-safe; one owner. Closing (destruction) releases its lock.
class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset; got < n only at the end of the file.
  virtual Status Read(uint64_t offset, size_t n, char* buf, size_t& got) = 0;
  // Writes all n bytes at offset, extending the file as needed.
  virtual Status Write(uint64_t offset, const char* data, size_t n) = 0;
  virtual Status Size(uint64_t& size) = 0;
  virtual Status Truncate(uint64_t size) = 0;
  // Returns once the data written so far is on disk.
  virtual Status Sync() = 0;
  // Starts writing [offset, offset + n) out to disk and returns at once, so that a later
  // Sync finds little left to do. A hint only: durability still takes Sync.
  virtual void StartWriteback(uint64_t offset, uint64_t n) { (void)offset, (void)n; }
  // Sets aside the disk blocks for the file to grow to size bytes without changing its
  // size, so that a long run of writes finds them allocated. A hint only: a write may still
  // find the disk full.
  virtual void Reserve(uint64_t size) { (void)size; }
  // Lets the system drop from its file cache what of [offset, offset + n) is already
  // written out, without waiting for the rest: for a writer that will not read it again, so
  // that a long run recycles a little memory instead of filling the cache. Durability
  // still takes Sync. A failure when the file's writing out failed and that failure would
  // not be reported by a later Sync (not so on POSIX, which never waits here).
  virtual Status DropWritten(uint64_t offset, uint64_t n) {
    (void)offset, (void)n;
    return Status();
  }
  // Syncs and closes; a failure of either is reported. The destructor closes quietly.
  virtual Status Close() = 0;
};

// The operations that can fail for a reason return a Status: on failure its kind, the
// Windows result code and the operating system's reason worded for users ("The process
// cannot access the file because it is being used by another process."), and out params
// left untouched. A caller that decides by the failure asks its kind, never its text. The
// questions (Exists and its kin, FileSize, the attributes) answer false without a reason:
// a caller that must tell "not there" from "not reachable" opens the file instead. Paths are native
// paths. No operation blocks on another program's lock.
//
// Names in any case: every operation that looks up an existing path first tries it as
// spelt (which costs nothing extra), and only when that fails finds each component in its
// folder without regard to case (PickName: the exact name wins, else the lowest in byte
// order). A file or folder that is created or renamed to takes the existing spelling of
// every folder on its path and the given spelling for its own name, unless an entry of that
// name in another case exists: then that entry is the one meant (a create-new or a rename
// fails as "exists", a truncating create or a Replace reuses it under its own spelling;
// renaming an entry to its own name in another case changes its spelling).
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The process-wide real file system. Never null, never deleted.
  static FileSystem* Default();

  // Entries of folder whose names match mask (DOS wildcards "*" and "?", case-insensitive;
  // "*.*" and "*" match every name). A missing or unreadable folder lists nothing. Sorted
  // by name so that results do not depend on the directory's order.
  virtual std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                                     const ListOptions& options) = 0;

  virtual bool Exists(const std::string& path) = 0;      // file or directory
  virtual bool FileExists(const std::string& path) = 0;  // not a directory
  virtual bool DirExists(const std::string& path) = 0;
  virtual bool FileSize(const std::string& path, uint64_t& size) = 0;

  virtual bool GetAttributes(const std::string& path, FileAttributes& attributes) = 0;
  // Read-only changes the owner write bit; hidden cannot be changed on POSIX (it is the
  // name), so clearing it succeeds without effect and setting it fails. On Windows both are
  // the system's attributes.
  virtual bool SetAttributes(const std::string& path, const FileAttributes& attributes) = 0;

  // Fails when to exists (like the Windows call the callers were written against).
  virtual Status Rename(const std::string& from, const std::string& to) = 0;
  // Renames over an existing target in one step (temporary-then-rename writers).
  virtual Status Replace(const std::string& from, const std::string& to) = 0;
  virtual Status Erase(const std::string& path) = 0;
  // One level; an existing directory is a failure (kExists).
  virtual Status MakeDir(const std::string& path) = 0;
  // Makes the directory entries of folder durable (after create, rename, erase). On Windows
  // a no-op that succeeds (see fs_win32.cc).
  virtual Status SyncDir(const std::string& folder) = 0;

  // Bytes available to an unprivileged user on the volume that holds path (on Windows a
  // drive, or a share as its server reports it).
  virtual Status FreeSpace(const std::string& path, uint64_t& bytes) = 0;

  virtual Status Open(const std::string& path, OpenMode mode, Share share,
                      std::unique_ptr<File>& file) = 0;

  // Whole-file helpers built on Open.
  Status ReadFile(const std::string& path, std::string& data);
  // Writes a temporary beside path, syncs it, renames it over path and syncs the folder;
  // the temporary is removed when anything fails, so path is never half-written.
  Status WriteFileAtomic(const std::string& path, const std::string& data);
};

// Resolves a path against the names that exist, as the operations above do, through the two
// questions a file system can answer about its folders. PosixFileSystem resolves through it;
// MemFileSystem walks its tree with the same PickName. A name to create resolves the same
// way (an entry of that name in another case is the one meant).
class NameLookup {
 public:
  virtual ~NameLookup() = default;
  virtual bool EntryExists(const std::string& path) = 0;  // as spelt, file or folder
  virtual void ListNames(const std::string& folder, std::vector<std::string>& names) = 0;
};
// The path with each component in its existing spelling; components that exist in no case
// (and everything after them) stay as given, so the operation that follows fails as it must.
std::string ResolveNameCase(const std::string& path, NameLookup& lookup);

// The user-facing text for an errno value ("Access is denied." for EACCES ...).
std::string OsErrorText(int error);
// The Windows result code nearest to an errno value (ENOENT 2, EACCES 5, ENOSPC 112 ...);
// 0 for 0, 31 (a device error) for values without a closer code.
uint32_t WindowsErrorCode(int error);
// The system's text for a Windows result code, without a line end; empty when unknown.
std::string WindowsErrorText(uint32_t code);
// The operating system's own text for a Windows result code, without a line end: Windows'
// message table; empty on other systems and for codes it does not know.
std::string SystemErrorText(uint32_t code);

// DOS wildcard match used by every List implementation.
bool MatchMask(const std::string& name, const std::string& mask);

}  // namespace tovin
