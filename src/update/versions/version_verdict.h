// What a version record means for this release: whether a run goes ahead on the system
// version, asks first, refuses, or needs the override code, and whether a data folder's
// version is one this release converts. The run (versions.cc) and "--check" both judge
// through here, so they cannot disagree; the texts they share are built here too.
#pragma once

#include <string>

namespace tovin {

enum class SystemVersionVerdict {
  kUpdate,     // an earlier release this update converts
  kTooOld,     // below the lowest release it converts from: refused
  kInstalled,  // this release already: a run asks before it goes on
  kLater,      // a later release: only the override code lets a run go on
};

// Versions compare as the record holds them, rounded to two places.
SystemVersionVerdict JudgeSystemVersion(double version);
// A data folder's carer record holds a version this release converts (or this release).
bool FolderVersionAccepted(double version);

// "Version 7.04 has already been installed."
std::string AlreadyInstalledText();
// The question a run asks on kInstalled: the text above and whether to continue.
std::string AlreadyInstalledQuestion();
// "Version 6.00 must be installed before installing this update."
std::string LowestReleaseText();
// "Invalid version data version: (<version>)"
std::string InvalidFolderVersionText(double version);
// A version record without its field ("Carer file", "/d/Carer.adt", "CA_VERNUM"): the table
// and the field named, where reading the missing field as empty would give version 0.00.
std::string MissingVersionFieldText(const std::string& file, const std::string& path,
                                    const std::string& field);

}  // namespace tovin
