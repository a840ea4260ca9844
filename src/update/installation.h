// The installation one update works on, read once: the data path the registry names, the
// registry file it came from, the server type of the system INI file, and the folder layout
// below the data path. The window, the run, "--info" and "--check" all work from this value;
// nobody reads the data path back from a window control.
#pragma once

#include <string>

#include "platform/fs.h"

namespace tovin {

class RegStore;

struct UpdateInstallation {
  std::string data_path;      // from the registry; "" when not set up
  std::string registry_file;  // the registry store that was read
  // Why the registry gave no data path: the file and what is wrong with it or missing in
  // it. "" when a data path was read.
  std::string data_path_problem;
  // Why the data path the registry gives cannot be used (relative, longer than the system's
  // paths can be, a file): the run, "--check" and "--info" refuse it in these words. "" when
  // it can; data_path is then absolute, resolved by the system's rules (ResolveSystemPath:
  // "\Tovin" on the current drive, "C:/Tovin" as "C:\Tovin"), the one path the checks and
  // the connection use.
  std::string data_path_refusal;
  std::string server_type = "U";  // "R", "I", "L" or "U"

  std::string FolderDat() const;        // data path + "Dat"
  std::string FolderDatSystem() const;  // + "Dat/System"
  std::string FolderTmp() const;        // data path + "Tmp"
  std::string SystemIni() const;        // system folder + "KT-System.ini"
  std::string ServerTypeName() const;   // "Local Database Server" ...
};

// Reads the installation. registry: the store (null: the process's, TOVIN_REGISTRY).
// A "KT6-System.ini" left by the previous release replaces "KT-System.ini" before the server
// type is read when take_previous_ini is true (a run); otherwise (a read-only look) the
// server type is read from the file that a run would use, and nothing is renamed.
UpdateInstallation ReadInstallation(FileSystem& fs, RegStore* registry, bool take_previous_ini);

// The data path of the registry resolved by the system's rules (path becomes absolute), or
// why it cannot be used (path as given): cut short by the registry (cut), longer than the
// system's paths or its names, relative, a file.
std::string ResolveDataPath(FileSystem& fs, std::string& path, bool cut);

// RenameFile of the rebuild engine's family: to is replaced by from; false when from is
// missing or the rename fails.
bool RenameFileOver(FileSystem& fs, const std::string& from, const std::string& to);

}  // namespace tovin
