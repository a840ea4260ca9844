// The operator's commands around the run: "--info" (the installation as it stands), "--check"
// (every check of a run without changing a byte, with the space and the time it needs) and
// "--result-json" (the result list as JSON). They read the installation through the same
// value and check functions the window's run uses, and hold no lock (the only one taken is an
// instant's probe of "Access.Dat"): a look beside a running update neither waits for it nor
// disturbs it. Their text is folded to 80 columns; the JSON keeps every text whole.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "update/installation.h"

namespace tovin {

class RegStore;
struct StatusRow;

struct OperatorEnv {
  FileSystem* fs = nullptr;     // null: the real file system
  RegStore* registry = nullptr; // null: the process's store (TOVIN_REGISTRY)
};

// "--info": prints the installation (text, or one JSON object) on out: whether an update is
// running now, and the folders as a run walks them (deleted records apart), with the files
// of a table pass as that run's work in progress or as leftovers of an interrupted one. Exit
// code 0, or 1 when there is no installation to describe (the reason on err).
int RunInfo(const OperatorEnv& env, bool json, FILE* out, FILE* err);

// "--check": the pre-flight. Exit code 0 when a run would update every data folder (once
// a Yes/No question it would ask is answered Yes: then the report says an unattended run
// needs --yes), 1 otherwise; the reasons are in the report (and on err for the text form).
int RunCheck(const OperatorEnv& env, bool json, FILE* out, FILE* err);

// The work of one data folder's table steps: each rebuilt table with its records and its
// size after the rebuild.
struct TableWork {
  std::string table;
  uint64_t records = 0;
  uint64_t bytes = 0;  // RebuiltTableSize
};
struct FolderWork {
  std::string folder;
  std::vector<TableWork> tables;
};
// The estimated seconds of a run over this work.
double EstimateSeconds(const std::vector<FolderWork>& work);

// "--result-json FILE": the result rows and the exit code, written whole (a temporary file
// renamed into place). message: why the run did not reach the folders ("" when it did).
bool WriteResultJson(FileSystem& fs, const std::string& path, const std::vector<StatusRow>& rows,
                     int exit_code, const std::string& message, std::string& error);

}  // namespace tovin
