/*
 * Defines the release's table steps: four create a new empty table from its structure, and the
 * others defined here each convert one existing table through RunConversionPass with that table's
 * record rules. Pass gathers a step's folder, label, table file, target structure, the rule fields
 * registered for that file, the refresh interval and the rules into ConversionParams, and hands
 * them to the pass with the context's store and progress. Each rules object lives on its step's
 * stack and is lent by pointer, so it is valid only for that one pass. kDataFolderTableSteps lists
 * the data folder steps by name in their run order.
 */
#include "update/convert/steps.h"

#include "update/convert/conversion_pass.h"
#include "update/convert/record_rules.h"
#include "update/schema/copy_by_name.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

bool Pass(ConvertContext& ctx, const std::string& folder, const char* label, const char* table_file,
          StructureArray structure, int refresh, RecordRules* rules, std::string& message) {
  ConversionParams p;
  p.folder = folder;
  p.label = label;
  p.table_file = table_file;
  p.structure = std::move(structure);
  // Looked up by the table file name, so each table gets the rule fields of its own file.
  p.rule_fields = RuleFieldsOf(table_file);
  // The steps pass 1 for the small tables, 5 for System and FeeLevy and 20 for the two timesheet
  // tables.
  p.refresh_interval = refresh;
  p.rules = rules;
  return RunConversionPass(p, ctx.store, ctx.progress, message);
}

}  // namespace

bool CreateChildPreschoolFile(ConvertContext& ctx, const std::string& folder,
                              std::string& message) {
  return RunTableCreation(folder, "Child Preschool", "CldPreschool.adt",
                          ArrayStructureChildPreschool(), ctx.store, ctx.progress, message);
}

bool CreateEmailFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  return RunTableCreation(folder, "Email", "Email.adt", ArrayStructureEmail(), ctx.store,
                          ctx.progress, message);
}

bool CreateEmailAddressFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  return RunTableCreation(folder, "Email Address", "EmailAddress.adt", ArrayStructureEmailAddress(),
                          ctx.store, ctx.progress, message);
}

bool CreateRecurringTransactionFile(ConvertContext& ctx, const std::string& folder,
                                    std::string& message) {
  return RunTableCreation(folder, "Recurring Transaction", "RecurringTran.adt",
                          ArrayStructureRecurringTransaction(), ctx.store, ctx.progress, message);
}

bool UpdateSystemFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  // On the stack: the pointer handed to Pass is valid only until this step returns.
  SystemRules rules;
  return Pass(ctx, folder, "System", "System.adt", ArrayStructureSystem(), 5, &rules, message);
}

bool UpdateFamilyFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  FamilyRules rules;
  return Pass(ctx, folder, "Family", "Family.adt", ArrayStructureFamily(), 1, &rules, message);
}

bool UpdateChildFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  ChildRules rules;
  return Pass(ctx, folder, "Child", "Child.adt", ArrayStructureChild(), 1, &rules, message);
}

bool UpdateFeeLevyFile(ConvertContext& ctx, const std::string& folder, std::string& message) {
  FeeLevyRules rules;
  return Pass(ctx, folder, "Fee Levy", "FeeLevy.adt", ArrayStructureFeeLevy(), 5, &rules, message);
}

bool UpdateActualTimesheetFile(ConvertContext& ctx, const std::string& folder,
                               std::string& message) {
  // A separate rules object per timesheet table, since its layout flags are set from the old table
  // of its own pass.
  TimesheetRules rules;
  return Pass(ctx, folder, "Actual Timesheet", "ActualTs.adt", ArrayStructureActualTs(), 20, &rules,
              message);
}

bool UpdateBookingTimesheetFile(ConvertContext& ctx, const std::string& folder,
                                std::string& message) {
  // Same rules class as the actual timesheet, a fresh object whose Prepare reads the booking
  // table's own layout.
  TimesheetRules rules;
  return Pass(ctx, folder, "Booking Timesheet", "CldBoTs.adt", ArrayStructureCldBoTs(), 20, &rules,
              message);
}

// The version table lives in the system folder, not a data folder; the dialog passes
// FolderDatSystem here.
bool UpdateVersionFile(ConvertContext& ctx, const std::string& system_folder,
                       std::string& message) {
  VersionRules rules;
  return Pass(ctx, system_folder, "Updating Version File", "Version.adt", ArrayStructureVersion(),
              1, &rules, message);
}

// The size must match the declaration in steps.h; the folder's version stamp is not an entry.
const TableStepEntry kDataFolderTableSteps[12] = {
    {"CreateChildPreschoolFile", CreateChildPreschoolFile},
    {"CreateEmailFile", CreateEmailFile},
    {"CreateEmailAddressFile", CreateEmailAddressFile},
    {"CreateRecurringTransactionFile", CreateRecurringTransactionFile},
    {"UpdateSystemFile", UpdateSystemFile},
    {"UpdateAddressFile", UpdateAddressFile},
    {"UpdateFamilyFile", UpdateFamilyFile},
    {"UpdateChildFile", UpdateChildFile},
    {"UpdateAddressFile", UpdateAddressFile},
    {"UpdateFeeLevyFile", UpdateFeeLevyFile},
    {"UpdateActualTimesheetFile", UpdateActualTimesheetFile},
    {"UpdateBookingTimesheetFile", UpdateBookingTimesheetFile},
};

}  // namespace tovin
