// Checks a table's .adm memo file as the genuine engine leaves one it wrote from scratch
// (a table created and filled, or rebuilt by a pass), from the collected facts about the
// layout and apart from src/engine: the tests' own reading of what the engine wrote.
#pragma once

#include <string>
#include <vector>

namespace tovin {
namespace genuine {

struct MemoValues {
  std::vector<std::string> fields;             // the MEMO, BINARY and IMAGE fields, in order
  std::vector<std::vector<std::string>> rows;  // per live row, per such field ("" when empty)
};

// Reads the table's references into its memo file and the memo file itself, and checks:
// - the table: the genuine header and descriptors, its size, references 9 bytes wide, flag
//   0x01 at byte 88 exactly when it has a MEMO, BINARY or IMAGE field, status bytes 0x00,
//   0x04 or 0x05 (deleted);
// - the .adm beside it: a header of 1,024 bytes with the next free block (big-endian) equal
//   to the file's size in blocks rounded up, block size 8 (big-endian), bytes 8-1023 zero;
// - the references of every row (deleted rows too) in record order, field by field: block,
//   length, a zero byte; an empty value is 9 zero bytes; the values lie one after the other
//   from block 128, each from a block boundary, with no gap, no overlap and zero bytes after
//   each value up to the next block, and the file ends where the last value does.
// A table without such a field passes with no values. False with the first fault, naming
// the file, and the row and field where there is one.
bool CheckMemoFile(const std::string& adt_path, MemoValues& values, std::string& message);

}  // namespace genuine
}  // namespace tovin
