// The structure array: the ordered field rows that describe a table of this release.
// The schemas produce them, the rebuild engine creates tables from them.
#pragma once

#include <string>
#include <vector>

namespace tovin {

struct FieldRow {
  std::string name;  // e.g. "Ts_StdHrsMon"
  std::string type;  // CHARACTER, DOUBLE, INTEGER, SHORTINT or MEMO, as the schema holds it
  int length = 0;
  int decimals = 0;
};

using StructureArray = std::vector<FieldRow>;

}  // namespace tovin
