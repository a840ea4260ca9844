// UpdateStatusDialog: the result list of a run, one row per data folder, with the warning
// band when not every folder was updated. Lays the list out; the face draws it.
#pragma once

#include <vector>

#include "update/ui/view.h"

namespace tovin {

struct StatusRow;

class UpdateStatusDialog {
 public:
  explicit UpdateStatusDialog(UpdateView& view) : view_(view) {}
  void Setup(const std::vector<StatusRow>& rows);
  void Show() { view_.ShowResultList(model_); }
  const ResultListModel& Model() const { return model_; }

 private:
  UpdateView& view_;
  ResultListModel model_;
};

}  // namespace tovin
