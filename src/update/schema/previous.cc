// Each previous structure is written as the edit that this release made to it, so the two
// cannot drift apart: the fields the release added are taken out, the fields it dropped put
// back where they stood.
#include "update/schema/previous.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "update/schema/structures.h"

namespace tovin {
namespace {

// Removes every row whose name equals one of names exactly, case included; a name that is not
// present changes nothing. s is taken by value, so the caller's array is untouched.
StructureArray Without(StructureArray s, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    s.erase(std::remove_if(s.begin(), s.end(), [&](const FieldRow& r) { return r.name == n; }),
            s.end());
  }
  return s;
}

// Inserts row right after the field named after (which must exist).
void InsertAfter(StructureArray& s, const std::string& after, FieldRow row) {
  auto it = std::find_if(s.begin(), s.end(), [&](const FieldRow& r) { return r.name == after; });
  // When after is missing, it stays end() and the row is appended, so the field still appears, at
  // the end of the array.
  s.insert(it == s.end() ? it : it + 1, std::move(row));
}

StructureArray OldTimesheet(StructureArray s) {
  s = Without(std::move(s),
              {"Ts_24HrOverride", "Ts_24HrBal",      "Ts_JfaIndicator", "Ts_JfaMaxHrsMon",
               "Ts_JfaMaxHrsTue", "Ts_JfaMaxHrsWed", "Ts_JfaMaxHrsThu", "Ts_JfaMaxHrsFri",
               "Ts_JfaMaxHrsSat", "Ts_JfaMaxHrsSun", "Ts_JfaDays",      "Ts_JfaHrsMon",
               "Ts_JfaHrsTue",    "Ts_JfaHrsWed",    "Ts_JfaHrsThu",    "Ts_JfaHrsFri",
               "Ts_JfaHrsSat",    "Ts_JfaHrsSun",    "Ts_JfaHrsTot",    "Ts_ActCcbAmt",
               "Ts_ActJfaAmt",    "Ts_ActCcrAmt",    "Ts_ActOthSubAmt", "Ts_ActTotSubAmt",
               "Ts_EstCcbAmt",    "Ts_EstJfaAmt",    "Ts_EstCcrAmt",    "Ts_EstOthSubAmt",
               "Ts_EstTotSubAmt", "Ts_CcbAmt",       "Ts_JfaAmt",       "Ts_CcrAmt"});
  InsertAfter(s, "Ts_CarerNonStdRate", {"Ts_JfaMaxHrs", "DOUBLE", 8, 0});
  InsertAfter(s, "Ts_TotSubAmt", {"Ts_TotEstSubAmt", "DOUBLE", 8, 0});
  // This must follow the line before it: Ts_TotActSubAmt is placed after Ts_TotEstSubAmt, which
  // that line inserts. In the other order the anchor would be missing and the field would land at
  // the end.
  InsertAfter(s, "Ts_TotEstSubAmt", {"Ts_TotActSubAmt", "DOUBLE", 8, 0});
  return s;
}

// Folds only ASCII letters, so "FAMILY.ADT" and "family.adt" both match "Family.adt" in
// RebuiltStructures.
std::string Folded(std::string s) {
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return s;
}

}  // namespace

bool RebuiltStructures(const std::string& table_file, StructureArray& previous,
                       StructureArray& current) {
  // The table is built on the first call. Each entry pairs a file name with functions that build
  // its two structures, and these run afresh on every match, so callers get their own arrays.
  static const struct {
    const char* name;
    StructureArray (*previous)();
    StructureArray (*current)();
  } kRebuilt[] = {
      {"System.adt", PreviousStructureSystem, ArrayStructureSystem},
      // The older address book, without Ad_Code; one that has it is in this release's.
      {"Address.adt", [] { return PreviousStructureAddress(false); }, ArrayStructureAddress},
      {"Family.adt", PreviousStructureFamily, ArrayStructureFamily},
      {"Child.adt", PreviousStructureChild, ArrayStructureChild},
      {"FeeLevy.adt", PreviousStructureFeeLevy, ArrayStructureFeeLevy},
      {"ActualTs.adt", PreviousStructureActualTs, ArrayStructureActualTs},
      {"CldBoTs.adt", PreviousStructureCldBoTs, ArrayStructureCldBoTs},
      {"Version.adt", PreviousStructureVersion, ArrayStructureVersion},
  };
  const std::string wanted = Folded(table_file);
  // The first entry whose folded name matches wins. With no match, previous and current are left
  // as they were and the result is false.
  for (const auto& t : kRebuilt) {
    if (Folded(t.name) != wanted) continue;
    previous = t.previous();
    current = t.current();
    return true;
  }
  return false;
}

