// The operator's commands around the run: "--info" (the installation as it stands), "--check"
// (every check of a run without changing a byte, with the space and the time it needs) and
// "--result-json" (the result list as JSON). What the first two find is gathered into plain
// values (operator_report.h) and rendered here as text or JSON. The text is folded to the
// width of a terminal, never inside a path; to a pipe or a file it is not folded at all. The
// JSON keeps every text whole.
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
  FileSystem* fs = nullptr;      // null: the real file system
  RegStore* registry = nullptr;  // null: the process's store (TOVIN_REGISTRY)
  // The terminal widths the text of out and err is folded to; 0: not a terminal, no folding.
  size_t out_columns = 0, err_columns = 0;
};

// Text folded to width columns (0: as it is). A long line breaks at a blank; a word or path
// wider than the room stays whole. The blanks inside paths (any of paths found in the
// text) never break. The continuation lines line up under the value of a "Label: value"
// line, under the text of an indented paragraph, or two columns further in.
std::string FoldText(const std::string& text, size_t width,
                     const std::vector<std::string>& paths = {});

// "--info": prints the installation (text, or one JSON object) on out: whether an update is
// running now, and the folders as a run walks them (deleted records apart), with the files
// of a table pass as that run's work in progress or as leftovers of an interrupted one. Every
// table it reads is judged as the run judges it. Exit code 0, or 1 when there is no
// installation to describe (the reason on err) or a table a run reads before the data
// folders (the version table, the folder table) is one the run refuses.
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
// renamed into place, the folder synced). message: why the run did not reach the folders
// ("" when it did).
bool WriteResultJson(FileSystem& fs, const std::string& path, const std::vector<StatusRow>& rows,
                     int exit_code, const std::string& message, std::string& error);

}  // namespace tovin
