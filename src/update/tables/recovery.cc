// Recovery works on files only (renames, removals, and opening a table read-only to check
// it); it never writes a table, and it moves or removes a table's files only through the
// engine (engine/table_files.h), which keeps a table and its memo together. Every state a
// pass can be interrupted in is listed in docs/table-format.md ("Recovery") with what is
// done here.
#include "update/tables/recovery.h"

#include <algorithm>
#include <memory>

#include "engine/errors.h"
#include "engine/table.h"
#include "engine/table_files.h"
#include "shared/numbers.h"
#include "shared/paths.h"

namespace tovin {
namespace {

std::string Quote(const std::string& name) { return "\"" + name + "\""; }

struct Probe {
  uint32_t code = 0;  // engine error of a read-only open, 0 when it opened
  std::string reason;
  uint32_t records = 0;
  std::vector<std::string> fields;
};

Probe ProbeTable(FileSystem& fs, const std::string& path) {
  Probe p;
  std::unique_ptr<engine::Table> t;
  const Status e = engine::Table::Open(fs, path, false, t);
  if (!e.ok()) {
    p.code = e.code() ? e.code() : engine::kErrIo;
    p.reason = e.text();
    return p;
  }
  p.records = t->LastRec();
  for (const engine::FieldDesc& f : t->Fields()) p.fields.push_back(Upper(f.name));
  (void)t->Close();
  return p;
}

bool SyncFolder(FileSystem& fs, const std::string& folder, std::string& message) {
  const Status s = fs.SyncDir(folder);
  if (s.ok()) return true;
  message = "Unable to make the changes in the folder " + folder + " durable: " + s.text();
  return false;
}

// Moves what of the table from still stands under that name to to (a pass may have moved
// one of its two files already), never over an existing file.
bool MoveUnit(FileSystem& fs, const std::string& folder, const std::string& from,
              const std::string& to, bool& moved, std::string& message) {
  const Status s =
      engine::FinishTableMove(fs, KW_FullPath(folder, from), KW_FullPath(folder, to), moved);
  if (!s.ok()) message = s.text();
  return s.ok();
}

bool UnitExists(FileSystem& fs, const std::string& folder, const std::string& name) {
  return fs.FileExists(KW_FullPath(folder, name)) ||
         fs.FileExists(engine::MemoPathOf(KW_FullPath(folder, name)));
}

class Recovery {
 public:
  Recovery(FileSystem& fs, const std::string& folder, std::vector<std::string>& notes,
           std::string& message, RecoveryPreference preference)
      : fs_(fs), folder_(folder), notes_(notes), message_(message), preference_(preference) {}

  bool Run() {
    if (!fs_.DirExists(folder_)) return true;
    // The record is read and checked whole before anything is changed: a folder whose
    // record cannot be trusted stays exactly as it was found, its leftovers included.
    const bool with_intent = fs_.FileExists(Path(kIntentFile));
    PassIntent intent;
    if (with_intent && !ReadIntent(intent)) return false;
    RemoveIntentTemporaries();
    if (!with_intent) return WithoutIntent();
    return WithIntent(intent) && RemoveIntentRecord(fs_, folder_, message_);
  }

 private:
  std::string Path(const std::string& name) const { return KW_FullPath(folder_, name); }

  bool ReadIntent(PassIntent& intent) {
    const std::string path = Path(kIntentFile);
    std::string text, reason;
    const Status s = fs_.ReadFile(path, text);
    if (!s.ok()) {
      message_ = "Unable to read " + path + ": " + s.text();
      return false;
    }
    if (!DecodeIntent(text, intent, reason)) {
      message_ = reason + " (" + path + ")";
      return false;
    }
    // A record whose table is one of the pass's own files, or no file at all, would have
    // recovery move the table onto them or remove it with them.
    const std::string& table = intent.table_file;
    bool own = table == "." || table == "..";
    for (const char* name : {kTmpNewTable, kTmpOldTable, kIntentFile})
      own = own || SameNameNoCase(engine::MemoPathOf(table), engine::MemoPathOf(name));
    if (!own) return true;
    message_ = "The intent record of the interrupted update names " + Quote(table) +
               ", which is no table of the folder (" + path + ").";
    return false;
  }

