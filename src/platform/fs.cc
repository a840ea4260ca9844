// The parts of the file system that do not depend on the platform: whole-file helpers,
// the wildcard match and the error texts, which are worded like the Windows messages the
// callers were written against.
#include "platform/fs.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace tovin {

namespace {

struct ErrorEntry {
  int error;      // errno value, 0 for codes that no errno maps to
  uint32_t code;  // Windows result code
  const char* text;
};

// One table for both directions. The first row of an errno wins for errno -> code.
const ErrorEntry kErrors[] = {
    {0, 0, "The operation completed successfully."},
    {0, 1, "Incorrect function."},
    {ENOENT, 2, "The system cannot find the file specified."},
    {ENOTDIR, 3, "The system cannot find the path specified."},
    {EMFILE, 4, "The system cannot open the file."},
    {ENFILE, 4, "The system cannot open the file."},
    {EACCES, 5, "Access is denied."},
    {EPERM, 5, "Access is denied."},
    {EISDIR, 5, "Access is denied."},
    {EBADF, 6, "The handle is invalid."},
    {ENOMEM, 8, "Not enough memory resources are available to process this command."},
    {0, 14, "Not enough memory resources are available to complete this operation."},
    {ENODEV, 15, "The system cannot find the drive specified."},
    {EXDEV, 17, "The system cannot move the file to a different disk drive."},
    {EROFS, 19, "The media is write protected."},
    {ENXIO, 21, "The device is not ready."},
    {EIO, 31, "A device attached to the system is not functioning."},
    {EWOULDBLOCK, 32,
     "The process cannot access the file because it is being used by another process."},
    {0, 33,
     "The process cannot access the file because another process has locked a portion of "
     "the file."},
    {0, 80, "The file exists."},
    {EINVAL, 87, "The parameter is incorrect."},
    {ENOSPC, 112, "There is not enough space on the disk."},
#ifdef EDQUOT  // not in Windows' C library
    {EDQUOT, 112, "There is not enough space on the disk."},
#endif
    {EFBIG, 112, "There is not enough space on the disk."},
    {0, 122, "The data area passed to a system call is too small."},
    {0, 123, "The filename, directory name, or volume label syntax is incorrect."},
    {ENOTEMPTY, 145, "The directory is not empty."},
    {0, 161, "The specified path is invalid."},
    {EBUSY, 170, "The requested resource is in use."},
    {EEXIST, 183, "Cannot create a file when that file already exists."},
    {ENAMETOOLONG, 206, "The filename or extension is too long."},
    {0, 234, "More data is available."},
    {0, 259, "No more data is available."},
    {0, 1009, "The configuration registry database is corrupt."},
    {0, 1010, "The configuration registry key is invalid."},
    {0, 1011, "The configuration registry key could not be opened."},
    {0, 1012, "The configuration registry key could not be read."},
    {0, 1013, "The configuration registry key could not be written."},
    {ELOOP, 1921, "The name of the file cannot be resolved by the system."},
};

const ErrorEntry* ByErrno(int error) {
  if (error == 0) return &kErrors[0];
  for (const ErrorEntry& e : kErrors)
    if (e.error == error) return &e;
  return nullptr;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Plain wildcard match, "*" any run, "?" exactly one character, no case.
bool Match(const char* n, const char* m) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && Upper(*m) == Upper(*n))) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == 0;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// One byte of a name folded for comparison. An accented capital of Latin-1 in UTF-8 is
// 0xC3 followed by 0x80..0x9E (0x97 is the multiplication sign); its small letter is the
// same with 0x20 added.
inline unsigned char Fold(const std::string& s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0x80 && c <= 0x9E && c != 0x97 && i > 0 && static_cast<unsigned char>(s[i - 1]) == 0xC3)
    return static_cast<unsigned char>(c + 0x20);
  return c;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

ErrorKind ErrorKindOf(int error) {
  switch (error) {
    case 0:
      return ErrorKind::kNone;
    case ENOENT:
    case ENOTDIR:
      return ErrorKind::kMissing;
    case EEXIST:
    case ENOTEMPTY:
      return ErrorKind::kExists;
    case EWOULDBLOCK:
    case EBUSY:
    case ETXTBSY:
      return ErrorKind::kInUse;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ErrorKind::kDenied;
    case ENOSPC:
    case EFBIG:
      return ErrorKind::kNoSpace;
#ifdef EDQUOT
    case EDQUOT:
      return ErrorKind::kNoSpace;
#endif
    default:
      return ErrorKind::kIo;
  }
}

Status PosixError(int error) {
  return Status::Error(ErrorKindOf(error), WindowsErrorCode(error), OsErrorText(error));
}

