#include "engine/table_files.h"

#include <memory>

#include "engine/table_header.h"

namespace tovin {
namespace engine {
namespace {

bool Failed(const std::string& what, const std::string& reason, std::string& message,
            ErrorKind& kind) {
  kind = LastErrorKind() == ErrorKind::kNone ? ErrorKind::kIo : LastErrorKind();
  message = what + " " + reason;
  return false;
}

// Syncs the folder of path and, when it differs, the folder of other.
bool SyncFolders(FileSystem& fs, const std::string& path, const std::string& other,
                 std::string& message, ErrorKind& kind) {
  std::string reason;
  const std::string a = FolderOfPath(path), b = FolderOfPath(other);
  if (!fs.SyncDir(a, reason)) return Failed("Unable to sync the folder " + a + ".", reason, message, kind);
  if (b != a && !fs.SyncDir(b, reason))
    return Failed("Unable to sync the folder " + b + ".", reason, message, kind);
  return true;
}

// Whether the table file says it has no MEMO fields; false when it cannot be read or its
// header is not whole, so that nothing is removed on its word.
bool DeclaresNoMemo(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  std::string reason;
  if (!fs.Open(path, OpenMode::kRead, Share::kAny, file, reason)) return false;
  TableHeader header;
  return ReadTableHeader(*file, header).ok() && !header.has_memo;
}

bool SyncFile(FileSystem& fs, const std::string& path, std::string& message, ErrorKind& kind) {
  std::unique_ptr<File> file;
  std::string reason;
  if (!fs.Open(path, OpenMode::kRead, Share::kAny, file, reason) || !file->Sync(reason))
    return Failed("Unable to sync " + path + ".", reason, message, kind);
  return true;
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string MemoPathOf(const std::string& table_path) {
  const size_t slash = table_path.rfind('/');
  const size_t dot = table_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return table_path + ".adm";
  return table_path.substr(0, dot) + ".adm";
}

bool MoveTable(FileSystem& fs, const std::string& from, const std::string& to, bool replace,
               std::string& message, ErrorKind& kind, UnitSync sync) {
  const bool each = sync == UnitSync::kEachStep;
  const std::string memo_from = MemoPathOf(from), memo_to = MemoPathOf(to);
  std::string reason;
  if (!fs.FileExists(from)) {
    kind = ErrorKind::kMissing;
    message = "The table file to move does not exist: " + from;
    return false;
  }
  const bool memo_here = fs.FileExists(memo_from);
  if (!replace && (fs.Exists(to) || (memo_here && fs.Exists(memo_to)))) {
    kind = ErrorKind::kExists;
    message = "The table to move to already exists: " + to;
    return false;
  }
  if (memo_here) {
    bool ok = replace ? fs.Replace(memo_from, memo_to, reason) : fs.Rename(memo_from, memo_to, reason);
    if (!ok) return Failed("Unable to move " + memo_from + " to " + memo_to + ".", reason, message, kind);
    if (each && !SyncFolders(fs, memo_to, memo_from, message, kind)) return false;
  }
  // A replaced table's memo must not stay beside a table file that has no memo of its own;
  // decided before the move, while the replaced table can still be read.
  const bool drop_stale_memo = replace && !memo_here && fs.FileExists(memo_to) &&
                               fs.FileExists(to) && DeclaresNoMemo(fs, from);
  bool ok = replace ? fs.Replace(from, to, reason) : fs.Rename(from, to, reason);
  if (!ok) return Failed("Unable to move " + from + " to " + to + ".", reason, message, kind);
  if (each && !SyncFolders(fs, to, from, message, kind)) return false;
  if (drop_stale_memo) {
    if (!fs.Erase(memo_to, reason))
      return Failed("Unable to remove " + memo_to + ".", reason, message, kind);
    if (each && !SyncFolders(fs, memo_to, memo_to, message, kind)) return false;
  }
  return each || sync == UnitSync::kLater || SyncFolders(fs, to, memo_from, message, kind);
}

bool RemoveTable(FileSystem& fs, const std::string& path, std::string& message,
                 ErrorKind& kind, UnitSync sync) {
  std::string reason;
  if (fs.FileExists(path) && !fs.Erase(path, reason))
    return Failed("Unable to remove " + path + ".", reason, message, kind);
  if (sync == UnitSync::kEachStep && !SyncFolders(fs, path, path, message, kind)) return false;
  const std::string memo = MemoPathOf(path);
  if (fs.FileExists(memo) && !fs.Erase(memo, reason))
    return Failed("Unable to remove " + memo + ".", reason, message, kind);
  return sync == UnitSync::kLater || SyncFolders(fs, memo, memo, message, kind);
}

bool FinishTableMove(FileSystem& fs, const std::string& from, const std::string& to,
                     bool& moved, std::string& message, ErrorKind& kind, UnitSync sync) {
  moved = false;
  const std::string memo_from = MemoPathOf(from), memo_to = MemoPathOf(to);
  const bool table_here = fs.FileExists(from), memo_here = fs.FileExists(memo_from);
  auto in_the_way = [&](bool here, const std::string& a, const std::string& b) {
    if (!here || !fs.Exists(b)) return false;
    kind = ErrorKind::kExists;
    message = "Both " + a + " and " + b + " exist; neither was moved, so that no record is lost.";
    return true;
  };
  if (in_the_way(table_here, from, to) || in_the_way(memo_here, memo_from, memo_to)) return false;
  const bool each = sync == UnitSync::kEachStep;
  std::string reason;
  if (memo_here) {
    if (!fs.Rename(memo_from, memo_to, reason))
      return Failed("Unable to move " + memo_from + " to " + memo_to + ".", reason, message, kind);
    moved = true;
    if (each && !SyncFolders(fs, memo_to, memo_from, message, kind)) return false;
  }
  if (table_here) {
    if (!fs.Rename(from, to, reason))
      return Failed("Unable to move " + from + " to " + to + ".", reason, message, kind);
    moved = true;
    if (each && !SyncFolders(fs, to, from, message, kind)) return false;
  }
  return !moved || each || sync == UnitSync::kLater || SyncFolders(fs, to, from, message, kind);
}

bool RemoveMemoWithoutTable(FileSystem& fs, const std::string& path, bool& removed,
                            std::string& message, ErrorKind& kind) {
  removed = false;
  const std::string memo = MemoPathOf(path);
  if (fs.FileExists(path) || !fs.FileExists(memo)) return true;
  std::string reason;
  if (!fs.Erase(memo, reason)) return Failed("Unable to remove " + memo + ".", reason, message, kind);
  removed = true;
  return SyncFolders(fs, memo, memo, message, kind);
}

bool SyncTable(FileSystem& fs, const std::string& path, std::string& message, ErrorKind& kind) {
  if (!fs.FileExists(path)) {
    kind = ErrorKind::kMissing;
    message = "The table file does not exist: " + path;
    return false;
  }
  if (!SyncFile(fs, path, message, kind)) return false;
  const std::string memo = MemoPathOf(path);
  if (fs.FileExists(memo) && !SyncFile(fs, memo, message, kind)) return false;
  return SyncFolders(fs, path, memo, message, kind);
}

}  // namespace engine
}  // namespace tovin
