// The table steps of this release: the thirteen of a data folder's sequence (less the
// version stamp, which the version records own) and the version table of the system folder.
// Each takes the folder and a message, returns false with the message set on failure, and
// opens and closes every table it uses. Owned by the convert module; the update dialog's
// table of steps calls them.
#pragma once

#include <string>

#include "update/convert/table_io.h"

namespace tovin {

struct ConvertContext {
  TableStore& store;
  FileProgress& progress;
};

bool CreateChildPreschoolFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool CreateEmailFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool CreateEmailAddressFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool CreateRecurringTransactionFile(ConvertContext& ctx, const std::string& folder,
                                    std::string& message);
bool UpdateSystemFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool UpdateAddressFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool UpdateFamilyFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool UpdateChildFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool UpdateFeeLevyFile(ConvertContext& ctx, const std::string& folder, std::string& message);
bool UpdateActualTimesheetFile(ConvertContext& ctx, const std::string& folder,
                               std::string& message);
bool UpdateBookingTimesheetFile(ConvertContext& ctx, const std::string& folder,
                                std::string& message);
// system_folder: the installation's system folder (FolderDatSystem).
bool UpdateVersionFile(ConvertContext& ctx, const std::string& system_folder, std::string& message);

// The table steps 1 to 12 of a data folder in their order (step 13, the folder's version
// stamp, follows them), for the dialog's table of steps and the tools.
struct TableStepEntry {
  const char* name;
  bool (*run)(ConvertContext& ctx, const std::string& folder, std::string& message);
};
extern const TableStepEntry kDataFolderTableSteps[12];

}  // namespace tovin
