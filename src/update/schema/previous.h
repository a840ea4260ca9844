// The structures of the previous release (6.x), from which this release converts. They are
// ours to define: this release's structures without the fields it adds, plus the fields only
// the old tables carry. Used by tovin-mkinstall, the benchmark and the tests that need data
// in the old layout. The update itself neither creates nor requires them: a pass takes any
// structure its copy by name converts (copy_by_name.h).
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

// The previous release's structure and this one's for a table this release rebuilds
// ("Family.adt" ..., any case). False for any other table.
bool RebuiltStructures(const std::string& table_file, StructureArray& previous,
                       StructureArray& current);

}  // namespace tovin