  void RemoveIntentTemporaries() {
    for (const DirEntry& e :
         fs_.List(folder_, std::string(kIntentFile) + ".*.tmp", ListOptions())) {
      if (fs_.Erase(Path(e.name)).ok())
        notes_.push_back("Removed " + Quote(e.name) + ", an unfinished intent record.");
    }
  }

  bool RemoveNew(const std::string& why) {
    if (!UnitExists(fs_, folder_, kTmpNewTable)) return true;
    // It holds copies only: its two files may go in either order.
    if (!RemoveTableDurably(fs_, Path(kTmpNewTable), message_, engine::UnitSync::kTogether))
      return false;
    notes_.push_back("Removed " + Quote(kTmpNewTable) + ", " + why);
    return true;
  }

  bool WithIntent(const PassIntent& in) {
    const std::string& table = in.table_file;
    const std::string what = "the interrupted update of " + Quote(table);
    bool moved = false;
    switch (in.phase) {
      case PassPhase::kCreate:
        if (!RemoveNew("the unfinished new table of " + what + " (the table was not yet touched)."))
          return false;
        return !in.creation || RemoveMemoAhead(table, what);
      case PassPhase::kCopy:
        if (!MoveUnit(fs_, folder_, kTmpOldTable, table, moved, message_)) return false;
        if (!in.creation && !fs_.FileExists(Path(table))) {
          message_ = "The table " + Path(table) + " is missing after " + what + ".";
          return false;
        }
        if (moved)
          notes_.push_back("Put " + Quote(table) + " back from " + Quote(kTmpOldTable) + " after " +
                           what + ".");
        return RemoveNew("the partial new table of " + what + ".");
      case PassPhase::kSwap:
        return FinishSwap(in, what);
    }
    return true;
  }

  // A creation moves its empty table's memo file to the name first: one found there without
  // its table file went ahead of a table that never followed (or belongs to nothing), and
  // would stop the next run's creation of the table. It holds no text.
  bool RemoveMemoAhead(const std::string& table, const std::string& what) {
    bool removed = false;
    const Status s = engine::RemoveMemoWithoutTable(fs_, Path(table), removed);
    if (!s.ok()) return message_ = s.text(), false;
    if (!removed) return true;
    notes_.push_back("Removed " + Quote(engine::MemoPathOf(table)) + ", the memo file of " + what +
                     " without its table.");
    return true;
  }

