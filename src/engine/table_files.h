// The files of one table as a unit: the table file and, when it has MEMO fields, its memo
// file. The engine owns their names and how they move: every part of the system that
// renames, removes or syncs a table does it here, so the two files never part.
//
// The unit's identity is its table file: the memo file is always moved before, and removed
// after, its table file, each step made durable (its folder synced) before the next. So
// after a crash at any point, wherever the table file is, its memo file is beside it or
// still at the name the move came from; a memo file without a table file beside it is
// either one that was about to be removed or one that went ahead of its table.
//
// Thread rule: any thread, one call at a time per table. Nothing here takes or waits for a
// lock (renames and removals do not look at locks on POSIX): the caller holds the
// installation's access lock and has closed its own handles on the table.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {
namespace engine {

// The memo file of a table path: the extension of the last path component replaced by
// ".adm" (added when that component has no "."): "d/T.adt" -> "d/T.adm",
// "d/My.Data/T" -> "d/My.Data/T.adm"; on Windows "\" and a drive's ":" end a folder too
// ("C:\My.Data\T" -> "C:\My.Data\T.adm"). The one definition the engine uses.
std::string MemoPathOf(const std::string& table_path);

// How a move or removal of a unit reaches the disk. kEachStep: as described at the top,
// each file's step durable before the next. kTogether: both files renamed (or removed),
// then their folder synced once; the call still returns only once both steps are on disk,
// but a crash before that may find either of the two done without the other. Only for a
// caller whose own durable record lets a recovery finish or undo the move whichever file
// it finds moved (the update's table pass under its intent record). kLater: both files
// renamed (or removed) and nothing synced; only for such a caller whose next durable step
// syncs the same folder, and which counts on the move only from then on.
enum class UnitSync { kEachStep, kTogether, kLater };

// Moves the table at from (its table file and, when present, its memo file) to to, durably.
// replace false: fails with kind kExists, and nothing moves, when to's table file exists or
// from's memo file would land on an existing one. replace true: an existing table at to is replaced
// in one step per file (rename(2) over it; the target is never removed first). When the moved table
// declares no MEMO fields, a memo file left at to's memo name (the replaced table's) is removed
// after the table file moved, so it never pairs with a table it does not belong to. Order, each
// step durable before the next: the memo file moves (folder synced), then the table file (folder
// synced). A crash between the two leaves from's table file with its memo already at to's memo
// name; repeating the call then finishes the move: a memo missing at from while one exists at to is
// taken as moved ahead, and only the table file moves. Success: both files are under the new name
// and the folder entries are on disk. Failure: its text names the file and the reason, its kind
// says what it was (kMissing when from has no table file); the step that failed and those after it
// did not happen.
Status MoveTable(FileSystem& fs, const std::string& from, const std::string& to, bool replace,
                 UnitSync sync = UnitSync::kEachStep);

// Removes the table at path durably: the table file first (folder synced), then its memo
// file (folder synced). Either may be missing already (a crash may have taken one): success
// means neither exists afterwards and that is on disk. A file that cannot be removed (a
// read-only one: kDenied) fails the call, and nothing after it is removed.
Status RemoveTable(FileSystem& fs, const std::string& path, UnitSync sync = UnitSync::kEachStep);

// Finishes a move from from to to that was cut short, whichever of the two files went first
// (this engine moves the memo first; earlier programs moved the table file first): each
// file of the unit still under from moves to its name under to, the memo before the table
// file, each step durable as sync says. Nothing is ever moved over an existing file: when
// a file still under from finds its name under to taken, the call fails with kExists
// before anything moves. Nothing left under from is no failure. moved: whether a file moved.
Status FinishTableMove(FileSystem& fs, const std::string& from, const std::string& to, bool& moved,
                       UnitSync sync = UnitSync::kEachStep);

// Removes, durably, a memo file at path's memo name that has no table file beside it: one
// that went ahead of a table file that never followed. When the table file is there the
// memo is its own and nothing is removed. removed: whether a memo file was removed.
Status RemoveMemoWithoutTable(FileSystem& fs, const std::string& path, bool& removed);

// Makes the table at path durable as it stands: its table file, its memo file when there is
// one, and their folder's entries are synced. Works while the table is open through another
// handle of this process (the data reaches the disk whoever wrote it). Fails with kMissing
// when the table file does not exist.
Status SyncTable(FileSystem& fs, const std::string& path);

// The folder part of a path ("." when there is none): the folder whose entries a rename,
// creation or removal of path changes.
std::string FolderOfPath(const std::string& path);

}  // namespace engine
}  // namespace tovin
