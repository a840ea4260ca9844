// The real file system on Windows, through the ANSI ("A") functions, so names are in the
// process's ANSI code page (1252 on Western systems; under Wine, the one of the locale it
// runs in). Drive-letter paths, "\\server\share" paths and relative paths alike; "/" and
// "\" both separate. Names are found in any case by the system itself.
//
// Sharing modes are CreateFile's share modes, so they hold against every program, ours or
// not: kExclusive shares nothing, kShared shares reading and writing, kAny shares
// everything, deleting and renaming included. Unlike flock, a share mode binds both ways:
// a file held exclusively refuses every other open, kAny included, and an exclusive open
// is refused while any handle is open. A conflict fails at once with the sharing
// violation (32).
//
// A file that is open without the delete share cannot be removed, renamed or replaced
// (sharing violation): the callers close their handles first. One held with kAny can; the
// name is then gone at once or, on older systems, once the handle closes.
//
// Reads and writes move the file pointer and then read or write, rather than pass the
// offset in an OVERLAPPED: under Wine an OVERLAPPED costs a round trip to its server per
// call (a completion to post), some microseconds and on a busy host a good deal more. A
// lock per file keeps the two steps together.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/fs.h"
#include "platform/late_close.h"
#include "platform/threads.h"

namespace tovin {

namespace {

Status LastError() { return WindowsError(static_cast<uint32_t>(::GetLastError())); }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (IsSeparator(folder.back()) || folder.back() == ':') return folder + name;
  return folder + "\\" + name;
}

// The folder that holds path ("." when there is none).
std::string FolderOf(const std::string& path) {
  const size_t end = path.find_last_not_of("/\\");
  if (end == std::string::npos) return path;
  const size_t sep = path.find_last_of("/\\:", end);
  if (sep == std::string::npos) return ".";
  if (path[sep] == ':') return path.substr(0, sep + 1) + "\\";
  return path.substr(0, sep + 1);
}

uint64_t Combine(DWORD high, DWORD low) { return (uint64_t(high) << 32) | low; }

bool Attributes(const std::string& path, DWORD& attributes) {
  attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES;
}

// Where the last component of path starts.
size_t NameStart(const std::string& path) {
  const size_t sep = path.find_last_of("/\\:");
  return sep == std::string::npos ? 0 : sep + 1;
}

// The name of the existing entry path denotes, in its stored spelling; empty when none.
std::string StoredName(const std::string& path) {
  WIN32_FIND_DATAA found;
  HANDLE find = ::FindFirstFileA(path.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return std::string();
  ::FindClose(find);
  return found.cFileName;
}

// A file with the read-only attribute refuses writers and removal, as Windows refuses them
// to administrators too; said here because a process that runs as root under Wine would
// otherwise get past it.
bool ReadOnlyFile(const std::string& path) {
  DWORD a;
  return Attributes(path, a) && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// From this size on a removed file is let go of on the closing thread (late_close.h).
constexpr uint64_t kCloseLaterFrom = 4 << 20;

bool DiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

// The serial number of the volume that holds the open file; 0 when the system does not say.
uint64_t VolumeOf(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return ::GetFileInformationByHandle(h, &info) ? info.dwVolumeSerialNumber : 0;
}

class WindowsFile : public File {
 public:
  WindowsFile(HANDLE handle, bool writable) : handle_(handle), writable_(writable) {
    ::InitializeCriticalSection(&mu_);
  }
  ~WindowsFile() override {
    flush_.reset();  // waits for a flush under way
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    ::DeleteCriticalSection(&mu_);
  }

  Status Read(uint64_t offset, size_t n, char* buf, size_t& got) override {
    Locked lock(mu_);
    if (!Seek(offset)) return LastError();
    size_t done = 0;
    while (done < n) {
      const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD read = 0;
      if (!::ReadFile(handle_, buf + done, ask, &read, nullptr)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return LastError();
      }
      if (read == 0) break;  // the end of the file
      done += read;
    }
    got = done;
    return Status();
  }

  Status Write(uint64_t offset, const char* data, size_t n) override {
    Locked lock(mu_);
    size_t done = 0;
    bool waited = false;
    while (done < n) {
      if (!Seek(offset + done)) return LastError();
      const DWORD ask = static_cast<DWORD>(std::min<size_t>(n - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle_, data + done, ask, &written, nullptr)) {
        const DWORD error = ::GetLastError();
        // Space held by removed files still being closed comes back once they are.
        if (DiskFull(error) && !waited && WaitLateCloses()) {
          waited = true;
          continue;
        }
        return WindowsError(error);
      }
      if (written == 0) return WindowsError(ERROR_WRITE_FAULT);
      done += written;
    }
    return Status();
  }

  Status Size(uint64_t& size) override {
    LARGE_INTEGER li;
    if (!::GetFileSizeEx(handle_, &li)) return LastError();
    size = static_cast<uint64_t>(li.QuadPart);
    return Status();
  }

  Status Truncate(uint64_t size) override {
    Locked lock(mu_);
    if (!Seek(size) || !::SetEndOfFile(handle_)) return LastError();
    return Status();
  }

  // FlushFileBuffers needs a handle that may write; through a read-only one nothing was
  // written, so there is nothing of its own to flush. A flush started ahead (StartWriteback)
  // that failed fails this one: its failure may not be reported twice.
  Status Sync() override {
    Status ahead = FinishFlushAhead();
    if (writable_ && !::FlushFileBuffers(handle_)) return LastError();
    return ahead;
  }

  // Windows' own cache writes behind by itself. Under Wine, Linux's cache keeps a table of
  // some hundred megabytes unwritten until the commit's sync, which then writes it all while
  // the pass waits: every 32 MB written, the file is flushed on a worker instead, while the
  // writes go on (one flush at a time; one still under way lets the next wait).
  void StartWriteback(uint64_t offset, uint64_t n) override {
    (void)offset;
    if (!writable_) return;
    ahead_ += n;
    if (ahead_ < kFlushAheadStep || (flush_ && !flush_->WaitFor(0))) return;
    ahead_ = 0;
    if (flush_) flush_->Wait();
    try {
      flush_ = RunOnWorker([this] {
        if (!::FlushFileBuffers(handle_) && flush_error_ == 0) flush_error_ = ::GetLastError();
      });
    } catch (const std::system_error&) {
      // No worker to be had: the commit's sync writes it all, as without the hint.
    }
  }

  // The clusters set aside up front, as fallocate does on Linux, so that a long run of
  // writes finds them allocated. Never below the file's size (that would cut it); a system
  // that cannot (Wine) is left to allocate as the writes come.
  void Reserve(uint64_t size) override {
    uint64_t now = 0;
    if (!writable_ || !Size(now).ok() || size <= now) return;
    FILE_ALLOCATION_INFO info;
    info.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    (void)::SetFileInformationByHandle(handle_, FileAllocationInfo, &info, sizeof info);
  }

  Status Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return Status();
    Status s = Sync();
    const bool closed = ::CloseHandle(handle_) != 0;
    const Status close_error = closed ? Status() : LastError();
    handle_ = INVALID_HANDLE_VALUE;
    return s.ok() ? close_error : s;
  }

 private:
  struct Locked {
    explicit Locked(CRITICAL_SECTION& mu) : mu_(mu) { ::EnterCriticalSection(&mu_); }
    ~Locked() { ::LeaveCriticalSection(&mu_); }
    CRITICAL_SECTION& mu_;
  };

  // Waits for a flush started ahead; its failure, once.
  Status FinishFlushAhead() {
    if (!flush_) return Status();
    flush_->Wait();
    flush_.reset();
    const DWORD error = flush_error_;
    flush_error_ = 0;
    return error ? WindowsError(error) : Status();
  }

  bool Seek(uint64_t offset) {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN) != 0;
  }

  static constexpr uint64_t kFlushAheadStep = 32u << 20;

  HANDLE handle_;
  bool writable_;
  CRITICAL_SECTION mu_;  // the file pointer between a Seek and the read or write it is for
  // A flush started ahead, the bytes written since the last, and the failure of one that
  // failed (read once the task is done).
  std::unique_ptr<WorkerTask> flush_;
  uint64_t ahead_ = 0;
  DWORD flush_error_ = 0;
};

// The root of the volume that holds folder ("C:\\", "\\\\server\\share\\"), as
// GetVolumeInformation wants it; the current volume when folder is relative.
std::string VolumeRoot(const std::string& folder) {
  char full[MAX_PATH * 2], root[MAX_PATH * 2];
  const DWORD n = ::GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full || !::GetVolumePathNameA(full, root, sizeof root))
    return std::string();
  return root;
}