// Written out in full, not derived from a current structure; kRebuilt does not list it.
StructureArray PreviousStructureUser() {
  return {{"Del_Status", "CHARACTER", 1, 0}, {"Us_UserId", "CHARACTER", 8, 0},
          {"Us_Name", "CHARACTER", 30, 0},   {"Us_Password", "CHARACTER", 10, 0},
          {"Us_Level", "SHORTINT", 2, 0},    {"LockCnt", "SHORTINT", 2, 0}};
}

StructureArray PreviousStructureFolder() {
  return {{"Del_Status", "CHARACTER", 1, 0},
          {"FOLD_NAME", "CHARACTER", 30, 0},
          {"FOLD_PATH", "CHARACTER", 60, 0},
          {"LockCnt", "SHORTINT", 2, 0}};
}

StructureArray PreviousStructureMessage() {
  return {{"Del_Status", "CHARACTER", 1, 0},
          {"Me_Code", "CHARACTER", 8, 0},
          {"Me_Date", "CHARACTER", 8, 0},
          {"Me_Text", "MEMO", 9, 0},
          {"LockCnt", "SHORTINT", 2, 0}};
}

// Version.adt is in kRebuilt, so this is the previous structure RebuiltStructures returns for it.
StructureArray PreviousStructureVersion() {
  return Without(ArrayStructureVersion(), {"Ve_CaLabel"});
}

StructureArray PreviousStructureCarer() {
  return {{"Del_Status", "CHARACTER", 1, 0}, {"CA_CODE", "CHARACTER", 5, 0},
          {"CA_SNAME", "CHARACTER", 30, 0},  {"CA_FNAME", "CHARACTER", 25, 0},
          {"CA_VERNUM", "CHARACTER", 8, 0},  {"LockCnt", "SHORTINT", 2, 0}};
}

StructureArray PreviousStructureSystem() {
  return Without(ArrayStructureSystem(),
                 {"Sy_MaxHoursPerSession", "Sy_JfaHourlyCap1", "Sy_JfaHourlyCap2",
                  "Sy_CcbApprovalId", "Sy_CcbApprovalStartDate"});
}

StructureArray PreviousStructureFamily() {
  return Without(ArrayStructureFamily(), {"Fa_Email", "Fa_DoNotEmailReports"});
}

// with_code true gives this release's address book unchanged; kRebuilt asks for false.
StructureArray PreviousStructureAddress(bool with_code) {
  return with_code ? ArrayStructureAddress() : Without(ArrayStructureAddress(), {"Ad_Code"});
}

StructureArray PreviousStructureChild() {
  return Without(ArrayStructureChild(), {"Ch_EstimateCcr"});
}

StructureArray PreviousStructureFeeLevy() {
  return Without(ArrayStructureFeeLevy(),
                 {"Fe_AdmFixedFee", "Fe_AdmVarFee", "Fe_AdmVarUnit", "Fe_AdmMinFee"});
}

// Both timesheet tables get the same edit, each applied to its own current structure.
StructureArray PreviousStructureActualTs() { return OldTimesheet(ArrayStructureActualTs()); }
StructureArray PreviousStructureCldBoTs() { return OldTimesheet(ArrayStructureCldBoTs()); }
// Equal to the current structure; kRebuilt does not list it.
StructureArray PreviousStructureTransaction() { return ArrayStructureTransaction(); }

}  // namespace tovin