  // The new table was complete and durable when the record said so: it takes the name and
  // the old one goes. Should the new table not hold what the record says (a damaged disk),
  // the old one is put back instead while it still can be.
  bool FinishSwap(const PassIntent& in, const std::string& what) {
    const std::string& table = in.table_file;
    // Whole: neither of its files has gone ahead to the table's name yet.
    const bool whole_new = fs_.FileExists(Path(kTmpNewTable)) && !fs_.Exists(Path(table)) &&
                           !fs_.Exists(engine::MemoPathOf(Path(table)));
    if (whole_new) {
      const Probe p = ProbeTable(fs_, Path(kTmpNewTable));
      const bool undo = preference_ == RecoveryPreference::kUndo && !in.creation &&
                        fs_.FileExists(Path(kTmpOldTable));
      if (undo || p.code != 0 || p.records != in.records) {
        bool moved = false;
        if (in.creation || !fs_.FileExists(Path(kTmpOldTable))) {
          message_ = "The new table of " + what + " cannot be used (" +
                     (p.code ? p.reason
                             : "it holds " + std::to_string(p.records) + " of " +
                                   std::to_string(in.records) + " records") +
                     "); " + Path(kTmpNewTable) + " was kept.";
          return false;
        }
        if (!MoveUnit(fs_, folder_, kTmpOldTable, table, moved, message_)) return false;
        notes_.push_back("Put " + Quote(table) + " back from " + Quote(kTmpOldTable) + " after " +
                         what + (undo ? "." : ": the new table could not be used."));
        return RemoveNew("the unusable new table of " + what + ".");
      }
    }
    bool moved = false;
    if (!MoveUnit(fs_, folder_, kTmpNewTable, table, moved, message_)) return false;
    if (!fs_.FileExists(Path(table))) {
      message_ = "The table " + Path(table) + " is missing after " + what + ".";
      return false;
    }
    if (moved)
      notes_.push_back("Finished " + what + ": the converted table (" + std::to_string(in.records) +
                       " records) took its name.");
    if (!in.creation && UnitExists(fs_, folder_, kTmpOldTable)) {
      if (!RemoveTableDurably(fs_, Path(kTmpOldTable), message_, engine::UnitSync::kTogether))
        return false;
      notes_.push_back("Removed " + Quote(kTmpOldTable) + ", the old copy of " + Quote(table) +
                       " (its records are in the converted table).");
    }
    return true;
  }

  // No record of what was going on: a pass of an earlier program, or files put there by
  // hand. Only what can be told for certain is done.
  bool WithoutIntent() {
    std::vector<std::string> known;
    for (const std::string& t :
         fs_.FileExists(Path("Folder.adt")) ? SystemFolderRebuilds() : DataFolderRebuildOrder())
      if (std::find(known.begin(), known.end(), t) == known.end()) known.push_back(t);

    if (fs_.FileExists(Path(kTmpOldTable)) && !OldTableWithoutIntent(known)) return false;
    // A memo file left behind by a move whose table file went on (or back) belongs to the
    // one table that now misses its memo.
    for (const char* tmp : {kTmpOldTable, kTmpNewTable}) {
      const std::string memo = engine::MemoPathOf(Path(tmp));
      if (!fs_.FileExists(memo) || fs_.FileExists(Path(tmp))) continue;
      std::string owner;
      for (const std::string& name : known) {
        if (fs_.FileExists(Path(name)) && !fs_.FileExists(engine::MemoPathOf(Path(name))) &&
            ProbeTable(fs_, Path(name)).code == engine::kErrMemoMissing) {
          if (!owner.empty()) return Unresolved(memo);
          owner = name;
        }
      }
      if (owner.empty()) {
        if (tmp == std::string(kTmpOldTable)) return Unresolved(memo);
        // Made ahead of a new table that never followed: it holds copies at most.
        break;
      }
      bool moved = false;
      if (!MoveUnit(fs_, folder_, tmp, owner, moved, message_)) return false;
      notes_.push_back("Gave " + Quote(owner) + " back its memo file from " +
                       Quote(engine::MemoPathOf(tmp)) + ".");
    }
    // Every table now stands under its own name, so a new table left behind holds copies
    // only.
    return RemoveNew(
        "a copy left by an interrupted update (every record is in the tables "
        "under their own names).");
  }

