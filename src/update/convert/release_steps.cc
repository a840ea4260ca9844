// The steps of this release as the update dialog runs them: each step gets the dialog's
// rebuild operations as its table store and the dialog's file progress as its progress.
#include <memory>

#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/window/update_dialog.h"

namespace tovin {
namespace {

// A TableStore over the update dialog: opening, creating and renaming a table go through the
// dialog's own operations, and each KW_DbServer the dialog hands back is passed to Wrap to become
// a ConvertTable; everything else comes from DbStoreBase, built over the dialog's Fs().
class DialogStore : public DbStoreBase {
 public:
  explicit DialogStore(UpdateDialog& d) : DbStoreBase(d.Fs()), d_(d) {}
  std::unique_ptr<ConvertTable> Open(const std::string& path) override {
    return Wrap(d_.OpenTable(path));
  }
  bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override {
    std::unique_ptr<KW_DbServer> db;
    const bool ok = d_.UpdCreateOpenFile(path, structure, db, message);
    // The table is wrapped whatever ok says, so a table the dialog opened before failing still
    // reaches the caller, as UpdCreateOpenFile allows.
    table = Wrap(std::move(db));
    return ok;
  }
  bool UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override {
    std::unique_ptr<KW_DbServer> db;
    const bool ok = d_.UpdRenameOpenFile(path, new_path, db, message);
    table = Wrap(std::move(db));
    return ok;
  }

 private:
  UpdateDialog& d_;
};

// A FileProgress over the dialog's file bar and texts, holding its own RemainingEstimate, whose
// state belongs to one table at a time.
class DialogProgress : public FileProgress {
 public:
  explicit DialogProgress(UpdateDialog& d) : d_(d) {}
  void SetFileStartTime(const std::string& label) override {
    // Each table starts a fresh estimate, so its remaining time is not worked out from the pace of
    // the table before it.
    estimate_ = RemainingEstimate();
    d_.SetFileStartTime(label);
  }
  void SetFileRange(uint32_t maximum) override { d_.SetFileBarRange(1, static_cast<int>(maximum)); }
  uint32_t FileRangeMax() override {
    const int m = d_.BarMaximum(kIdFileBar);
    // A maximum of zero or below reads as 0, so a negative int is never turned into a huge
    // unsigned range.
    return m > 0 ? static_cast<uint32_t>(m) : 0;
  }
  void IncrementFileTask(const std::string& label, uint32_t& counter) override {
    // The dialog counts in int: the counter is copied in and back out, so the dialog's advance
    // (capped at the bar's maximum) reaches the caller.
    int c = static_cast<int>(counter);
    d_.IncrementFileTask(label, c);
    counter = static_cast<uint32_t>(c);
  }
  void SetFileRemainingTime(int now, uint32_t record, uint32_t last_record) override {
    d_.SetFileRemainingTime(estimate_, now, static_cast<int>(record),
                            static_cast<int>(last_record));
  }
  int SecondsOfDay() override { return d_.SecondsOfDay(); }
  void Pump() override { d_.EventPump(); }
  // Indented by two spaces so that notes sit under the step lines in the log.
  void Note(const std::string& text) override { d_.Log("  " + text); }

 private:
  UpdateDialog& d_;
  RemainingEstimate estimate_;
};

// Turns a convert step into the dialog's step form; since the step is a template argument, each
// use is a plain function that can go into folder_steps. Store, progress and context live on the
// stack for that one step only.
template <bool (*Step)(ConvertContext&, const std::string&, std::string&)>
bool RunOnDialog(UpdateDialog& d, const std::string& folder, std::string& message) {
  DialogStore store(d);
  DialogProgress progress(d);
  ConvertContext ctx{store, progress};
  return Step(ctx, folder, message);
}

}  // namespace

// update_version_file converts the version table of the system folder; folder_steps names each
// data folder step in run order, ending with the folder's version stamp, which the dialog writes
// itself rather than a convert step.
UpdateSteps ReleaseUpdateSteps() {
  UpdateSteps steps;
  steps.update_version_file = [](UpdateDialog& d, std::string& message) {
    return RunOnDialog<UpdateVersionFile>(d, d.FolderDatSystem(), message);
  };
  steps.folder_steps = {
      {"CreateChildPreschoolFile", RunOnDialog<CreateChildPreschoolFile>},
      {"CreateEmailFile", RunOnDialog<CreateEmailFile>},
      {"CreateEmailAddressFile", RunOnDialog<CreateEmailAddressFile>},
      {"CreateRecurringTransactionFile", RunOnDialog<CreateRecurringTransactionFile>},
      {"UpdateSystemFile", RunOnDialog<UpdateSystemFile>},
      {"UpdateAddressFile", RunOnDialog<UpdateAddressFile>},
      {"UpdateFamilyFile", RunOnDialog<UpdateFamilyFile>},
      {"UpdateChildFile", RunOnDialog<UpdateChildFile>},
      {"UpdateAddressFile", RunOnDialog<UpdateAddressFile>},
      {"UpdateFeeLevyFile", RunOnDialog<UpdateFeeLevyFile>},
      {"UpdateActualTimesheetFile", RunOnDialog<UpdateActualTimesheetFile>},
      {"UpdateBookingTimesheetFile", RunOnDialog<UpdateBookingTimesheetFile>},
      {"UpdateFolderVersionNumber",
       [](UpdateDialog& d, const std::string& folder, std::string& message) {
         return d.UpdateFolderVersionNumber(folder, message);
       }},
  };
  return steps;
}

}  // namespace tovin
