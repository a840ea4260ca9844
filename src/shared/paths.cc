// Path rules. Windows style: "\" separates, roots are "C:\" and "\\server\share\". POSIX
// style: "/" separates and the one root is "/".
//
// KW_FullPath (both styles, sep = the style's separator): trailing blanks of folder and file
// are removed; a folder not ending in sep gets one, an empty folder becomes sep; one leading
// sep of file is dropped; a non-empty file is appended. So "C:\Data" + "Dat" and "C:\Data\" +
// "\Dat" both give "C:\Data\Dat", "" + "Dat" gives "\Dat", "C:\Data" + "" gives "C:\Data\";
// "/srv/data" + "/Dat" gives "/srv/data/Dat". A file that is itself a full path is appended
// like any other.
//
// KW_RootPathName, Windows style, on the trimmed path: one character gives the current
// drive's root when use_current_drive is set; "X:" gives "X:\", "X:\..." gives "X:\", any
// other "X:..." or a non-letter drive gives ""; "\\server\share[\...]" gives
// "\\server\share\", "\\server" alone gives ""; "\..." gives the current drive's root when
// use_current_drive is set; a relative path gives "". POSIX style: an absolute path gives
// "/", a relative or empty one "" (use_current_drive does not apply: "/" is the only root).
//
// The file operations work on native paths through the FileSystem; only the messages of the
// rename and delete are the system's own, the operating system's reasons are not shown.
#include "shared/paths.h"

#include <cctype>

#include "shared/numbers.h"

namespace tovin {

// The drive of the working directory ("C:\"), "" where there are no drives: paths_win32.cc,
// paths_posix.cc.
std::string WorkingDriveRoot();

namespace {

char Separator(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }

// On Windows a path that names its drive or share ("Z:\...", "\\srv\...") is a Windows path
// whatever style was asked for: the native style there is POSIX's only for the paths the
// program writes with "/" itself.
PathStyle StyleOf(const std::string& path, PathStyle style) {
  if (style == PathStyle::kPosix && SystemPathStyle() == PathStyle::kWindows &&
      ((path.size() > 1 && path[1] == ':') || path.compare(0, 2, "\\\\") == 0))
    return PathStyle::kWindows;
  return style;
}

bool IsDriveLetter(char c) {
  const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up >= 'A' && up <= 'Z';
}

}  // namespace

std::string KW_FullPath(const std::string& folder, const std::string& file, PathStyle style) {
  style = StyleOf(folder, style);
  const char sep = Separator(style);
  std::string path = TrimRight(folder);
  if (path.empty() || path.back() != sep) path += sep;
  std::string name = TrimRight(file);
  if (!name.empty() && name[0] == sep) name.erase(0, 1);
  return path + name;
}

std::string CurrentDriveRoot(PathStyle style) {
  if (style == PathStyle::kPosix) return "/";
  const std::string working = WorkingDriveRoot();
  return working.empty() ? "C:\\" : working;
}

bool ResolveAbsolutePath(const std::string& path_in, PathStyle style,
                         const std::string& current_root, std::string& resolved) {
  std::string path = TrimRight(path_in);
  resolved = path;
  if (path.empty()) return false;
  if (style == PathStyle::kPosix) return path[0] == '/';
  // The program's own "/" paths are rooted as they are (the file layer takes them so).
  if (path[0] == '/' && (path.size() == 1 || path[1] != '/')) return true;
  for (char& c : path)
    if (c == '/') c = '\\';
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\') {
    resolved = path;
    return true;
  }
  if (path.size() == 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    resolved = path + "\\";
    return true;
  }
  if (path.compare(0, 2, "\\\\") == 0) {
    // A share needs its server and its share name.
    const size_t server_end = path.find('\\', 2);
    if (server_end == std::string::npos || server_end == 2 || server_end + 1 >= path.size())
      return false;
    resolved = path;
    return true;
  }
  if (path[0] == '\\') {
    std::string root = current_root;
    if (root.empty() || root.back() != '\\') root += '\\';
    resolved = root + path.substr(1);
    return true;
  }
  return false;
}

bool ResolveSystemPath(const std::string& path, std::string& resolved) {
  return ResolveAbsolutePath(path, SystemPathStyle(), CurrentDriveRoot(PathStyle::kWindows),
                             resolved);
}

