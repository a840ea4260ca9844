// The run's log, "TovinUpd.log" in the data path: every run appends what it checked, what
// each table step did (records and time), every message shown and answer given, what
// recovery brought back and the result rows, so that what happened survives the result
// list. Owned by the program's entry point; the controller and the view decorator write to
// it. A log that cannot be written never stops a run: the first failure is reported once on
// the warning stream and the run goes on without the log. Each line carries the process id,
// so the lines of two copies that append at once can be told apart.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/fs.h"

namespace tovin {

class RunLog {
 public:
  // fs, clock: null for the process defaults. warn: where the one warning goes (null: none).
  // process_id: the id the lines carry; 0 for this process's.
  explicit RunLog(FileSystem* fs = nullptr, Clock* clock = nullptr, FILE* warn = stderr,
                  long process_id = 0);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  // Appends from now on to data_path/TovinUpd.log (created when missing). Lines written
  // before are kept and written first. An empty data path: nowhere to log; warned once.
  void Open(const std::string& data_path);
  // One entry: the time, the process id in brackets, then text; further lines of text indented
  // under it. text is the program's single-byte text (code page 1252, as the view's); the file is
  // UTF-8.
  void Line(const std::string& text);
  // The log file's path once Open was called with a data path; "" before.
  const std::string& Path() const { return path_; }
  // True while lines reach the file.
  bool Writing() const { return file_ != nullptr; }
  // The one warning, when there was one.
  const std::string& Warning() const { return warning_; }

  static constexpr const char* kFileName = "TovinUpd.log";

 private:
  void Fail(const std::string& why);
  void Write(const std::string& entry);

  FileSystem* fs_;
  Clock* clock_;
  FILE* warn_;
  long process_id_;
  std::string path_;
  std::unique_ptr<File> file_;
  uint64_t offset_ = 0;
  bool opened_ = false;
  std::vector<std::string> pending_;
  std::string warning_;
};

}  // namespace tovin
