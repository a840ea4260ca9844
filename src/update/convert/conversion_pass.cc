// The table conversion pass. The swap is ordered so that a crash or a failure at any point
// leaves every record either under the table's own name or in "ZzTmpOld.adt": the new table
// is durable before it takes the name, and the old one goes only after that.
#include "update/convert/conversion_pass.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/threads.h"
#include "shared/paths.h"
#include "update/schema/copy_by_name.h"

namespace tovin {

std::string StepFailure(const std::string& label, const std::string& message) {
  return "(" + label + " File Update) " + message;
}

std::string FieldPutFailure(int position, const std::string& name) {
  // The position laid into "999,999" with its leading blanks removed.
  std::string digits = std::to_string(position < 0 ? 0 : position % 1000000);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return "Unable to update field: " + grouped + " - " + name;
}

namespace {

void Close(std::unique_ptr<ConvertTable>& table) {
  // KW_CloseServer: a null or unopened handle is accepted.
  table.reset();
}

// "Unable to obtain exclusive access to the file <path>", then the engine's reason.
std::string OpenFailure(const std::string& path, const std::string& reason) {
  std::string m = "Unable to obtain exclusive access to the file " + path;
  return reason.empty() ? m : m + ": " + reason;
}

// A failure while writing the new table names the table it was made for and says why
// (a full disk, above all).
std::string WriteFailure(const std::string& message, const std::string& table_file,
                         const std::string& reason) {
  return reason.empty() ? message : message + " " + table_file + ": " + reason;
}

// The temporary names must be free before a pass begins: recovery clears what earlier
// passes left, so anything still there is not ours to overwrite or remove.
bool TemporariesFree(TableStore& store, const std::string& new_path, const std::string& old_path,
                     std::string& message) {
  if (store.FileExists(new_path)) {
    message = "The file to create already exists: " + new_path;
    return false;
  }
  if (store.FileExists(old_path)) {
    message = "The file to rename to already exists.";
    return false;
  }
  return true;
}

// Runs work (a durable close, the swap) on a worker thread and keeps the window's events
// coming meanwhile: syncing a table of a gigabyte or removing one takes a good part of a
// second, and a click must be answered sooner. The pass touches nothing work uses until it
// returns. Without a thread to be had, work runs here.
bool WhilePumping(FileProgress& progress, const std::function<bool()>& work) {
  bool result = false;
  std::unique_ptr<WorkerTask> task;
  try {
    task = RunOnWorker([&] { result = work(); });
  } catch (const std::system_error&) {
    return work();
  }
  while (!task->WaitFor(10)) progress.Pump();
  return result;
}

}  // namespace

// The pass in its phases. The intent record (update/tables/intent.h) changes at each phase
// boundary, before the work of the phase begins, so that recovery always knows which table
// "ZzTmpOld.adt" is and whether the new table may take the name:
//   prepare   the table opens under its own name (its real name in any message);
//   create    intent "copy": "ZzTmpNew.adt" made with the release's structure;
//   copy      (the same record) the table moved to "ZzTmpOld.adt", every record copied;
//   complete  the new table closed durably and holding every record of the old one;
//   swap      intent "swap": the new table takes the name, the old one is removed;
//   done      the intent record removed.
// A failure before "swap" undoes the pass (old table back, new one removed); the record is
// removed only once the folder is consistent, so an interruption anywhere is recoverable.
bool RunConversionPass(const ConversionParams& p, TableStore& store, FileProgress& progress,
                       std::string& message) {
  bool ok = true;
  uint32_t counter = 0;
  int refresh = 0;
  int next_estimate = 0;
  const std::string table_path = KW_FullPath(p.folder, p.table_file);
  const std::string old_path = KW_FullPath(p.folder, kTmpOldTable);
  const std::string new_path = KW_FullPath(p.folder, kTmpNewTable);
  progress.SetFileStartTime(p.label);
  PassIntent intent;
  intent.table_file = p.table_file;

  // prepare: a table held by another program, damaged, of a newer format, without its memo
  // file or one whose copy by name would lose a value (a damaged field name, a value that
  // does not fit) is reported under its own name, and nothing is touched. What the copy
  // adds and drops goes to the log.
  uint32_t expected = 0;
  ok = TemporariesFree(store, new_path, old_path, message);
  if (ok) {
    std::unique_ptr<ConvertTable> probe = store.Open(table_path);
    if (!probe || !probe->IsOpen()) {
      ok = false;
      message = OpenFailure(table_path, probe ? probe->ErrorText() : "");
    } else {
      expected = probe->LastRec();
      std::string reason;
      CopyByName copy;
      if (!JudgeCopyByName(probe->Structure(), p.structure, p.rule_fields, copy, reason) ||
          !ValuesFitCopy(*probe, copy, reason)) {
        ok = false;
        message = UnexpectedStructureText(table_path, reason);
      } else if (const std::string note = CopyByNameNote(copy); !note.empty()) {
        progress.Note(p.table_file + ": " + note);
      }
    }
  }

  // create and copy, under one record: what recovery does for "copy" (whatever is under
  // "ZzTmpOld" back to the name, then "ZzTmpNew.adt" removed) is what it does for "create"
  // while nothing has moved yet, so the new table is made under the "copy" record too and
  // the pass writes one record fewer.
  std::unique_ptr<ConvertTable> old_table, new_table;
  bool begun = false;  // the intent record exists: the pass must end it
  intent.phase = PassPhase::kCopy;
  if (ok) ok = begun = store.WriteIntent(p.folder, intent, message);
  if (ok) {
    ok = store.UpdCreateOpenFile(new_path, p.structure, new_table, message);
    if (!ok && new_table) message = OpenFailure(new_path, new_table->ErrorText());
    else if (!ok) message += " (the new " + p.table_file + ")";
  }
  if (ok) {
    ok = store.UpdRenameOpenFile(table_path, old_path, old_table, message);
    if (!ok && old_table) message = OpenFailure(table_path, old_table->ErrorText());
  }
  if (ok) {
    progress.SetFileRange(old_table->LastRec());
    progress.Pump();
  }
  uint32_t copied = 0;
  if (ok) {
    if (p.rules) p.rules->Prepare(*old_table, *new_table);
    const int fields = old_table->FCount();
    std::vector<int> map(fields + 1, 0);
    for (int i = 1; i <= fields; ++i) map[i] = new_table->FieldPos(old_table->FieldName(i));
    new_table->PrepareCopy(*old_table, map);
    const uint32_t last = old_table->LastRec();
    new_table->Reserve(last);
    const int threshold = p.refresh_interval - 1;
    old_table->GoTop();
    while (!old_table->EoF()) {
      if (++refresh > threshold) {
        progress.IncrementFileTask(p.label, counter);
        refresh = 0;
      } else {
        ++counter;
      }
      // The estimate changes once a second at most: the clock is read every 64th record,
      // not for each of a million.
      if ((old_table->RecNo() & 63) == 1) {
        const int now = progress.SecondsOfDay();
        if (now > next_estimate) {
          next_estimate = now + 1;
          progress.SetFileRemainingTime(now, old_table->RecNo(), last);
        }
      }
      if (new_table->Append()) {
        ++copied;
        if (const int refused = new_table->CopyFields(*old_table)) {
          ok = false;
          message = FieldPutFailure(refused, new_table->FieldName(refused));
        }
        if (p.rules) p.rules->Apply(*old_table, *new_table);
      } else {
        ok = false;
        message = WriteFailure("Unable to append a record to the file.", p.table_file,
                               new_table->ErrorText());
        if (p.rules && p.rules->StopOnAppendFailure()) break;
      }
      old_table->Skip(1);
    }
    if (p.rules) p.rules->Finish(*new_table, ok, message);
    // A table is never converted into a smaller one: every record the old table holds must
    // have reached the new one before the old may go.
    const uint32_t read = copied + old_table->DeletedRows();  // deleted rows are not copied
    if (ok && (read != old_table->LastRec() || read != expected)) {
      ok = false;
      message = "Only " + std::to_string(read) + " of the " +
                std::to_string(std::max(expected, old_table->LastRec())) +
                " records of the table " + table_path + " could be read; it was left as it was.";
      if (!old_table->ErrorText().empty()) message += " " + old_table->ErrorText();
    }
  }
  if (ok) {
    counter = progress.FileRangeMax();
    progress.IncrementFileTask(p.label, counter);
  }

  // complete: the new table is closed durably (table, memo, folder entry on disk) before it
  // may take the table's name; a table that cannot be made durable counts as a failure.
  // The writer's last windows and the sync of the whole table take long: the window keeps
  // answering meanwhile.
  uint32_t new_records = 0;
  std::string sync_message;
  const bool closed = WhilePumping(progress, [&] {
    Close(old_table);
    if (!new_table) return true;
    new_records = new_table->IsOpen() ? new_table->LastRec() : 0;
    return store.CloseDurably(new_table, sync_message);
  });
  if (!closed && ok) {
    ok = false;
    message = "Unable to write the new " + p.table_file + " to disk: " + sync_message;
  }
  progress.Pump();

  // swap: the record first (its folder sync makes the new table's entries durable too),
  // then the move, then the old table's removal (of a gigabyte, maybe), while the window
  // keeps answering.
  bool swapped = false;
  if (ok) {
    intent.phase = PassPhase::kSwap;
    intent.records = new_records;
    ok = WhilePumping(progress, [&] {
      if (!store.WriteIntent(p.folder, intent, message)) return false;
      if (!(swapped = store.SwapIn(new_path, table_path, message))) return false;
      // After the swap the intent record stays until the old table is gone, so that an
      // interruption or a failed delete is finished by recovery rather than guessed at.
      return store.DeleteFileAndMemo(old_path, message);
    });
  }

  // On failure before the swap, undo: the old table back under its name (a move that
  // stopped half way included), this pass's new table removed, the record removed. The
  // record stays whenever the folder could not be made whole, so that the next run's
  // recovery finishes the work.
  if (!ok && !swapped && begun) {
    std::string second;
    if (!store.UndoPass(p.folder, intent, second)) message += "  " + second;
  } else if (ok && !store.RemoveIntent(p.folder, message)) {
    ok = false;
  }

  if (!ok) message = StepFailure(p.label, message);
  return ok;
}

// A table made empty where the folder has none. It is made as "ZzTmpNew.adt" and takes its
// name only once table and memo are durable, so an interruption never leaves a table whose
// memo file is missing; an existing table is kept, but only when it can be opened.
bool RunTableCreation(const std::string& folder, const std::string& label,
                      const std::string& table_file, const StructureArray& structure,
                      TableStore& store, FileProgress& progress, std::string& message) {
  bool ok = true;
  uint32_t counter = 0;
  const std::string path = KW_FullPath(folder, table_file);
  const std::string new_path = KW_FullPath(folder, kTmpNewTable);
  progress.SetFileStartTime(label);
  progress.SetFileRange(2);
  progress.Pump();
  if (store.FileExists(path)) {
    std::unique_ptr<ConvertTable> probe = store.Open(path);
    if (!probe || !probe->IsOpen()) {
      ok = false;
      message = OpenFailure(path, probe ? probe->ErrorText() : "");
    }
  } else {
    PassIntent intent;
    intent.table_file = table_file;
    intent.creation = true;
    ok = TemporariesFree(store, new_path, KW_FullPath(folder, kTmpOldTable), message);
    const bool begun = ok && store.WriteIntent(folder, intent, message);
    // Made as a pass makes its new table: unsynced, then closed durably; the move's folder
    // sync makes its entries durable.
    std::unique_ptr<ConvertTable> table;
    ok = begun && store.UpdCreateOpenFile(new_path, structure, table, message);
    if (!ok && begun && table) message = OpenFailure(new_path, table->ErrorText());
    std::string sync_message;
    if (!store.CloseDurably(table, sync_message) && ok) {
      ok = false;
      message = "Unable to write the new " + table_file + " to disk: " + sync_message;
    }
    // No "swap" record: the table is empty, so recovery of the "create" record may simply
    // remove whatever of it a crash left (the next run makes it again), wherever the move
    // stood; the move itself syncs the folder before the record goes.
    if (ok) ok = store.RenameFileAndMemo(new_path, path, message);
    std::string second;
    if (!ok && begun) {
      store.UndoPass(folder, intent, second);  // what stays is finished by recovery
    } else if (ok && !store.RemoveIntent(folder, second)) {
      ok = false;
      message = second;
    }
  }
  if (ok) {
    counter = progress.FileRangeMax();
    progress.IncrementFileTask(label, counter);
  }
  progress.Pump();
  if (!ok) message = StepFailure(label, message);
  return ok;
}

}  // namespace tovin
