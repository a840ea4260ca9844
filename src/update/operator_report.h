// What "--info" and "--check" find, gathered into plain values: operator.cc renders them as
// text or JSON and nothing else. Gathering only reads, takes no lock but an instant's probe
// of "Access.Dat", and judges through the run's own code (checks, version verdict, engine
// connection, the engine's checks on open), so that --check and a run agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "update/checks/checks.h"

namespace tovin {

class RegStore;

// The server type as the checks find it: not read without a data path; otherwise the code
// of the INI file a run would use, with the reason when it is the default.
struct ServerTypeFound {
  bool read = false;
  std::string name, note;
  std::string Text() const;
};

// A table a run rebuilds, with its records as its header counts them.
struct TableCount {
  std::string table;
  bool counted = false;  // false: the table cannot be read
  uint64_t records = 0;
  // What the pass's copy by name does to its fields (copy_by_name.h).
  std::vector<std::string> starting_empty, dropped;
  // Why the table's step would fail, in the run's words ("" none): the engine refuses the
  // table, or its copy by name would lose a value.
  std::string problem;
};

// What a folder listed in the folder table is to a run. Only a folder that can be read and
// holds no family table is no data folder; one that cannot be read fails.
struct FolderRef {
  std::string name, path;
};

struct InfoFolder {
  std::string name, path;
  FolderKind kind = FolderKind::kNotDataFolder;
  std::string unreadable;  // kUnreadable, kOutside: the run's message for the folder
  // Why a run would fail this data folder at its version record or a table it converts,
  // in the run's words (the tables' own problems are in tables too).
  std::vector<std::string> problems;
  bool have_version = false;
  std::string version;
  std::vector<std::string> pass_files;  // "ZzTmp..." files of a table pass
  std::vector<TableCount> tables;       // each rebuilt table once; counted ones only in text
  std::string moved_aside;              // a table counted from "ZzTmpOld.adt"
};

struct InfoReport {
  std::string data_path, registry_file;
  ServerTypeFound server;
  std::string error;  // no installation to describe: why
  bool update_running = false;
  bool have_system_version = false;
  std::string system_version, version_table;
  std::string version_table_problem;  // why it cannot be read, when it cannot (UnreadableTable)
  std::vector<std::string> system_pass_files;
  bool have_folder_table = false;
  std::string folder_table;
  std::string folder_table_problem;  // as version_table_problem
  // A table a run reads before the data folders (the version table, the folder table) is
  // one it refuses: damaged, without its version field or record, of a structure its pass
  // refuses. (Held by the running update is not that.)
  bool system_refused = false;
  std::vector<InfoFolder> folders;  // the records a run walks, in its order
  std::vector<FolderRef> deleted;   // records marked deleted
  int Count(FolderKind kind) const;
};

// "--info": the installation of registry (null: the process's store) on fs.
InfoReport GatherInfo(FileSystem& fs, RegStore* registry);

// Why the table at path cannot be looked at, for --info, without repeating the path. On
// Windows a table held exclusively (by the running update, say) refuses even a look: that
// is said as such, never as damage.
std::string UnreadableTable(const Status& failure, const std::string& path);

// One check of the system side, in the run's order.
struct CheckStep {
  std::string name;
  bool ok = true;
  std::string message;  // why it failed
  std::string note;     // a word shown under it ("" none)
};

struct CheckFolder {
  std::string name, path;
  bool ok = true;
  bool unreadable = false;
  bool outside = false;  // its FOLD_PATH leads out of the data path
  bool have_version = false;
  std::string version;
  std::vector<std::string> reasons;  // why a run would fail it, in the system's words
  DiskSpaceNeed need;
  std::vector<TableCount> tables;  // each rebuilt table once
  std::vector<std::string> pass_files;
};

struct CheckReport {
  std::string data_path, registry_file;
  ServerTypeFound server;
  std::vector<CheckStep> steps;
  bool system_ok = false;  // every step passed: a run reaches the data folders
  bool have_system_version = false;
  std::string system_version;
  std::vector<std::string> questions;  // what a run would ask
  bool folders_listed = false;
  int skipped_deleted = 0, skipped_other = 0;
  std::vector<CheckFolder> folders;  // data folders and folders that cannot be read
  double estimate = 0;               // seconds, over the folders a run would update

  // The failed steps' messages, then "<folder>: <reason>" for each folder's reasons.
  std::vector<std::string> Reasons() const;
  bool WouldRun() const { return system_ok && Reasons().empty(); }
  bool NeedsYes() const { return WouldRun() && !questions.empty(); }
};

// "--check": every check of a run over the installation, changing nothing.
CheckReport GatherCheck(FileSystem& fs, RegStore* registry);

// The tables a data folder's steps rebuild, each once, in step order.
std::vector<std::string> RebuiltTablesOnce();

// What folder is to a run, as the run's own DataFolderStateOf says, family the path its
// family table has now (a pass may have moved it aside until recovery puts it back).
// Unreadable: reason gets the run's message, with the path and the system's reason.
FolderKind JudgeFolder(FileSystem& fs, const std::string& folder, const std::string& family,
                       std::string& reason);

}  // namespace tovin
