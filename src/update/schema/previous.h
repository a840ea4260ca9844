// The structures of the previous release (6.x), from which this release converts. They are
// ours to define: this release's structures without the fields it adds, plus the fields only
// the old tables carry. Used by tovin-mkinstall, the benchmark and the tests that need data
// in the old layout; the update itself never creates them, but checks every table against
// them before a pass touches it.
#pragma once

#include <string>

#include "update/structure.h"

namespace tovin {

// System folder.
StructureArray PreviousStructureUser();     // "User.adt"
StructureArray PreviousStructureFolder();   // "Folder.adt": Del_Status, FOLD_NAME, FOLD_PATH
StructureArray PreviousStructureMessage();  // "Message.adt"
StructureArray PreviousStructureVersion();  // "Version.adt" without Ve_CaLabel

// Data folder.
StructureArray PreviousStructureCarer();   // "Carer.adt", holds CA_VERNUM
StructureArray PreviousStructureSystem();  // without the session limit, JFA caps, CCB approval
StructureArray PreviousStructureFamily();  // without the family e-mail fields
// with_code false: the older address book that numbered nothing (no Ad_Code).
StructureArray PreviousStructureAddress(bool with_code);
StructureArray PreviousStructureChild();    // without Ch_EstimateCcr
StructureArray PreviousStructureFeeLevy();  // the single Fe_AdmFee / Fe_AdmUnit levy only
// The timesheets before the subsidy split and the per-day JFA fields: Ts_TotEstSubAmt,
// Ts_TotActSubAmt and the weekly Ts_JfaMaxHrs instead.
StructureArray PreviousStructureActualTs();
StructureArray PreviousStructureCldBoTs();
StructureArray PreviousStructureTransaction();  // unchanged by this release

// Whether a pass may convert a table whose fields are table: every field must be one of the
// previous structure or of this release's (a table converted before is converted again),
// with that structure's type and length, and none of the layout it is in may be missing.
// The layout is this release's when the table has any field that only this release has,
// else the previous one. Names are matched without regard to case, as the engine does. On
// false, reason lists what is wrong ("the field Fa_Code is missing; the field Fa_Cnde is
// unknown"), the first few problems only.
bool ConvertibleStructure(const StructureArray& table, const StructureArray& previous,
                          const StructureArray& current, std::string& reason);

// The two structures a pass accepts for a table this release rebuilds ("Family.adt" ...,
// any case): the previous release's and this one's. False for any other table.
bool RebuiltStructures(const std::string& table_file, StructureArray& previous,
                       StructureArray& current);

// The refusal of a pass whose table is not in a structure it accepts, as the run and the
// look before it word it.
std::string UnexpectedStructureText(const std::string& table_path, const std::string& reason);

}  // namespace tovin
