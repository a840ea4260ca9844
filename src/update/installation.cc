/*
 * Reads where an installation keeps its data and which server type it uses. ReadInstallation takes
 * the data folder from the registry, records why it is missing or, through ResolveDataPath, why it
 * is refused, then picks the system ini file and reads the server type code from it. The folder
 * helpers build every path from data_path, so they point at the resolved folder only when no
 * refusal was recorded.
 */
#include "update/installation.h"

#include <algorithm>

#include "platform/regstore.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "shared/registry.h"
#include "update/checks/server_type.h"

namespace tovin {

std::string UpdateInstallation::FolderDat() const { return KW_FullPath(data_path, "Dat"); }
std::string UpdateInstallation::FolderDatSystem() const {
  return KW_FullPath(FolderDat(), "System");
}
std::string UpdateInstallation::FolderTmp() const { return KW_FullPath(data_path, "Tmp"); }
std::string UpdateInstallation::SystemIni() const {
  return KW_FullPath(FolderDatSystem(), "KT-System.ini");
}
std::string UpdateInstallation::ServerTypeName() const { return ServerTypeNameOf(server_type); }

// False when from does not exist; its hidden and read-only attributes are cleared before the
// replace.
bool RenameFileOver(FileSystem& fs, const std::string& from, const std::string& to) {
  if (!fs.FileExists(from)) return false;
  KW_RemoveHiddenReadOnlyFileAttrib(from, fs);
  // Replace keeps a file under the name at every moment; a plain rename over an existing
  // name is what Replace does on POSIX.
  return fs.Replace(from, to).ok();
}

// Returns "" when the path is accepted, else the operator's message; on acceptance path becomes
// its resolved absolute form. The checks run in order: cut by the registry, total length, longest
// folder name, relative, names a file.
std::string ResolveDataPath(FileSystem& fs, std::string& path, bool cut) {
  const std::string frame = "The Kelvora Tovin path:\n\n";
  // The first 60 characters of the trimmed path, with "..." always added.
  const std::string shown = TrimRight(path).substr(0, 60) + "...";
  if (cut)
    return frame + shown + "\n\nis longer than the 2047 characters the registry gives a path.";
  const size_t length = TrimRight(path).size();
  if (length > SystemMaxPathLength())
    return frame + shown + "\n\nis " + std::to_string(length) +
           " characters long: a path on this system has at most " +
           std::to_string(SystemMaxPathLength()) + ".";
  // Every file system here keeps a name within 255 characters.
  size_t name = 0, longest = 0;
  for (char c : path) {
    // Counts characters since the last separator, either slash resetting it: "/srv/tovin" gives a
    // longest name of 5.
    name = c == '/' || c == '\\' ? 0 : name + 1;
    longest = std::max(longest, name);
  }
  if (longest > 255)
    return frame + shown + "\n\nholds a folder name of " + std::to_string(longest) +
           " characters: a name has at most 255.";
  std::string resolved;
  if (!ResolveSystemPath(path, resolved)) {
    const bool windows = SystemPathStyle() == PathStyle::kWindows;
    return frame + path + "\n\nis relative: the data path must be absolute, for example " +
           (windows ? "C:\\Tovin or \\\\server\\share\\Tovin." : "/srv/tovin.");
  }
  path = resolved;
  // Tested after resolving, so the existence check uses the absolute path.
  if (fs.FileExists(path)) return frame + path + "\n\nis a file, not a folder.";
  return "";
}

UpdateInstallation ReadInstallation(FileSystem& fs, RegStore* registry, bool take_previous_ini) {
  UpdateInstallation inst;
  RegStore* store = registry ? registry : RegStore::Default();
  inst.registry_file = store->path();
  KW_Registry reg(KW_Registry::Variant::kUpdate, store);
  inst.data_path = reg.DataFolderGetValue();
  if (inst.data_path.empty()) inst.data_path_problem = reg.DataFolderMissingReason();
  else
    inst.data_path_refusal = ResolveDataPath(fs, inst.data_path, reg.LastError() == kRegMoreData);
  std::string ini = inst.SystemIni();
  // The previous ini is considered only for an accepted data path: with take_previous_ini it is
  // moved over KT-System.ini, otherwise it is read in place when it exists.
  if (!inst.data_path.empty() && inst.data_path_refusal.empty()) {
    const std::string previous = KW_FullPath(inst.FolderDatSystem(), "KT6-System.ini");
    if (take_previous_ini) RenameFileOver(fs, previous, ini);
    else if (fs.FileExists(previous)) ini = previous;
  }
  inst.server_type = ReadServerTypeCode(fs, ini);
  return inst;
}

}  // namespace tovin
