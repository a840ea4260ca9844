// The fixed header and field descriptors of a table file, read and checked in one place:
// Table::Open and the lock-free look (table_peek.h) both parse a table through this, so the
// layout of docs/table-format.md is known only to table.cc. Engine-internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/table.h"

namespace tovin {
namespace engine {

struct TableHeader {
  char raw[64] = {};  // the fixed header as read
  uint16_t version = 0;
  uint16_t flags = 0;
  bool appending = false;      // records beyond the count may be in the file
  uint32_t header_length = 0;  // the offset of record 1
  uint32_t count = 0;          // committed records
  uint32_t record_length = 0;
  uint32_t memo_block = 0;
  uint64_t memo_committed = 0;  // the memo file's size at the last commit (0: not recorded)
  bool has_memo = false;        // a field is MEMO
  std::vector<FieldDesc> fields;
  // The size a file of exactly the committed records has.
  uint64_t CommittedSize() const {
    return uint64_t(header_length) + uint64_t(count) * record_length;
  }
};

// Reads the header and descriptors from the start of file and checks that they agree with
// each other (not with the file's size, nor the memo file). Ok with header filled; else a
// failure whose code is kErrNotATable, kErrVersion, kErrDamaged (the header or descriptors
// disagree, or the file ends inside them), with their kind and text, or kErrIo with the
// file system's kind and text. Reads only.
Status ReadTableHeader(File& file, TableHeader& header);

// The header length (the offset of record 1) of a table of nfields fields.
uint64_t HeaderLengthFor(size_t nfields);

}  // namespace engine
}  // namespace tovin
