// The real file system on POSIX. Windows attributes are mapped as the callers need them:
// read-only = the owner write bit is off (and honoured even for root, as Windows honours
// the attribute for administrators), hidden = the name starts with ".", system = neither a
// regular file nor a directory. Sharing modes are flock locks on the open descriptor.
//
// The dirt on flock: the lock belongs to the open file description, so two opens in one
// process conflict just as two processes do (which is what we want), locks die with the
// descriptor or the process, and programs that are not ours may ignore them.
//
// Names in any case: each call is made with the path as spelt; only when that fails with
// ENOENT or ENOTDIR is the path resolved (fs.cc, ResolveNameCase) and the call made again.
// Calls that create a name look for it in another case first (a readdir of the folder).
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/fs.h"
#include "platform/late_close.h"

namespace tovin {

namespace {

bool NotFound(int error) { return error == ENOENT || error == ENOTDIR; }

class PosixLookup : public NameLookup {
 public:
  bool EntryExists(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
  }
  void ListNames(const std::string& folder, std::vector<std::string>& names) override {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (struct dirent* d = ::readdir(dir)) {
      if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
        names.push_back(d->d_name);
    }
    ::closedir(dir);
  }
};

// The path in its existing spelling (as given when nothing else matches).
std::string Resolve(const std::string& path) {
  PosixLookup lookup;
  return ResolveNameCase(path, lookup);
}

// For a name about to be created: the path as spelt when it exists, else resolved, so that
// an entry of that name in another case is found instead of getting a twin.
std::string ForCreate(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return path;
  return Resolve(path);
}

// stat with the fallback to a resolved path; false with errno set.
bool StatAny(const std::string& path, struct stat& st, bool follow = true) {
  auto call = [&](const std::string& p) {
    return (follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
  };
  if (call(path)) return true;
  if (!NotFound(errno)) return false;
  const int error = errno;
  std::string resolved = Resolve(path);
  if (resolved != path && call(resolved)) return true;
  errno = resolved != path ? errno : error;
  return false;
}

// The path of an existing entry: as spelt when it is there, else resolved.
std::string Existing(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 || !NotFound(errno)) return path;
  return Resolve(path);
}

std::string BaseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  size_t slash = path.find_last_of('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

// From this size on a removed file is let go of on the closing thread (late_close.h).
constexpr off_t kCloseLaterFrom = 4 << 20;

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  Status Read(uint64_t offset, size_t n, char* buf, size_t& got) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return PosixError(errno);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    got = done;
    return Status();
  }

  Status Write(uint64_t offset, const char* data, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        // Space held by removed files still being closed comes back once they are.
        if (errno == ENOSPC && WaitLateCloses()) continue;
        return PosixError(errno);
      }
      done += static_cast<size_t>(r);
    }
    return Status();
  }

  Status Size(uint64_t& size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return PosixError(errno);
    size = static_cast<uint64_t>(st.st_size);
    return Status();
  }

  Status Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return PosixError(errno);
    return Status();
  }

  Status Sync() override {
    if (::fsync(fd_) != 0) return PosixError(errno);
    return Status();
  }

  void StartWriteback(uint64_t offset, uint64_t n) override {
#ifdef __linux__
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n),
                      SYNC_FILE_RANGE_WRITE);
#else
    (void)offset, (void)n;
#endif
  }

  void Reserve(uint64_t size) override {
#ifdef __linux__
    // Blocks allocated up front spare the file system a reservation per page written.
    ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
#else
    (void)size;
#endif
  }

  Status DropWritten(uint64_t offset, uint64_t n) override {
#ifdef __linux__
    // Without waiting: pages still being written out stay (and a write error stays for
    // the next Sync to report).
    ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(n), POSIX_FADV_DONTNEED);
#else
    (void)offset, (void)n;
