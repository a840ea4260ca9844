// The two procedures by which a table step installs a table of this release: the table
// conversion pass (new table under "ZzTmpNew.adt", old one moved to "ZzTmpOld.adt", every
// record copied by name and given the table's rules, then the swap) and the table creation
// step (an empty table made when the folder has none). Owned by the convert module.
#pragma once

#include <string>

#include "update/convert/record_rules.h"
#include "update/convert/table_io.h"
#include "update/structure.h"

namespace tovin {

struct ConversionParams {
  std::string folder;      // the folder that holds the table
  std::string label;       // names the step in the progress and in the failure message
  std::string table_file;  // "System.adt" ...
  StructureArray structure;
  // Fields of earlier layouts the rules read by name although structure lacks them
  // (RuleFieldsOf): a table whose copy by name would lose a value is refused before the
  // pass touches it (copy_by_name.h).
  StructureArray rule_fields;
  int refresh_interval = 1;      // the progress is redrawn every n-th record
  RecordRules* rules = nullptr;  // none: the records are only copied
};

// True when the table stands under its name in the new structure with every record
// converted and no temporary file is left. On failure the message reads
// "(" label " File Update) " reason, and the old table is under its name again whenever
// it had been moved.
bool RunConversionPass(const ConversionParams& params, TableStore& store, FileProgress& progress,
                       std::string& message);

// Creates the table empty when no file of that name exists; an existing one is kept as it is.
bool RunTableCreation(const std::string& folder, const std::string& label,
                      const std::string& table_file, const StructureArray& structure,
                      TableStore& store, FileProgress& progress, std::string& message);

// "(" label " File Update) " + message: how every table step words its failure.
std::string StepFailure(const std::string& label, const std::string& message);

// "Unable to update field: 1,234 - Name".
std::string FieldPutFailure(int position, const std::string& name);

}  // namespace tovin
