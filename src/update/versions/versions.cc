// The version records: "Version.adt" of the system folder and "Carer.adt" of each data
// folder. Each operation opens its table exclusively and closes it on every path (the
// RunTable closes when it goes out of scope).
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/checks/checks.h"
#include "update/versions/version_verdict.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

std::string Ver(double v) { return KW_FmtVersionNumberAsString(v); }

}  // namespace

// Reads the first record of Version.adt and judges it. It returns true for kUpdate, for kInstalled
// when the user answers Yes, and for kLater once a valid override code is entered. Every refusal
// leaves its reason in message.
bool UpdateDialog::ValidSystemVersionNumber(std::string& message) {
  std::unique_ptr<RunTable> table =
      tables_->OpenExclusive(KW_FullPath(FolderDatSystem(), "Version.adt"));
  if (!table->IsOpen()) {
    message = OpenRefusal("Unable to obtain exclusive access to the Version file.",
                          KW_FullPath(FolderDatSystem(), "Version.adt"), table->ErrorText());
    return false;
  }
  table->GoTop();
  if (table->EoF()) {
    message = "A record does not exist in the Version file to verify the version.";
    return false;
  }
  // Reports the missing field by name rather than judging a version that was never stored.
  if (!table->HasField("Ve_VerNum")) {
    message = MissingVersionFieldText("Version file", KW_FullPath(FolderDatSystem(), "Version.adt"),
                                      "Ve_VerNum");
    return false;
  }
  double version = ReadNumber(table->GetText("Ve_VerNum"));
  // Closes the exclusive table before any box is shown, so the Version file is not held while the
  // user answers the question or the override prompt.
  table.reset();

  const SystemVersionVerdict verdict = JudgeSystemVersion(version);
  if (verdict == SystemVersionVerdict::kTooOld) {
    message = "Current Data Version: " + Ver(version) +
              "\nThis Update Version: " + Ver(kThisRelease) + "\n\n" + LowestReleaseText() +
              "\n\n"
              "Please contact Kelvora Support on 1 800 555 019.";
    return false;
  }
  if (verdict == SystemVersionVerdict::kInstalled) {
    // Answering No stops the run with the plain installed text, without the question.
    if (!view_.YesNoBox(Trim(caption_), AlreadyInstalledQuestion())) {
      message = AlreadyInstalledText();
      return false;
    }
    return true;
  }
  if (verdict == SystemVersionVerdict::kLater) {
    view_.InfoBox(caption_, "Current Data Version: " + Ver(version) +
                                "\nThis Update Version: " + Ver(kThisRelease) +
                                "\n\nA later version has already been installed.\n\n"
                                "To proceed with this update you will need to obtain a special "
                                "override code from Kelvora Support on 02 5550 4190.");
    // A valid code falls through to the final return true. The trimmed caption becomes the
    // prompt's description.
    if (!app_.ValOverrideCode(*this, TrimRight(caption_))) {
      message =
          "Version: " + Ver(version) + ", which is a later update, has already been installed.";
      return false;
    }
  }
  return true;
}

// Stamps this release into the first record of Version.adt. Both fields are written before Commit,
// and a failed write returns without committing. Ve_BoLabel is written only after Ve_VerNum was
// accepted.
bool UpdateDialog::UpdateSystemVersionNumber(std::string& message) {
  std::unique_ptr<RunTable> table =
      tables_->OpenExclusive(KW_FullPath(FolderDatSystem(), "Version.adt"));
  if (!table->IsOpen()) {
    message = OpenRefusal(
        "Unable to obtain exclusive access to the System Version file to update the version "
        "number.",
        KW_FullPath(FolderDatSystem(), "Version.adt"), table->ErrorText());
    return false;
  }
  table->GoTop();
  if (table->EoF()) {
    message = "A record does not exist in the System Version file to update the version number.";
    return false;
  }
  // A refused write is no stamp: report it rather than claim the release is in place.
  if (!table->PutText("Ve_VerNum", Ver(kThisRelease)) || !table->PutText("Ve_BoLabel", "Booking")) {
    message = "Unable to update field: Ve_VerNum";
    return false;
  }
  // The stamp is in place only once the commit reached the disk.
  if (std::string reason; !table->Commit(reason)) {
    message = "Unable to save the version number in " +
              KW_FullPath(FolderDatSystem(), "Version.adt") + ": " + reason;
    return false;
  }
  return true;
}

// Follows the same open, first-record and field-presence steps as the system check, but no dialog
// is involved, so the table stays open until return. RunFolderSequence calls it both before and
// after the disk-space check.
bool UpdateDialog::ValidFolderVersionNumber(const std::string& folder, std::string& message) {
  std::unique_ptr<RunTable> table = tables_->OpenExclusive(KW_FullPath(folder, "Carer.adt"));
  if (!table->IsOpen()) {
    message = OpenRefusal(
        "Unable to obtain exclusive access to the Carer file to validate the version number.",
        KW_FullPath(folder, "Carer.adt"), table->ErrorText());
    return false;
  }
  table->GoTop();
  if (table->EoF()) {
    message = "A record does not exist in the Carer file to verify the version.";
    return false;
  }
  if (!table->HasField("CA_VERNUM")) {
    message = MissingVersionFieldText("Carer file", KW_FullPath(folder, "Carer.adt"), "CA_VERNUM");
    return false;
  }
  // The value is judged only by range: a version outside the accepted range fails, including this
  // release's own stamp, which passes.
  double version = ReadNumber(table->GetText("CA_VERNUM"));
  if (!FolderVersionAccepted(version)) {
    message = InvalidFolderVersionText(version);
    return false;
  }
  return true;
}

// Mirrors UpdateSystemVersionNumber for one data folder's Carer.adt, writing only CA_VERNUM. The
// stamp counts only after Commit succeeds.
bool UpdateDialog::UpdateFolderVersionNumber(const std::string& folder, std::string& message) {
  std::unique_ptr<RunTable> table = tables_->OpenExclusive(KW_FullPath(folder, "Carer.adt"));
  if (!table->IsOpen()) {
    message = OpenRefusal(
        "Unable to obtain exclusive access to the Carer file to update the version number.",
        KW_FullPath(folder, "Carer.adt"), table->ErrorText());
    return false;
  }
  table->GoTop();
  if (table->EoF()) {
    message = "A record does not exist in the Carer file to update the version number.";
    return false;
  }
  // Stores the text formatted by Ver, the same formatter that the judgments' messages print.
  if (!table->PutText("CA_VERNUM", Ver(kThisRelease))) {
    message = "Unable to update field: CA_VERNUM";
    return false;
  }
  if (std::string reason; !table->Commit(reason)) {
    message =
        "Unable to save the version number in " + KW_FullPath(folder, "Carer.adt") + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace tovin