  bool OldTableWithoutIntent(const std::vector<std::string>& known) {
    std::vector<std::string> missing;
    for (const std::string& name : known)
      if (!fs_.FileExists(Path(name))) missing.push_back(name);
    bool moved = false;
    if (missing.size() == 1) {
      if (!MoveUnit(fs_, folder_, kTmpOldTable, missing[0], moved, message_)) return false;
      notes_.push_back("Put " + Quote(missing[0]) + " back from " + Quote(kTmpOldTable) +
                       " (left by an interrupted update).");
      return true;
    }
    if (!missing.empty()) return Unresolved(Path(kTmpOldTable));
    // Every table is in place: the old copy of a swap that finished. It may go only when it
    // is certain which table it was and that table holds at least as many records.
    const Probe old = ProbeTable(fs_, Path(kTmpOldTable));
    if (old.code != 0 || old.fields.empty()) return Unresolved(Path(kTmpOldTable));
    std::string owner;
    for (const std::string& name : known) {
      const Probe p = ProbeTable(fs_, Path(name));
      if (p.code != 0 || p.records < old.records) continue;
      size_t shared = 0;
      for (const std::string& f : old.fields)
        for (const std::string& g : p.fields) shared += f == g;
      if (shared * 10 < old.fields.size() * 9) continue;  // not this table's copy
      if (!owner.empty()) return Unresolved(Path(kTmpOldTable));
      owner = name;
    }
    if (owner.empty()) return Unresolved(Path(kTmpOldTable));
    if (!RemoveTableDurably(fs_, Path(kTmpOldTable), message_)) return false;
    notes_.push_back("Removed " + Quote(kTmpOldTable) + ", the old copy of " + Quote(owner) +
                     " left by an interrupted update after the converted table took its name.");
    return true;
  }

  bool Unresolved(const std::string& path) {
    message_ = "An interrupted update left " + path +
               " and it cannot be told for certain which table it belongs to; it was left as "
               "it is so that no record is lost.";
    return false;
  }

  FileSystem& fs_;
  const std::string& folder_;
  std::vector<std::string>& notes_;
  std::string& message_;
  RecoveryPreference preference_;
};

}  // namespace

bool RecoverTableFolder(FileSystem& fs, const std::string& folder, std::vector<std::string>& notes,
                        std::string& message, RecoveryPreference preference) {
  return Recovery(fs, folder, notes, message, preference).Run();
}

bool WriteIntentRecord(FileSystem& fs, const std::string& folder, const PassIntent& intent,
                       std::string& message) {
  const Status s = fs.WriteFileAtomic(KW_FullPath(folder, kIntentFile), EncodeIntent(intent));
  if (s.ok()) return true;
  message = "Unable to write the update's intent record " + KW_FullPath(folder, kIntentFile) +
            ": " + s.text();
  return false;
}

bool RemoveIntentRecord(FileSystem& fs, const std::string& folder, std::string& message,
                        bool durable) {
  const std::string path = KW_FullPath(folder, kIntentFile);
  Status s;
  if (fs.FileExists(path) && !(s = fs.Erase(path)).ok()) {
    message = "Unable to erase the file: " + path + " " + s.text();
    return false;
  }
  return !durable || SyncFolder(fs, folder, message);
}

bool MoveTableDurably(FileSystem& fs, const std::string& from, const std::string& to,
                      std::string& message, engine::UnitSync sync) {
  // The checks and texts of KW_RenameFileAndMemo; the move itself is the engine's, which
  // moves the memo before its table and syncs the folder after each, so that nothing moves
  // when the memo cannot follow.
  if (IsEmptyText(from)) return message = "The name of the file to rename from is empty.", false;
  if (IsEmptyText(to)) return message = "The name of the file to rename to is empty.", false;
  if (!fs.Exists(from)) return message = "The file to rename from does not exist.", false;
  if (fs.Exists(to)) return message = "The file to rename to already exists.", false;
  const Status s = engine::MoveTable(fs, from, to, false, sync);
  if (s.ok()) return true;
  const bool memo =
      fs.Exists(engine::MemoPathOf(from)) && fs.Exists(engine::MemoPathOf(to)) && fs.Exists(from);
  message = std::string(memo ? "Unable to rename the associated memo file."
                             : "Unable to rename the file.") +
            " " + s.text();
  return false;
}

bool RemoveTableDurably(FileSystem& fs, const std::string& path, std::string& message,
                        engine::UnitSync sync) {
  const Status s = engine::RemoveTable(fs, path, sync);
  if (s.ok()) return true;
  message = "Unable to erase the file: " + path + " " + s.text();
  return false;
}

}  // namespace tovin
