// Which tables a conversion pass may take: the pass copies every field by name into this
// release's structure, so any earlier structure converts as long as that copy loses no
// value. The pass, "--check" and "--info" judge a table with these same functions, first by
// its fields alone (JudgeCopyByName), then, for the few fields whose values decide it, by
// the values (ValueFits). Owned by the schema module.
#pragma once

#include <string>
#include <vector>

#include "engine/field_value.h"
#include "update/structure.h"

namespace tovin {

// What the copy by name makes of a table's fields.
struct CopyByName {
  std::vector<std::string> starting_empty;  // this release's fields the table lacks
  std::vector<std::string> dropped;         // the table's fields this release lacks
  // Fields whose values must fit a narrower field or a smaller type: the table's position
  // and name, and the field they go into (or, for a field a rule reads, the type it is read
  // as).
  struct ValueCheck {
    int position = 0;  // 1-based, in the table
    std::string name;
    FieldRow into;
  };
  std::vector<ValueCheck> value_checks;
};

// Judges the fields of table (as the table holds them) against current, this release's
// structure. rule_fields: fields of earlier layouts that the table's record rules read by
// name although current lacks them (RuleFieldsOf). Names match without regard to case, as
// the engine's do. True with copy filled when the copy by name converts the table, perhaps
// subject to value_checks. False with reason naming each field the copy would get wrong (the
// first few), when:
//  - a name holds bytes other than letters, digits and underscore, or comes twice;
//  - a field that current lacks differs in one character from a field of current (or of
//    rule_fields) that the table lacks, with the same type and length: a damaged or renamed
//    field, whose values the copy would leave behind;
//  - values would have to be converted between types the copy cannot convert: text and
//    numbers, or any type but CHARACTER, MEMO, DOUBLE, INTEGER and SHORTINT.
bool JudgeCopyByName(const StructureArray& table, const StructureArray& current,
                     const StructureArray& rule_fields, CopyByName& copy, std::string& reason);

// The same for a table file this release rebuilds ("Family.adt" ..., any case), with its
// structure and rule fields. True with nothing to say for a table it does not rebuild.
bool JudgeRebuiltTable(const std::string& table_file, const StructureArray& table, CopyByName& copy,
                       std::string& reason);

// The fields of earlier layouts the conversion of table_file reads by name: the timesheets'
// Ts_TotEstSubAmt, Ts_TotActSubAmt and Ts_JfaMaxHrs, read as numbers. Empty for the others.
StructureArray RuleFieldsOf(const std::string& table_file);

// Whether value, read from a field of a table, is stored by the copy into the field into
// without losing anything: a text without its trailing blanks no longer than a CHARACTER
// field, a number whole and in range for an INTEGER or SHORTINT. An empty value (a field
// that holds nothing) always fits. On false, why says what the value is ("a text of 45
// characters", "the number 1.5").
bool ValueFits(const FieldValue& value, const FieldRow& into, std::string& why);

// The reason of a refused value, as JudgeCopyByName words its reasons.
std::string ValueRefusal(const CopyByName::ValueCheck& check, uint32_t record,
                         const std::string& why);

// The problems of one table joined as a reason: the first few, then how many more.
std::string JoinedReasons(const std::vector<std::string>& problems);

// Whether every value of the fields in copy.value_checks fits (ValueFits), read from table
// (any table type with GoTop, Skip, EoF, RecNo and FieldGet), from its first record to its
// last. False with reason naming each field that holds a value that does not, and the first
// record that holds one. Leaves the table past its last record.
template <class Table>
bool ValuesFitCopy(Table& table, const CopyByName& copy, std::string& reason) {
  if (copy.value_checks.empty()) return true;
  std::vector<std::string> problems;
  std::vector<bool> refused(copy.value_checks.size(), false);
  FieldValue value;
  std::string why;
  for (table.GoTop(); !table.EoF(); table.Skip(1)) {
    for (size_t i = 0; i < copy.value_checks.size(); ++i) {
      if (refused[i]) continue;
      table.FieldGet(copy.value_checks[i].position, value);
      if (ValueFits(value, copy.value_checks[i].into, why)) continue;
      refused[i] = true;
      problems.push_back(ValueRefusal(copy.value_checks[i], table.RecNo(), why));
    }
  }
  if (problems.empty()) return true;
  reason = JoinedReasons(problems);
  return false;
}

// "starting empty: A, B; dropped: C", or "" when the copy neither adds nor drops a field.
std::string CopyByNameNote(const CopyByName& copy);

// The refusal of a pass whose table the copy by name would get wrong, as the run and the
// look before it word it.
std::string UnexpectedStructureText(const std::string& table_path, const std::string& reason);

}  // namespace tovin