#endif
    return Status();
  }

  Status Close() override {
    if (fd_ < 0) return Status();
    int sync_error = ::fsync(fd_) == 0 ? 0 : errno;
    // A read-only descriptor may refuse fsync on some file systems; nothing was written.
    if (sync_error == EBADF || sync_error == EINVAL) sync_error = 0;
    int close_error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (sync_error) return PosixError(sync_error);
    if (close_error) return PosixError(close_error);
    return Status();
  }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override {
    std::vector<DirEntry> out;
    std::string where = folder.empty() ? std::string(".") : folder;
    DIR* dir = ::opendir(where.c_str());
    if (!dir && NotFound(errno)) {
      where = Resolve(where);
      dir = ::opendir(where.c_str());
    }
    if (!dir) return out;
    std::string prefix = folder.empty() ? std::string() : where;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    while (struct dirent* d = ::readdir(dir)) {
      std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      if (!MatchMask(name, mask)) continue;
      DirEntry e;
      e.name = name;
      e.hidden = name[0] == '.';
      struct stat st;
      if (::stat((prefix + name).c_str(), &st) == 0) {
        e.is_dir = S_ISDIR(st.st_mode);
        e.system = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
        e.read_only = IsReadOnly(st);
        e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
      } else {
        e.system = true;  // a dangling link or an entry we may not look at
      }
      if (e.is_dir && !options.include_dirs) continue;
      if (e.hidden && !options.include_hidden) continue;
      if (e.system && !options.include_system) continue;
      out.push_back(std::move(e));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    return StatAny(path, st);
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return StatAny(path, st) && !S_ISDIR(st.st_mode);
  }
  bool DirExists(const std::string& path) override {
    struct stat st;
    return StatAny(path, st) && S_ISDIR(st.st_mode);
  }
  bool FileSize(const std::string& path, uint64_t& size) override {
    struct stat st;
    if (!StatAny(path, st) || S_ISDIR(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
  }

  bool GetAttributes(const std::string& path, FileAttributes& attributes) override {
    struct stat st;
    if (!StatAny(path, st)) return false;
    attributes.read_only = IsReadOnly(st);
    attributes.hidden = BaseName(path)[0] == '.';
    return true;
  }

  bool SetAttributes(const std::string& path, const FileAttributes& attributes) override {
    const std::string p = Existing(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    if (attributes.hidden && BaseName(p)[0] != '.') return false;
    mode_t mode = st.st_mode & 07777;
    mode_t want = attributes.read_only ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (want != mode && ::chmod(p.c_str(), want) != 0) return false;
    return true;
  }

  Status Rename(const std::string& from, const std::string& to) override {
    const std::string f = Existing(from);
    std::string t = ForCreate(to);
    // Only the case of the name changes: the entry is renamed to the given spelling.
    if (t == f && to != f) t = to;
    if (::renameat2(AT_FDCWD, f.c_str(), AT_FDCWD, t.c_str(), RENAME_NOREPLACE) == 0)
      return Status();
    int error = errno;
    if (error != EINVAL && error != ENOSYS) return PosixError(error);
    // A file system without RENAME_NOREPLACE: check, then rename (a small window remains).
    struct stat st;
    if (::lstat(t.c_str(), &st) == 0) return PosixError(EEXIST);
    if (::rename(f.c_str(), t.c_str()) != 0) return PosixError(errno);
    return Status();
  }

  Status Replace(const std::string& from, const std::string& to) override {
    const std::string f = Existing(from);
    const std::string t = ForCreate(to);
    struct stat st;
    if (::stat(t.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st))
      return PosixError(EACCES);
    if (::rename(f.c_str(), t.c_str()) != 0) return PosixError(errno);
    return Status();
  }

  Status Erase(const std::string& path) override {
    const std::string p = Existing(path);
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) return PosixError(errno);
    if (S_ISDIR(st.st_mode)) return PosixError(EACCES);
    if (S_ISREG(st.st_mode) && IsReadOnly(st)) return PosixError(EACCES);
    // A large file is freed by the close of a handle held across the unlink, on the
    // closing thread, so the caller does not wait for its pages and blocks to be let go.
    const int held = S_ISREG(st.st_mode) && st.st_size >= kCloseLaterFrom
                         ? ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                         : -1;
    if (::unlink(p.c_str()) != 0) {
      const int error = errno;
      if (held >= 0) ::close(held);
      return PosixError(error);
    }
    if (held >= 0)
      CloseLater(held, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_blocks) * 512);
    return Status();
  }

  Status MakeDir(const std::string& path) override {
    if (::mkdir(ForCreate(path).c_str(), 0777) == 0) return Status();
    return PosixError(errno);
  }

  Status SyncDir(const std::string& folder) override {
    const std::string where = folder.empty() ? std::string(".") : folder;
    int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && NotFound(errno))
      fd = ::open(Resolve(where).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return PosixError(errno);
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error == EINVAL) error = 0;  // file systems that cannot sync a directory
    if (error) return PosixError(error);
    return Status();
  }

  Status FreeSpace(const std::string& path, uint64_t& bytes) override {
    std::string p = path;
    struct statvfs vfs;
    if (::statvfs(p.c_str(), &vfs) != 0 &&
        (!NotFound(errno) || ::statvfs((p = Resolve(path)).c_str(), &vfs) != 0))
      return PosixError(errno);
    bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    // What removed files still hold is as good as free (a write that needs it waits for
    // it). Read after the figure, so a close in between is counted at most once.
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) bytes += LateCloseBytes(static_cast<uint64_t>(st.st_dev));
    return Status();
  }

  Status Open(const std::string& path, OpenMode mode, Share share,
              std::unique_ptr<File>& file) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead:
        flags |= O_RDONLY;
        break;
      case OpenMode::kReadWrite:
        flags |= O_RDWR;
        break;
      case OpenMode::kCreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL;
        break;
      // Not O_TRUNC: the file is emptied only once our lock says nobody else holds it.
      case OpenMode::kCreateTruncate:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    const bool create = mode == OpenMode::kCreateNew || mode == OpenMode::kCreateTruncate;
    // An existing file is opened as spelt when it can be; a new name is first looked for in
    // another case, so that creating never makes a twin of an existing file.
    std::string p = create ? ForCreate(path) : path;
    if (mode == OpenMode::kReadWrite || mode == OpenMode::kCreateTruncate) {
      struct stat st;
      if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st))
        return PosixError(EACCES);
    }
    int fd = ::open(p.c_str(), flags, 0666);
    if (fd < 0 && !create && NotFound(errno)) {
      const int error = errno;
      p = Resolve(path);
      if (p == path) return PosixError(error);
      if (mode == OpenMode::kReadWrite) {
        struct stat st;
        if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st))
          return PosixError(EACCES);
      }
      fd = ::open(p.c_str(), flags, 0666);
    }
    if (fd < 0) return PosixError(errno);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return PosixError(EACCES);
    }
    if (share != Share::kAny) {
      int op = (share == Share::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
      if (::flock(fd, op) != 0) {
        int error = errno;
        ::close(fd);
        return PosixError(error == EINTR ? EWOULDBLOCK : error);
      }
    }
    if (mode == OpenMode::kCreateTruncate && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return PosixError(error);
    }
    file.reset(new PosixFile(fd));
    return Status();
  }
};

}  // namespace

std::string SystemErrorText(uint32_t code) {
  (void)code;
  return std::string();
}

FileSystem* FileSystem::Default() {
  static PosixFileSystem* fs = new PosixFileSystem;
  return fs;
}

}  // namespace tovin
