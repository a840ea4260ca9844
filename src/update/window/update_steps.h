// The table of steps an update run performs: the version-table rebuild of the system folder
// and the thirteen table steps of every data folder, in order. The release's conversion
// module supplies the real table (ReleaseUpdateSteps); tests install their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tovin {

class UpdateDialog;

// A table step: opens and closes its own tables, drives the file progress, and on false
// says why in message (prefixed with its label for table rebuilds).
using FolderStep =
    std::function<bool(UpdateDialog& dialog, const std::string& folder, std::string& message)>;
// A step of the system-folder phase (no folder argument: it works in FolderDatSystem).
using SystemStep = std::function<bool(UpdateDialog& dialog, std::string& message)>;

struct NamedFolderStep {
  std::string name;  // e.g. "UpdateFamilyFile"; for logs and tests
  FolderStep run;
};

struct UpdateSteps {
  SystemStep update_version_file;             // UpdateVersionFile
  std::vector<NamedFolderStep> folder_steps;  // the thirteen, ending with the version stamp
};

// The steps of this release. Defined by the conversion module (src/update/convert); the
// program links it, the run library does not depend on it.
UpdateSteps ReleaseUpdateSteps();

// The frame of this release with stand-ins: steps 1..12 succeed at once, step 13 is
// UpdateFolderVersionNumber, UpdateVersionFile succeeds at once. For tests and for builds
// without the conversion module.
UpdateSteps StandInUpdateSteps();

// The names of the thirteen folder steps, in order.
const std::vector<std::string>& FolderStepNames();

}  // namespace tovin
