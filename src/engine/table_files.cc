/*
 * Carries out the renames, removals and syncs of a table file and its memo file as one unit, on
 * top of the FileSystem calls. Each public call derives the memo name with MemoPathOf and the
 * folders to sync with FolderOfPath, checks which of the files exist, then moves or erases them in
 * the unit's order. Under kEachStep it syncs folders after each step, under kTogether once at the
 * end, and under kLater not at all. File system failures come back through Failed, which keeps
 * their kind and code and puts the path in front. No state is kept between calls.
 */
#include "engine/table_files.h"

#include <memory>

#include "engine/adt_format.h"

namespace tovin {
namespace engine {
namespace {

// What ends a folder's part of a path: on Windows the backslash and a drive's colon too.
#ifdef _WIN32
const char kSeparators[] = "/\\:";
#else
const char kSeparators[] = "/";
#endif

// The file system's failure, its kind and code kept, with what was being done in front.
Status Failed(const std::string& what, const Status& reason) {
  return Status::Error(reason.kind(), reason.code(), what + " " + reason.text());
}

// Syncs the folder of path and, when it differs, the folder of other.
Status SyncFolders(FileSystem& fs, const std::string& path, const std::string& other) {
  // Moving "d/T.adt" to "e/T.adt" syncs "d" and then "e"; when both lie in "d", it syncs "d" only
  // once.
  const std::string a = FolderOfPath(path), b = FolderOfPath(other);
  Status s = fs.SyncDir(a);
  if (!s.ok()) return Failed("Unable to sync the folder " + a + ".", s);
  if (b != a && !(s = fs.SyncDir(b)).ok()) return Failed("Unable to sync the folder " + b + ".", s);
  return Status();
}

// Whether the table file says it has no MEMO fields; false when it cannot be read or its
// header is not whole, so that nothing is removed on its word.
bool DeclaresNoMemo(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  if (!fs.Open(path, OpenMode::kRead, Share::kAny, file).ok()) return false;
  TableHeader header;
  // A header that cannot be read also gives false, so a memo is dropped only when the header
  // plainly declares none.
  return ReadTableHeader(*file, header).ok() && !header.has_memo;
}

Status SyncFile(FileSystem& fs, const std::string& path) {
  std::unique_ptr<File> file;
  Status s = fs.Open(path, OpenMode::kRead, Share::kAny, file);
  if (s.ok()) s = file->Sync();
  return s.ok() ? s : Failed("Unable to sync " + path + ".", s);
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
  // Examples: "d/e/T.adt" gives "d/e", "/T.adt" gives "/", "C:T.adt" gives "C:", and "T.adt" gives
  // ".".
  size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  if (path[slash] == ':') return path.substr(0, slash + 1);  // "C:T.adt": the drive's folder
  return path.substr(0, slash);
}

std::string MemoPathOf(const std::string& table_path) {
  const size_t slash = table_path.find_last_of(kSeparators);
  // A dot before the last separator belongs to a folder name, so the extension is added rather
  // than replaced.
  const size_t dot = table_path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return table_path + ".adm";
  return table_path.substr(0, dot) + ".adm";
}

Status MoveTable(FileSystem& fs, const std::string& from, const std::string& to, bool replace,
                 UnitSync sync) {
  const bool each = sync == UnitSync::kEachStep;
  const std::string memo_from = MemoPathOf(from), memo_to = MemoPathOf(to);
  if (!fs.FileExists(from))
    return Status::Error(ErrorKind::kMissing, 0, "The table file to move does not exist: " + from);
  const bool memo_here = fs.FileExists(memo_from);
  // Exists rather than FileExists, so any entry at the target's name blocks the move; the memo
  // target counts only when there is a memo to move.
  if (!replace && (fs.Exists(to) || (memo_here && fs.Exists(memo_to))))
    return Status::Error(ErrorKind::kExists, 0, "The table to move to already exists: " + to);
  Status s;
  if (memo_here) {
    s = replace ? fs.Replace(memo_from, memo_to) : fs.Rename(memo_from, memo_to);
    if (!s.ok()) return Failed("Unable to move " + memo_from + " to " + memo_to + ".", s);
    // The memo's move is on disk before the table file moves; this is the rule a repeated call
    // relies on to finish a cut-short move.
    if (each && !(s = SyncFolders(fs, memo_to, memo_from)).ok()) return s;
  }
  // A replaced table's memo must not stay beside a table file that has no memo of its own;
  // decided before the move, while the replaced table can still be read.
  const bool drop_stale_memo = replace && !memo_here && fs.FileExists(memo_to) &&
                               fs.FileExists(to) && DeclaresNoMemo(fs, from);
  s = replace ? fs.Replace(from, to) : fs.Rename(from, to);
  if (!s.ok()) return Failed("Unable to move " + from + " to " + to + ".", s);
  if (each && !(s = SyncFolders(fs, to, from)).ok()) return s;
  if (drop_stale_memo) {
    if (!(s = fs.Erase(memo_to)).ok()) return Failed("Unable to remove " + memo_to + ".", s);
    if (each && !(s = SyncFolders(fs, memo_to, memo_to)).ok()) return s;
  }
  // kEachStep has already synced after each step and kLater syncs nothing. kTogether syncs the
  // target's and the source's folders once here, and a memo name always shares its table's folder.
  if (each || sync == UnitSync::kLater) return Status();
  return SyncFolders(fs, to, memo_from);
}

Status RemoveTable(FileSystem& fs, const std::string& path, UnitSync sync) {
  Status s;
  if (fs.FileExists(path) && !(s = fs.Erase(path)).ok())
    return Failed("Unable to remove " + path + ".", s);
  // Under kEachStep, the table file's removal is on disk before the memo goes, so a memo never
  // disappears before its table.
  if (sync == UnitSync::kEachStep && !(s = SyncFolders(fs, path, path)).ok()) return s;
  const std::string memo = MemoPathOf(path);
  if (fs.FileExists(memo) && !(s = fs.Erase(memo)).ok())
    return Failed("Unable to remove " + memo + ".", s);
  // kEachStep and kTogether both end with this sync; under kEachStep it makes the memo's removal
  // durable.
  return sync == UnitSync::kLater ? Status() : SyncFolders(fs, memo, memo);
}

Status FinishTableMove(FileSystem& fs, const std::string& from, const std::string& to, bool& moved,
                       UnitSync sync) {
  moved = false;
  const std::string memo_from = MemoPathOf(from), memo_to = MemoPathOf(to);
  const bool table_here = fs.FileExists(from), memo_here = fs.FileExists(memo_from);
  auto both_exist = [](const std::string& a, const std::string& b) {
    return Status::Error(
        ErrorKind::kExists, 0,
        "Both " + a + " and " + b + " exist; neither was moved, so that no record is lost.");
  };
  // Both targets are checked before any rename, so a kExists failure leaves both files where they
  // were.
  if (table_here && fs.Exists(to)) return both_exist(from, to);
  if (memo_here && fs.Exists(memo_to)) return both_exist(memo_from, memo_to);
  const bool each = sync == UnitSync::kEachStep;
  Status s;
  if (memo_here) {
    // Rename, never Replace: nothing is moved over an existing file.
    if (!(s = fs.Rename(memo_from, memo_to)).ok())
      return Failed("Unable to move " + memo_from + " to " + memo_to + ".", s);
    moved = true;
    if (each && !(s = SyncFolders(fs, memo_to, memo_from)).ok()) return s;
  }
  if (table_here) {
    if (!(s = fs.Rename(from, to)).ok())
      return Failed("Unable to move " + from + " to " + to + ".", s);
    moved = true;
    if (each && !(s = SyncFolders(fs, to, from)).ok()) return s;
  }
  // When nothing moved there is nothing to sync, so an already finished move returns at once.
  if (!moved || each || sync == UnitSync::kLater) return Status();
  return SyncFolders(fs, to, from);
}

Status RemoveMemoWithoutTable(FileSystem& fs, const std::string& path, bool& removed) {
  removed = false;
  const std::string memo = MemoPathOf(path);
  // A present table file owns its memo, and no memo means nothing to do; both cases succeed with
  // removed false.
  if (fs.FileExists(path) || !fs.FileExists(memo)) return Status();
  Status s = fs.Erase(memo);
  if (!s.ok()) return Failed("Unable to remove " + memo + ".", s);
  removed = true;
  return SyncFolders(fs, memo, memo);
}

Status SyncTable(FileSystem& fs, const std::string& path) {
  if (!fs.FileExists(path))
    return Status::Error(ErrorKind::kMissing, 0, "The table file does not exist: " + path);
  // The file contents are synced before the folder entries, the table file first and then the
  // memo.
  Status s = SyncFile(fs, path);
  if (!s.ok()) return s;
  const std::string memo = MemoPathOf(path);
  if (fs.FileExists(memo) && !(s = SyncFile(fs, memo)).ok()) return s;
  return SyncFolders(fs, path, memo);
}

}  // namespace engine
}  // namespace tovin
