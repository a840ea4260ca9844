/*
 * Turns a run's status rows into the result-list model, with fixed columns, one line per folder,
 * and a warning band when folders were not updated. Setup fills the model, and Show hands it to
 * the view, so Setup must come first.
 */
#include "update/window/status_dialog.h"

#include "update/window/update_dialog.h"

namespace tovin {

void UpdateStatusDialog::Setup(const std::vector<StatusRow>& rows) {
  using Align = ListColumn::Align;
  // The model is reset here so that a second Setup replaces the earlier rows instead of appending
  // to them.
  model_ = ResultListModel();
  model_.caption = "Kelvora Tovin Update Status";
  model_.columns = {{"Folder", Align::kLeft, 100},
                    {"Updated", Align::kCentre, 60},
                    {"Comment", Align::kLeft, 400},
                    {"Location", Align::kLeft, 130},
                    {"Total Time", Align::kLeft, 100}};
  size_t not_updated = 0;
  for (const StatusRow& row : rows) {
    // Only status "I" counts as not updated; any other value, not just "V", shows "Yes".
    bool failed = row.status == "I";
    if (failed) ++not_updated;
    model_.rows.push_back(
        {row.folder_name, failed ? "No" : "Yes", row.comment, row.folder_path, row.elapsed});
  }
  // -1 leaves an empty list with no selection.
  model_.selected_row = rows.empty() ? -1 : 0;
  model_.hint =
      "(Please check the Comment column above for the reason and contact the hotline if you "
      "require help.)";
  model_.warning_shown = not_updated > 0;
  // For example, 2 of 5 rows marked "I" give "Not all the data was updated.", while 5 of 5 give
  // "The data was not updated."
  if (model_.warning_shown)
    model_.warning =
        std::string("WARNING:  ") + (not_updated == rows.size() ? "The data was not updated."
                                                                : "Not all the data was updated.");
}

}  // namespace tovin
