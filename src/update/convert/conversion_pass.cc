// The table conversion pass. The swap is ordered so that a crash or a failure at any point
// leaves every record either under the table's own name or in "ZzTmpOld.adt": the new table
// is durable before it takes the name, and the old one goes only after that.
#include "update/convert/conversion_pass.h"

#include <memory>
#include <vector>

#include "shared/paths.h"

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

}  // namespace

bool RunConversionPass(const ConversionParams& p, TableStore& store, FileProgress& progress,
                       std::string& message) {
  // 1, 2
  bool ok = true;
  uint32_t counter = 0;
  int refresh = 0;
  int next_estimate = 0;
  const std::string table_path = KW_FullPath(p.folder, p.table_file);
  const std::string old_path = KW_FullPath(p.folder, "ZzTmpOld.adt");
  const std::string new_path = KW_FullPath(p.folder, "ZzTmpNew.adt");
  progress.SetFileStartTime(p.label);

  // 3, 4: the new table first, so that a folder that cannot take it is never touched.
  std::unique_ptr<ConvertTable> old_table, new_table;
  const bool new_existed = store.FileExists(new_path);
  ok = store.UpdCreateOpenFile(new_path, p.structure, new_table, message);
  const bool created_new = !new_existed && store.FileExists(new_path);
  if (ok) ok = store.UpdRenameOpenFile(table_path, old_path, old_table, message);

  // 5
  if (ok) {
    progress.SetFileRange(old_table->LastRec());
    progress.Pump();
  }

  // 6
  if (ok) {
    if (p.rules) p.rules->Prepare(*old_table, *new_table);
    const int fields = old_table->FCount();
    std::vector<int> map(fields + 1, 0);
    for (int i = 1; i <= fields; ++i) map[i] = new_table->FieldPos(old_table->FieldName(i));
    new_table->PrepareCopy(*old_table, map);
    const uint32_t last = old_table->LastRec();
    const int threshold = p.refresh_interval - 1;
    old_table->GoTop();
    while (!old_table->EoF()) {
      if (++refresh > threshold) {
        progress.IncrementFileTask(p.label, counter);
        refresh = 0;
      } else {
        ++counter;
      }
      const int now = progress.SecondsOfDay();
      if (now > next_estimate) {
        next_estimate = now + 1;
        progress.SetFileRemainingTime(now, old_table->RecNo(), last);
      }
      if (new_table->Append()) {
        if (const int refused = new_table->CopyFields(*old_table)) {
          ok = false;
          message = FieldPutFailure(refused, new_table->FieldName(refused));
        }
        if (p.rules) p.rules->Apply(*old_table, *new_table);
      } else {
        ok = false;
        message = "Unable to append a record to the file.";
        if (p.rules && p.rules->StopOnAppendFailure()) break;
      }
      old_table->Skip(1);
    }
    if (p.rules) p.rules->Finish(*new_table, ok, message);
  }

  // 7
  if (ok) {
    counter = progress.FileRangeMax();
    progress.IncrementFileTask(p.label, counter);
  }

  // 8: the new table is closed durably (table, memo, folder entry on disk) before it may
  // take the table's name; a table that cannot be made durable counts as a failure.
  Close(old_table);
  if (new_table) {
    std::string sync_message;
    if (!store.CloseDurably(new_table, sync_message) && ok) {
      ok = false;
      message = sync_message;
    }
  }
  progress.Pump();

  // 9: put the new table in place, or the old one back. A failed rename of the new table
  // must not leave the folder without the table, so it falls back to restoring the old.
  if (!store.FileExists(table_path)) {
    if (ok) ok = store.RenameFileAndMemo(new_path, table_path, message);
    if (!ok && store.FileExists(old_path)) {
      std::string second;
      if (!store.RenameFileAndMemo(old_path, table_path, second)) message += "  " + second;
    }
  }

  // 10
  if (ok) {
    ok = store.DeleteFileAndMemo(old_path, message);
  } else if (created_new && store.FileExists(table_path)) {
    // The partial copy this pass made would block every later pass in the folder; the
    // records are safe under the table's name, so it goes.
    std::string ignored;
    store.DeleteFileAndMemo(new_path, ignored);
  }

  // 11
  if (!ok) message = StepFailure(p.label, message);
  return ok;
}

bool RunTableCreation(const std::string& folder, const std::string& label,
                      const std::string& table_file, const StructureArray& structure,
                      TableStore& store, FileProgress& progress, std::string& message) {
  bool ok = true;
  uint32_t counter = 0;
  const std::string path = KW_FullPath(folder, table_file);
  progress.SetFileStartTime(label);
  progress.SetFileRange(2);
  progress.Pump();
  if (!store.FileExists(path)) ok = store.AdsCreateTable(structure, path, message);
  if (ok) {
    counter = progress.FileRangeMax();
    progress.IncrementFileTask(label, counter);
  }
  progress.Pump();
  if (!ok) message = StepFailure(label, message);
  return ok;
}

}  // namespace tovin