ErrorKind WindowsErrorKind(uint32_t code) {
  switch (code) {
    case 0:
      return ErrorKind::kNone;
    case 2:
    case 3:
    case 15:
    case 53:
    case 67:
    case 161:
      return ErrorKind::kMissing;
    case 80:
    case 145:
    case 183:
      return ErrorKind::kExists;
    case 32:
    case 33:
    case 170:
      return ErrorKind::kInUse;
    case 5:
    case 19:
      return ErrorKind::kDenied;
    case 39:
    case 112:
    case 1295:
      return ErrorKind::kNoSpace;
    default:
      return ErrorKind::kIo;
  }
}

Status WindowsError(uint32_t code) {
  std::string text = WindowsErrorText(code);
  if (text.empty()) text = SystemErrorText(code);
  if (text.empty()) text = "Error " + std::to_string(code) + ".";
  return Status::Error(WindowsErrorKind(code), code, text);
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a, i) != Fold(b, i)) return false;
  return true;
}

std::string PickName(const std::vector<std::string>& names, const std::string& name) {
  const std::string* best = nullptr;
  for (const std::string& n : names) {
    if (n == name) return n;
    if (SameNameNoCase(n, name) && (!best || n < *best)) best = &n;
  }
  return best ? *best : std::string();
}

std::string ResolveNameCase(const std::string& path, NameLookup& lookup) {
  std::vector<std::string> parts;
  for (size_t i = 0; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  std::string out = !path.empty() && path[0] == '/' ? "/" : "";
  std::vector<std::string> names;
  size_t k = 0;
  // Most misses are a name that is missing in its folder, and the folder is there as spelt:
  // one look at the folder saves a look at each of its ancestors, and the listing answers
  // for the name itself (the exact spelling wins there too).
  bool listing_answers = false;
  if (parts.size() >= 2) {
    std::string parent = out;
    for (size_t p = 0; p + 1 < parts.size(); ++p) parent = Join(parent, parts[p]);
    if (lookup.EntryExists(parent)) {
      out = parent;
      k = parts.size() - 1;
      listing_answers = true;
    }
  }
  for (; k < parts.size(); ++k) {
    const std::string& part = parts[k];
    const std::string exact = Join(out, part);
    if (part == "." || part == ".." || (!listing_answers && lookup.EntryExists(exact))) {
      out = exact;
      continue;
    }
    names.clear();
    lookup.ListNames(out.empty() ? "." : out, names);
    std::string found = PickName(names, part);
    if (found.empty()) {
      // Missing in every case: the rest stays as given (for a create, the new name).
      out = exact;
      for (size_t r = k + 1; r < parts.size(); ++r) out = Join(out, parts[r]);
      return out;
    }
    out = Join(out, found);
  }
  if (out.empty()) return path;
  return out;
}

std::string OsErrorText(int error) {
  if (const ErrorEntry* e = ByErrno(error)) return e->text;
  // Still a sentence the user can quote to support.
  return std::string(std::strerror(error)) + ".";
}

uint32_t WindowsErrorCode(int error) {
  if (const ErrorEntry* e = ByErrno(error)) return e->code;
  return 31;
}

std::string WindowsErrorText(uint32_t code) {
  for (const ErrorEntry& e : kErrors)
    if (e.code == code) return e.text;
  return std::string();
}

bool MatchMask(const std::string& name, const std::string& mask) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  if (Match(name.c_str(), mask.c_str())) return true;
  // As on DOS, "NAME.*" also takes "NAME" without any extension.
  if (mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
      name.find('.') == std::string::npos)
    return Match(name.c_str(), mask.substr(0, mask.size() - 2).c_str());
  return false;
}

Status FileSystem::ReadFile(const std::string& path, std::string& data) {
  std::unique_ptr<File> file;
  Status s = Open(path, OpenMode::kRead, Share::kShared, file);
  if (!s.ok()) return s;
  uint64_t size = 0;
  s = file->Size(size);
  if (!s.ok()) return s;
  std::string buf;
  buf.resize(static_cast<size_t>(size));
  size_t got = 0;
  s = file->Read(0, buf.size(), &buf[0], got);
  if (!s.ok()) return s;
  buf.resize(got);
  data.swap(buf);
  return s;
}

Status FileSystem::WriteFileAtomic(const std::string& path, const std::string& data) {
  // A name of its own per attempt, so two writers never share a temporary.
  static std::atomic<uint64_t> counter{0};
  uint64_t stamp =
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::string temp = path + "." + std::to_string(stamp % 1000000007u) + "-" +
                     std::to_string(counter.fetch_add(1)) + ".tmp";
  std::unique_ptr<File> file;
  Status s = Open(temp, OpenMode::kCreateNew, Share::kExclusive, file);
  if (!s.ok()) return s;
  s = file->Write(0, data.data(), data.size());
  if (s.ok()) s = file->Close();
  file.reset();
  if (s.ok()) s = Replace(temp, path);
  if (!s.ok()) {
    (void)Erase(temp);  // the failure to report is the one before
    return s;
  }
  // The rename is durable only once the folder's entry is.
  return SyncDir(FolderOf(path));
}

}  // namespace tovin