bool RelativePathStaysWithin(const std::string& relative_in, int levels) {
  std::string relative = Trim(relative_in);
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  if (!relative.empty() && separator(relative[0])) relative.erase(0, 1);
  if (!relative.empty() && separator(relative[0])) return false;  // "\\srv", "//x"
  if (relative.find(':') != std::string::npos) return false;      // "C:\x", "C:x"
  int depth = 0;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = start;
    while (end < relative.size() && !separator(relative[end])) ++end;
    std::string part = relative.substr(start, end - start);
    // Windows drops the trailing dots and blanks of a name: "...", ".. " climb as ".." does.
    const bool dots = !part.empty() && part.find_first_not_of(". ") == std::string::npos;
    if (dots && part != ".") part = "..";
    if (part == "..") {
      if (--depth < -levels) return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

std::string KW_RootPathName(const std::string& path_in, bool use_current_drive, PathStyle style) {
  const std::string path = Trim(path_in);
  if (path.empty()) return std::string();
  style = StyleOf(path, style);
  if (style == PathStyle::kPosix) return path[0] == '/' ? "/" : std::string();

  const std::string current = use_current_drive ? CurrentDriveRoot(style) : std::string();
  if (path.size() == 1) return current;
  if (path[1] == ':') {
    char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    if (drive < 'A' || drive > 'Z') return std::string();
    if (path.size() == 2) return path + "\\";
    if (path[2] == '\\') return path.substr(0, 3);
    return std::string();
  }
  if (path.compare(0, 2, "\\\\") == 0) {
    size_t server_end = path.find('\\', 3);
    if (server_end == std::string::npos) return std::string();
    size_t share_end = path.find('\\', server_end + 1);
    if (share_end != std::string::npos) return path.substr(0, share_end) + "\\";
    return path + "\\";
  }
  if (path[0] == '\\') return current;
  return std::string();
}

std::string KW_ParseAllWoExt(const std::string& file) {
  size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

std::string MemoFileName(const std::string& table, PathStyle style) {
  size_t dot = table.rfind('.');
  size_t sep = table.find_last_of(style == PathStyle::kWindows ? "\\/" : "/");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) {
    return table + ".adm";
  }
  return table.substr(0, dot) + ".adm";
}

void KW_RemoveHiddenReadOnlyFileAttrib(const std::string& file, FileSystem& fs) {
  if (!fs.Exists(file)) return;
  FileAttributes attributes;
  if (!fs.GetAttributes(file, attributes)) return;
  if (!attributes.hidden && !attributes.read_only) return;
  attributes.hidden = false;
  attributes.read_only = false;
  fs.SetAttributes(file, attributes);  // a failure shows in the erase or rename that follows
}

bool KW_DeleteFiles(const std::string& folder, const std::string& mask, FileSystem& fs) {
  // A blank folder would make the pattern "/mask": files at the root of the file system are
  // never what a caller meant, so nothing is erased and the failure is reported.
  if (IsEmptyText(folder)) return false;
  // The mask may carry a sub-folder; the listing is made where the pattern points.
  const std::string pattern = KW_FullPath(folder, mask);
  const size_t sep = pattern.rfind('/');
  const std::string dir = sep == 0 ? "/" : pattern.substr(0, sep);
  const std::string name_mask = pattern.substr(sep + 1);

  bool ok = true;
  for (const DirEntry& entry : fs.List(dir, name_mask, ListOptions())) {
    const std::string path = KW_FullPath(dir, entry.name);
    if (!fs.FileExists(path)) continue;
    KW_RemoveHiddenReadOnlyFileAttrib(path, fs);
    if (!fs.Erase(path).ok()) ok = false;
  }
  return ok;
}

bool KW_RenameFileAndMemo(const std::string& from, const std::string& to, std::string& message,
                          FileSystem& fs) {
  if (IsEmptyText(from)) {
    message = "The name of the file to rename from is empty.";
    return false;
  }
  if (IsEmptyText(to)) {
    message = "The name of the file to rename to is empty.";
    return false;
  }
  if (!fs.Exists(from)) {
    message = "The file to rename from does not exist.";
    return false;
  }
  if (fs.Exists(to)) {
    message = "The file to rename to already exists.";
    return false;
  }
  if (!fs.Rename(from, to).ok()) {
    message = "Unable to rename the file.";
    return false;
  }
  // The table stays renamed when its memo cannot follow: the rebuild puts the old table back
  // under its name, and the memo that stayed behind then matches it again.
  const std::string memo_from = MemoFileName(from);
  if (fs.Exists(memo_from) && !fs.Rename(memo_from, MemoFileName(to)).ok()) {
    message = "Unable to rename the associated memo file.";
    return false;
  }
  return true;
}

bool KW_DeleteFileAndMemo(const std::string& file, std::string& message, FileSystem& fs) {
  if (IsEmptyText(file)) return true;
  bool ok = true;
  if (fs.Exists(file) && !fs.Erase(file).ok()) {
    message = "Unable to erase the file: " + file;
    ok = false;
  }
  const std::string memo = MemoFileName(file);
  if (fs.Exists(memo) && !fs.Erase(memo).ok()) {
    message = "Unable to erase the file: " + memo;
    ok = false;
  }
  return ok;
}

}  // namespace tovin
