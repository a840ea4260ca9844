/*
 * Judges a version number against the bounds of this release and builds the texts that the run and
 * "--check" share. Both judgments round every operand to two places before comparing.
 * JudgeSystemVersion tests the lowest bound first, then equality, then later, and gives kUpdate
 * only to what remains. FolderVersionAccepted takes the inclusive range from the lowest release up
 * to this one.
 */
#include "update/versions/version_verdict.h"

#include "shared/numbers.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {
double Rounded(double v) { return KW_RoundReal8(v, 2); }
std::string Ver(double v) { return KW_FmtVersionNumberAsString(v); }
}  // namespace

SystemVersionVerdict JudgeSystemVersion(double version) {
  const double v = Rounded(version), release = Rounded(kThisRelease);
  // Tested before equality, so a record below the lowest release is refused whatever else holds.
  // If kThisRelease were 7.04, a stored 7.039 would round to 7.04 and be judged kInstalled.
  if (v < Rounded(kLowestRelease)) return SystemVersionVerdict::kTooOld;
  if (v == release) return SystemVersionVerdict::kInstalled;
  if (v > release) return SystemVersionVerdict::kLater;
  return SystemVersionVerdict::kUpdate;
}

bool FolderVersionAccepted(double version) {
  const double v = Rounded(version);
  return v >= Rounded(kLowestRelease) && v <= Rounded(kThisRelease);
}

std::string AlreadyInstalledText() {
  return "Version " + Ver(kThisRelease) + " has already been installed.";
}

std::string AlreadyInstalledQuestion() {
  return AlreadyInstalledText() + "\n\nAre you sure you want to continue with this update?";
}

std::string LowestReleaseText() {
  return "Version " + Ver(kLowestRelease) + " must be installed before installing this update.";
}

std::string InvalidFolderVersionText(double version) {
  return "Invalid version data version: (" + Ver(version) + ")";
}

std::string MissingVersionFieldText(const std::string& file, const std::string& path,
                                    const std::string& field) {
  return "The " + file + " " + path + " has no field " + field + ": its version cannot be read.";
}

}  // namespace tovin