// A large file removed as on Linux: its name at once, its clusters and cached pages by the
// closing thread. Opened for deletion on close, renamed through that handle to a hidden
// name of its own in the same folder (so that the name is free again at once), and the
// handle handed over; should the program end first, the system closes the handle and the
// file goes all the same. Under Wine the close then frees the file in this process rather
// than in Wine's server, which would hold up every other call meanwhile. False, with
// nothing changed, when the file is small or any step fails: the caller removes it
// plainly (and reports why that fails).
bool EraseLater(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      Combine(data.nFileSizeHigh, data.nFileSizeLow) < kCloseLaterFrom)
    return false;
  HANDLE h = ::CreateFileA(path.c_str(), DELETE | GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A read makes Wine hand this process the file's own descriptor, whose close then does
  // the freeing here.
  char byte;
  DWORD got = 0;
  (void)::ReadFile(h, &byte, 1, &got, nullptr);
  static std::atomic<unsigned> serial{0};
  const std::string folder = path.substr(0, NameStart(path));
  const std::string hidden = Join(folder.empty() ? std::string(".") : folder,
                                  "~erasing." + std::to_string(::GetCurrentProcessId()) + "." +
                                      std::to_string(++serial) + ".tmp");
  wchar_t wide[MAX_PATH * 2];
  const int chars = ::MultiByteToWideChar(CP_ACP, 0, hidden.c_str(), -1, wide, MAX_PATH * 2);
  std::vector<char> info(sizeof(FILE_RENAME_INFO) + sizeof wide);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = chars > 0 ? static_cast<DWORD>((chars - 1) * sizeof(wchar_t)) : 0;
  if (chars > 0) std::memcpy(rename->FileName, wide, chars * sizeof(wchar_t));
  if (chars <= 0 ||
      !::SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(info.size()))) {
    // Still under its own name: removed by this close after all, here and now.
    ::CloseHandle(h);
    DWORD a;
    return !Attributes(path, a);
  }
  (void)::SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
  CloseLater(reinterpret_cast<LateHandle>(h), VolumeOf(h),
             Combine(data.nFileSizeHigh, data.nFileSizeLow));
  return true;
}

