// Recovery of a folder after an interrupted table pass, and the durable file moves the
// pass and recovery share. Before the update touches a folder it brings back whatever a
// killed or crashed pass left there, guided by the pass's intent record (intent.h), or,
// without one, conservatively by what the leftovers are. Owned by the tables module; the
// protocol is described in docs/table-format.md ("Recovery").
#pragma once

#include <string>
#include <vector>

#include "engine/table_files.h"
#include "platform/fs.h"
#include "update/tables/intent.h"

namespace tovin {

// Brings folder back to a state in which no pass is half done: a swap whose new table was
// complete and durable is finished, any other pass is undone (the old table back under its
// name, the partial new one removed). Nothing that holds the only copy of a record is ever
// removed. notes gets one line per action, for the run's log. False with message (naming
// the table) when a leftover cannot be resolved safely; the folder is then left as found
// from that point on and must not be converted. An intent record that cannot be read or
// trusted fails the folder, with its reason, before anything is changed.
// kUndo: a pass that failed (rather than was interrupted) asks for its own undoing; a swap
// that has not begun to move then puts the old table back rather than finishing.
enum class RecoveryPreference { kFinish, kUndo };
bool RecoverTableFolder(FileSystem& fs, const std::string& folder, std::vector<std::string>& notes,
                        std::string& message,
                        RecoveryPreference preference = RecoveryPreference::kFinish);

// The intent record of folder: written atomically and durably, or removed durably.
bool WriteIntentRecord(FileSystem& fs, const std::string& folder, const PassIntent& intent,
                       std::string& message);
// durable false: the record is erased without a sync of its folder. Only for a pass that
// ends consistently: a record that comes back after a power cut then finds its work done
// and recovery removes it again, and a later pass writes its own record durably before
// any work of its own.
bool RemoveIntentRecord(FileSystem& fs, const std::string& folder, std::string& message,
                        bool durable = true);

// The table files of a pass moved as one unit (table and memo), each step made durable in
// the folder before it returns; the messages are those of KW_RenameFileAndMemo and
// KW_DeleteFileAndMemo, plus the system's reason when the folder cannot be synced.
// sync: engine/table_files.h; kTogether only under the pass's intent record.
bool MoveTableDurably(FileSystem& fs, const std::string& from, const std::string& to,
                      std::string& message, engine::UnitSync sync = engine::UnitSync::kEachStep);
bool RemoveTableDurably(FileSystem& fs, const std::string& path, std::string& message,
                        engine::UnitSync sync = engine::UnitSync::kEachStep);

}  // namespace tovin
