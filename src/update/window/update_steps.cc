#include "update/window/update_steps.h"

#include "update/window/update_dialog.h"

namespace tovin {

const std::vector<std::string>& FolderStepNames() {
  // A function-local static is built once, on the first call. It lives to the end of the program,
  // so callers may keep the returned reference.
  static const std::vector<std::string> names = {
      "CreateChildPreschoolFile",  "CreateEmailFile",
      "CreateEmailAddressFile",    "CreateRecurringTransactionFile",
      "UpdateSystemFile",          "UpdateAddressFile",
      "UpdateFamilyFile",          "UpdateChildFile",
      "UpdateAddressFile",         "UpdateFeeLevyFile",
      "UpdateActualTimesheetFile", "UpdateBookingTimesheetFile",
      "UpdateFolderVersionNumber"};
  return names;
}

UpdateSteps StandInUpdateSteps() {
  UpdateSteps steps;
  steps.update_version_file = [](UpdateDialog&, std::string&) { return true; };
  const auto& names = FolderStepNames();
  // The loop stops one short of the end. With thirteen names, i runs from 0 to 11, and the last
  // name is left for the real step below.
  for (size_t i = 0; i + 1 < names.size(); ++i)
    steps.folder_steps.push_back(
        {names[i], [](UpdateDialog&, const std::string&, std::string&) { return true; }});
  // names.back() is the final name. Its lambda forwards folder and message to the dialog and
  // returns the dialog's verdict unchanged.
  steps.folder_steps.push_back(
      {names.back(), [](UpdateDialog& d, const std::string& folder, std::string& message) {
         return d.UpdateFolderVersionNumber(folder, message);
       }});
  return steps;
}

}  // namespace tovin
