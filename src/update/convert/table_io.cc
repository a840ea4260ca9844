/*
 * Default forms of ConvertTable's field copy and typed helpers, built on FieldGet and FieldPut for
 * tables with no engine table behind them, and TableStore's undo of an interrupted pass.
 */
#include "update/convert/table_io.h"

#include "shared/paths.h"

namespace tovin {

void ConvertTable::PrepareCopy(ConvertTable&, const std::vector<int>& map) {
  copy_map_ = map;
  copy_values_.assign(map.size(), FieldValue());
}

int ConvertTable::CopyFields(ConvertTable& from) {
  // Starts at 1 because positions are 1-based; an entry of 0 or below is not copied. With map {0,
  // 3, 0, 1}, from's field 1 goes to 3 and field 3 to 1.
  for (size_t i = 1; i < copy_map_.size(); ++i) {
    if (copy_map_[i] <= 0) continue;
    from.FieldGet(int(i), copy_values_[i]);
    if (!FieldPut(copy_map_[i], copy_values_[i])) return copy_map_[i];
  }
  return 0;
}

double ConvertTable::GetNumberByField(int pos) {
  FieldGet(pos, scratch_);
  return scratch_.kind == FieldValue::Kind::kNumber ? scratch_.number : 0.0;
}

std::string ConvertTable::GetText(int pos) { return Text(pos); }

const std::string& ConvertTable::Text(int pos) {
  FieldGet(pos, scratch_);
  if (scratch_.kind != FieldValue::Kind::kText) scratch_.text.clear();
  return scratch_.text;
}

bool ConvertTable::PutNumberByField(int pos, double n) {
  scratch_.SetNumber(n);
  return FieldPut(pos, scratch_);
}

bool ConvertTable::PutCharsByField(int pos, const char* text, size_t n) {
  scratch_.SetText(std::string(text, n));
  return FieldPut(pos, scratch_);
}

bool TableStore::UndoPass(const std::string& folder, const PassIntent& intent,
                          std::string& message) {
  const std::string table = KW_FullPath(folder, intent.table_file);
  const std::string old_path = KW_FullPath(folder, kTmpOldTable);
  const std::string new_path = KW_FullPath(folder, kTmpNewTable);
  // The old table is renamed back only when its name is free and the moved-aside copy exists, so a
  // table still in place is left as it is.
  if (!FileExists(table) && FileExists(old_path) && !RenameFileAndMemo(old_path, table, message))
    return false;
  if (FileExists(new_path) && !DeleteFileAndMemo(new_path, message)) return false;
  // Reached only once the folder is whole; any earlier failure returns false and keeps the intent
  // record for recovery.
  return RemoveIntent(folder, message);
}

}  // namespace tovin
