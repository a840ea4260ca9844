// A copy of records from one table into another of a different layout, resolved once for
// the pair of layouts: each record then costs a few byte moves instead of a get and a put
// per field. The result is the one the field-by-field copy through FieldGet and FieldPut
// gives, value for value, except that a NULL stays NULL (FieldGet reads it as the empty
// value); only pairs that need a conversion (or may refuse) still go through those calls.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/field_value.h"
#include "engine/table.h"

namespace tovin {
namespace engine {

class RecordCopy {
 public:
  // map[i] is the position in to of from's field i (i from 1; 0 or less: not copied).
  RecordCopy(const Table& from, const Table& to, const std::vector<int>& map);

  // from's current record into to's current record. 0 when every value was stored, else
  // the position in to of the first value that was refused, or that could not be read
  // (from's ReadFailure says why). values holds one slot per field of from, kept from record
  // to record.
  int Copy(Table& from, Table& to, std::vector<FieldValue>& values) const;

 private:
  // Bytes moved as they are; a text into a wider field moves with blanks after it, a NULL
  // as NULL.
  struct Run {
    uint32_t from_offset, to_offset, length;
  };
  struct Widened {
    uint32_t from_offset, to_offset, from_length, to_length;
  };
  struct Pair {
    int from, to;
  };
  std::vector<Run> runs_;
  std::vector<Widened> widened_;
  std::vector<Pair> converted_;  // in field order, through FieldGet and FieldPut
  int first_ = 0;                // the first position in to a value goes to
};

}  // namespace engine
}  // namespace tovin
