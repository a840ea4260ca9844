// The table structures of this release, as structure arrays (field rows in table order).
// Each accessor builds a fresh array on every call; the caller owns it and may change it.
// Owned by the schema module; the rebuild engine and the conversion steps read them.
#pragma once

#include "update/structure.h"

namespace tovin {

StructureArray ArrayStructureSystem();                // "System.adt", 72 fields
StructureArray ArrayStructureVersion();               // "Version.adt", 8
StructureArray ArrayStructureFamily();                // "Family.adt", 29
StructureArray ArrayStructureAddress();               // "Address.adt", 14
StructureArray ArrayStructureEmail();                 // "Email.adt", 16
StructureArray ArrayStructureEmailAddress();          // "EmailAddress.adt", 6
StructureArray ArrayStructureChild();                 // "Child.adt", 19
StructureArray ArrayStructureChildPreschool();        // "CldPreschool.adt", 13
StructureArray ArrayStructureFeeLevy();               // "FeeLevy.adt", 14
StructureArray ArrayStructureRecurringTransaction();  // "RecurringTran.adt", 12
StructureArray ArrayStructureTransaction();           // "Tran.adt", 18
StructureArray ArrayStructureActualTs();              // "ActualTs.adt", 133
StructureArray ArrayStructureCldBoTs();               // "CldBoTs.adt", 129

}  // namespace tovin
