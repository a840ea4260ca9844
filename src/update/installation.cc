#include "update/installation.h"

#include "platform/regstore.h"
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

bool RenameFileOver(FileSystem& fs, const std::string& from, const std::string& to) {
  if (!fs.FileExists(from)) return false;
  KW_RemoveHiddenReadOnlyFileAttrib(from, fs);
  // Replace keeps a file under the name at every moment; a plain rename over an existing
  // name is what Replace does on POSIX.
  return fs.Replace(from, to).ok();
}

UpdateInstallation ReadInstallation(FileSystem& fs, RegStore* registry, bool take_previous_ini) {
  UpdateInstallation inst;
  RegStore* store = registry ? registry : RegStore::Default();
  inst.registry_file = store->path();
  KW_Registry reg(KW_Registry::Variant::kUpdate, store);
  inst.data_path = reg.DataFolderGetValue();
  if (inst.data_path.empty()) inst.data_path_problem = reg.DataFolderMissingReason();
  std::string ini = inst.SystemIni();
  if (!inst.data_path.empty()) {
    const std::string previous = KW_FullPath(inst.FolderDatSystem(), "KT6-System.ini");
    if (take_previous_ini) RenameFileOver(fs, previous, ini);
    else if (fs.FileExists(previous)) ini = previous;
  }
  inst.server_type = ReadServerTypeCode(fs, ini);
  return inst;
}

}  // namespace tovin
