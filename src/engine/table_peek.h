// A look at a table without a lock: what its header counts and the texts of some fields,
// for programs that must read a table beside a run that holds it exclusively ("TovinUpd
// --info" and "--check"). Parses the files only through the engine's own codec
// (adt_format.h), with the checks of an open.
// Owned by the engine; callers never read table or memo bytes themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/fs.h"

namespace tovin {
namespace engine {

// A table as its header describes it, with the sizes of its files at the moment of the look.
struct TableSummary {
  uint32_t records = 0;  // as the header counts them (committed rows, deleted ones included)
  uint32_t record_length = 0;
  std::vector<FieldDesc> fields;
  uint64_t file_size = 0;
  uint64_t memo_size = 0;     // 0 without a memo file
  bool has_memo = false;      // a field is MEMO (its memo file may still be missing)
  bool memo_present = false;  // the memo file exists
  // Of the counted records, how many the file holds whole (records, unless it is cut short).
  uint32_t records_in_file = 0;
  // False when the file's size disagrees with what the header counts: a table being
  // appended to, or one that Table::Open would refuse (5027).
  bool settled = true;
};

// Every call below opens the files with Share::kAny and only reads: it takes no lock, never
// waits for a holder, never writes, and a table held exclusively by another handle or
// process reads as well as a free one. The header is read before the file's size, so a
// table that another program appends to reads as its last committed state (the records
// beyond the count are never part of the table); a header and size that disagree are no
// failure: the header's count is reported, settled is false, and records are read only as
// far as the file holds them. Safe to call from any thread with a FileSystem that is
// (each call uses handles of its own). On Windows the share modes are the system's: a table
// held exclusively refuses the look too (5021 kErrInUse, naming the table).
//
// Success with out filled. A failure (out cleared): 5020 (kMissing) for a missing
// table, 5021 held, the header's refusals of an open (5022 not a table, 5023 a type not read,
// 5024 damaged, 5028 bound to a dictionary, 5029 maybe encrypted), 5030 when the file cannot
// be opened or read (with the file system's kind). The memo file is only measured, never
// opened: a missing memo file is memo_present false, not a failure.
Status PeekTable(FileSystem& fs, const std::string& path, TableSummary& out);

// Whether Table::Open would accept the table, found as PeekTable finds its summary (no lock,
// no write): beyond PeekTable's checks, the file's size against its count (5027) and the
// memo file's presence (5025) and header (5026). Success with out filled; else the failure
// (out cleared) with the code and text an open would give.
Status PeekOpenable(FileSystem& fs, const std::string& path, TableSummary& out);

// The deleted rows among the counted ones the file holds, read from their status bytes
// (the whole file is read). A failure as PeekTable's.
Status PeekDeletedRows(FileSystem& fs, const std::string& path, uint32_t& deleted);

// The texts of the CHARACTER fields named (without regard to case) of the first max_records
// live records (deleted rows are skipped), one row per record with one text per name, padded
// as stored, a NULL as blanks; a name the table lacks or that is not CHARACTER reads "".
// Reads at most the records the header counts and the file holds. Success with rows
// filled; a failure (rows cleared) as PeekTable's, or 5032 for a row that is neither live
// nor deleted.
Status PeekTexts(FileSystem& fs, const std::string& path, const std::vector<std::string>& fields,
                 size_t max_records, std::vector<std::vector<std::string>>& rows);

// The size of a settled table file of these fields (laid out as ParseFieldDefinitions does)
// holding records records, without its memo file: what a rebuild into them writes.
uint64_t SettledTableSize(const std::vector<FieldDesc>& fields, uint64_t records);

}  // namespace engine
}  // namespace tovin