class WindowsFileSystem : public FileSystem {
 public:
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override {
    std::vector<DirEntry> out;
    // Our own match rather than the system's, whose masks also match the short (8.3)
    // names: "*.adt" would take "Family.adtx" by its short name FAMILY~1.ADT.
    const std::string pattern = Join(folder.empty() ? std::string(".") : folder, "*");
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
      const std::string name = found.cFileName;
      if (name == "." || name == "..") continue;
      if (!MatchMask(name, mask)) continue;
      const DWORD a = found.dwFileAttributes;
      DirEntry e;
      e.name = name;
      e.is_dir = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
      e.hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
      e.system = (a & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE)) != 0;
      e.read_only = (a & FILE_ATTRIBUTE_READONLY) != 0;
      e.size = e.is_dir ? 0 : Combine(found.nFileSizeHigh, found.nFileSizeLow);
      if (e.is_dir && !options.include_dirs) continue;
      if (e.hidden && !options.include_hidden) continue;
      if (e.system && !options.include_system) continue;
      out.push_back(std::move(e));
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
  }

  bool Exists(const std::string& path) override {
    DWORD a;
    return Attributes(path, a);
  }
  bool FileExists(const std::string& path) override {
    DWORD a;
    return Attributes(path, a) && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool DirExists(const std::string& path) override {
    DWORD a;
    return Attributes(path, a) && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  bool FileSize(const std::string& path, uint64_t& size) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
    return true;
  }

  bool GetAttributes(const std::string& path, FileAttributes& attributes) override {
    DWORD a;
    if (!Attributes(path, a)) return false;
    attributes.read_only = (a & FILE_ATTRIBUTE_READONLY) != 0;
    attributes.hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
    return true;
  }

  // Both attributes are the system's own here: hidden can be set as well as cleared.
  bool SetAttributes(const std::string& path, const FileAttributes& attributes) override {
    DWORD a;
    if (!Attributes(path, a)) return false;
    DWORD want = a & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NORMAL);
    if (attributes.read_only) want |= FILE_ATTRIBUTE_READONLY;
    if (attributes.hidden) want |= FILE_ATTRIBUTE_HIDDEN;
    if (want == 0) want = FILE_ATTRIBUTE_NORMAL;
    if (want == a) return true;
    return ::SetFileAttributesA(path.c_str(), want) != 0;
  }

  // A move onto its own name in another case changes the spelling (in two steps where the
  // system keeps the old one); onto its own name as spelt it is refused like any other
  // existing target.
  Status Rename(const std::string& from, const std::string& to) override {
    if (from == to && Exists(from)) return WindowsError(ERROR_ALREADY_EXISTS);
    if (!::MoveFileExA(from.c_str(), to.c_str(), 0)) return LastError();
    const std::string wanted = to.substr(NameStart(to));
    // Only a move onto its own name can keep an old spelling: any other made the name as
    // given (looking costs a listing of the folder, under Wine a few server round trips).
    if (!SameNameNoCase(from.substr(NameStart(from)), wanted)) return Status();
    const std::string stored = StoredName(to);
    if (stored.empty() || stored == wanted) return Status();
    const std::string step = to + ".case-" + std::to_string(::GetCurrentProcessId());
    if (!::MoveFileExA(to.c_str(), step.c_str(), 0)) return LastError();
    if (!::MoveFileExA(step.c_str(), to.c_str(), 0)) {
      const Status s = LastError();
      (void)::MoveFileExA(step.c_str(), (to.substr(0, NameStart(to)) + stored).c_str(), 0);
      return s;
    }
    return Status();
  }

  // Write-through: the call returns once the move is on disk, so the folder needs no sync.
  // A replaced file's name keeps its stored spelling.
  Status Replace(const std::string& from, const std::string& to) override {
    std::string target = to;
    const std::string stored = StoredName(to);
    if (!stored.empty()) target = to.substr(0, NameStart(to)) + stored;
    if (ReadOnlyFile(target)) return WindowsError(ERROR_ACCESS_DENIED);
    if (::MoveFileExA(from.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return Status();
    return LastError();
  }

  Status Erase(const std::string& path) override {
    if (ReadOnlyFile(path)) return WindowsError(ERROR_ACCESS_DENIED);
    if (EraseLater(path)) return Status();
    if (::DeleteFileA(path.c_str())) return Status();
    return LastError();
  }

  Status MakeDir(const std::string& path) override {
    if (::CreateDirectoryA(path.c_str(), nullptr)) return Status();
    return LastError();
  }

  // Nothing to do: a folder cannot be flushed on Windows, and needs not be. NTFS logs its
  // changes to folders, and the moves that must be durable (Replace) are made with
  // write-through; a created file's entry is on disk with its first flushed data.
  Status SyncDir(const std::string& folder) override {
    (void)folder;
    return Status();
  }

  // The free space of the volume that holds path: a drive, or a share as its server
  // reports it (GetDiskFreeSpaceEx measures both; the callers that must not count on a
  // share's figure leave shares out). A missing path fails as missing.
  Status FreeSpace(const std::string& path, uint64_t& bytes) override {
    DWORD a;
    const std::string where = path.empty() ? std::string(".") : path;
    if (!Attributes(where, a)) return LastError();
    std::string folder = (a & FILE_ATTRIBUTE_DIRECTORY) ? where : FolderOf(where);
    if (!IsSeparator(folder.back())) folder += '\\';
    ULARGE_INTEGER available;
    if (!::GetDiskFreeSpaceExA(folder.c_str(), &available, nullptr, nullptr)) return LastError();
    bytes = available.QuadPart;
    // What removed files still hold is as good as free (a write that needs it waits for
    // it). Read after the figure, so a close in between is counted at most once.
    DWORD serial = 0;
    if (::GetVolumeInformationA(VolumeRoot(folder).c_str(), nullptr, 0, &serial, nullptr, nullptr,
                                nullptr, 0))
      bytes += LateCloseBytes(serial);
    return Status();
  }

  Status Open(const std::string& path, OpenMode mode, Share share,
              std::unique_ptr<File>& file) override {
    const bool writable = mode != OpenMode::kRead;
    const DWORD access = writable ? (GENERIC_READ | GENERIC_WRITE) : GENERIC_READ;
    DWORD sharing = 0;
    switch (share) {
      case Share::kAny:
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        break;
      case Share::kShared:
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
      case Share::kExclusive:
        sharing = 0;
        break;
    }
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
      case OpenMode::kRead:
      case OpenMode::kReadWrite:
        disposition = OPEN_EXISTING;
        break;
      case OpenMode::kCreateNew:
        disposition = CREATE_NEW;
        break;
      // Not CREATE_ALWAYS, which refuses a hidden file and drops the attributes; emptied
      // below, once the open (and so the sharing check) has succeeded.
      case OpenMode::kCreateTruncate:
        disposition = OPEN_ALWAYS;
        break;
    }
    if (writable && ReadOnlyFile(path)) return WindowsError(ERROR_ACCESS_DENIED);
    HANDLE h = ::CreateFileA(path.c_str(), access, sharing, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    std::unique_ptr<WindowsFile> opened(new WindowsFile(h, writable));
    if (mode == OpenMode::kCreateTruncate) {
      Status s = opened->Truncate(0);
      if (!s.ok()) return s;
    }
    file = std::move(opened);
    return Status();
  }
};

}  // namespace

std::string SystemErrorText(uint32_t code) {
  char* text = nullptr;
  const DWORD n = ::FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out = n && text ? std::string(text, n) : std::string();
  if (text) ::LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
    out.pop_back();
  return out;
}

FileSystem* FileSystem::Default() {
  static WindowsFileSystem* fs = new WindowsFileSystem;
  return fs;
}

}  // namespace tovin
