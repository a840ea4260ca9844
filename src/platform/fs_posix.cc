// The real file system on POSIX. Windows attributes are mapped as the callers need them:
// read-only = the owner write bit is off (and honoured even for root, as Windows honours
// the attribute for administrators), hidden = the name starts with ".", system = neither a
// regular file nor a directory. Sharing modes are flock locks on the open descriptor.
//
// The dirt on flock: the lock belongs to the open file description, so two opens in one
// process conflict just as two processes do (which is what we want), locks die with the
// descriptor or the process, and programs that are not ours may ignore them.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs.h"

namespace tovin {

namespace {

// The one place where errno becomes a message.
bool PosixError(int error, std::string& message) {
  message = OsErrorText(error);
  return false;
}

std::string BaseName(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return path;
  size_t slash = path.find_last_of('/', end);
  return path.substr(slash == std::string::npos ? 0 : slash + 1,
                     end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

bool IsReadOnly(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  bool Read(uint64_t offset, size_t n, char* buf, size_t& got, std::string& message) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return PosixError(errno, message);
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    got = done;
    return true;
  }

  bool Write(uint64_t offset, const char* data, size_t n, std::string& message) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return PosixError(errno, message);
      }
      done += static_cast<size_t>(r);
    }
    return true;
  }

  bool Size(uint64_t& size, std::string& message) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return PosixError(errno, message);
    size = static_cast<uint64_t>(st.st_size);
    return true;
  }

  bool Truncate(uint64_t size, std::string& message) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return PosixError(errno, message);
    return true;
  }

  bool Sync(std::string& message) override {
    if (::fsync(fd_) != 0) return PosixError(errno, message);
    return true;
  }

  void StartWriteback(uint64_t offset, uint64_t n) override {
#ifdef __linux__
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
#else
    (void)offset, (void)n;
#endif
  }

  bool Close(std::string& message) override {
    if (fd_ < 0) return true;
    int sync_error = ::fsync(fd_) == 0 ? 0 : errno;
    // A read-only descriptor may refuse fsync on some file systems; nothing was written.
    if (sync_error == EBADF || sync_error == EINVAL) sync_error = 0;
    int close_error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    if (sync_error) return PosixError(sync_error, message);
    if (close_error) return PosixError(close_error, message);
    return true;
  }

 private:
  int fd_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::vector<DirEntry> List(const std::string& folder, const std::string& mask,
                             const ListOptions& options) override {
    std::vector<DirEntry> out;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return out;
    std::string prefix = folder.empty() ? std::string() : folder;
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
    return ::stat(path.c_str(), &st) == 0;
  }
  bool FileExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }
  bool DirExists(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  bool FileSize(const std::string& path, uint64_t& size) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
  }

  bool GetAttributes(const std::string& path, FileAttributes& attributes) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    attributes.read_only = IsReadOnly(st);
    attributes.hidden = BaseName(path)[0] == '.';
    return true;
  }

  bool SetAttributes(const std::string& path, const FileAttributes& attributes) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (attributes.hidden && BaseName(path)[0] != '.') return false;
    mode_t mode = st.st_mode & 07777;
    mode_t want = attributes.read_only ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
    if (want != mode && ::chmod(path.c_str(), want) != 0) return false;
    return true;
  }

  bool Rename(const std::string& from, const std::string& to, std::string& message) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
      return true;
    int error = errno;
    if (error != EINVAL && error != ENOSYS) return PosixError(error, message);
    // A file system without RENAME_NOREPLACE: check, then rename (a small window remains).
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) return PosixError(EEXIST, message);
    if (::rename(from.c_str(), to.c_str()) != 0) return PosixError(errno, message);
    return true;
  }

  bool Replace(const std::string& from, const std::string& to, std::string& message) override {
    struct stat st;
    if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st))
      return PosixError(EACCES, message);
    if (::rename(from.c_str(), to.c_str()) != 0) return PosixError(errno, message);
    return true;
  }

  bool Erase(const std::string& path, std::string& message) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return PosixError(errno, message);
    if (S_ISDIR(st.st_mode)) return PosixError(EACCES, message);
    if (S_ISREG(st.st_mode) && IsReadOnly(st)) return PosixError(EACCES, message);
    if (::unlink(path.c_str()) != 0) return PosixError(errno, message);
    return true;
  }

  bool MakeDir(const std::string& path, int& os_error, std::string& message) override {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    os_error = errno;
    return PosixError(os_error, message);
  }

  bool SyncDir(const std::string& folder, std::string& message) override {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return PosixError(errno, message);
    int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (error == EINVAL) error = 0;  // file systems that cannot sync a directory
    if (error) return PosixError(error, message);
    return true;
  }

  bool FreeSpace(const std::string& path, uint64_t& bytes, std::string& message) override {
    struct statvfs vfs;
    if (::statvfs(path.c_str(), &vfs) != 0) return PosixError(errno, message);
    bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    return true;
  }

  bool Open(const std::string& path, OpenMode mode, Share share, std::unique_ptr<File>& file,
            std::string& message) override {
    int flags = O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
      // Not O_TRUNC: the file is emptied only once our lock says nobody else holds it.
      case OpenMode::kCreateTruncate: flags |= O_RDWR | O_CREAT; break;
    }
    if (mode == OpenMode::kReadWrite || mode == OpenMode::kCreateTruncate) {
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && IsReadOnly(st))
        return PosixError(EACCES, message);
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return PosixError(errno, message);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return PosixError(EACCES, message);
    }
    if (share != Share::kAny) {
      int op = (share == Share::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
      if (::flock(fd, op) != 0) {
        int error = errno;
        ::close(fd);
        return PosixError(error == EINTR ? EWOULDBLOCK : error, message);
      }
    }
    if (mode == OpenMode::kCreateTruncate && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return PosixError(error, message);
    }
    file.reset(new PosixFile(fd));
    return true;
  }
};

}  // namespace

FileSystem* FileSystem::Default() {
  static PosixFileSystem* fs = new PosixFileSystem;
  return fs;
}

}  // namespace tovin
