/*
 * Lines given before Open wait in pending_ and are written in order once Open succeeds. After any
 * failure file_ is null, so every later line is dropped. Each write first moves offset_ to the
 * file's current end if the file has grown.
 */
#include "update/run_log.h"

#include "platform/process.h"
#include "shared/json_text.h"
#include "shared/paths.h"

namespace tovin {

RunLog::RunLog(FileSystem* fs, Clock* clock, FILE* warn, long process_id)
    : fs_(fs ? fs : FileSystem::Default()),
      clock_(clock ? clock : Clock::Default()),
      warn_(warn),
      process_id_(process_id ? process_id : static_cast<long>(CurrentProcessId())) {}

RunLog::~RunLog() {
  if (file_) {
    (void)file_->Sync();
    (void)file_->Close();
  }
}

void RunLog::Fail(const std::string& why) {
  // Dropping the file first makes Writing false and turns every later Write into a no-op.
  file_.reset();
  // Only the first failure sets warning_ and prints it; later failures return here.
  if (!warning_.empty()) return;
  warning_ = "TovinUpd: the log " + (path_.empty() ? std::string(kFileName) : path_) +
             " cannot be written (" + why + "); the update goes on without it.";
  if (warn_) {
    std::fprintf(warn_, "%s\n", warning_.c_str());
    std::fflush(warn_);
  }
}

void RunLog::Open(const std::string& data_path) {
  // A second call does nothing, even when the first had an empty data path.
  if (opened_) return;
  opened_ = true;
  if (data_path.empty()) {
    pending_.clear();
    Fail("no data path is set up");
    return;
  }
  path_ = KW_FullPath(data_path, kFileName);
  const OpenMode mode = fs_->FileExists(path_) ? OpenMode::kReadWrite : OpenMode::kCreateNew;
  Status s = fs_->Open(path_, mode, Share::kAny, file_);
  // Appends start at the file's current size, so an existing log keeps its lines.
  if (s.ok()) s = file_->Size(offset_);
  if (!s.ok()) {
    pending_.clear();
    Fail(s.text());
    return;
  }
  std::vector<std::string> pending;
  // The queue is moved out before writing, so pending_ ends up empty whether or not the writes
  // succeed.
  pending.swap(pending_);
  for (const std::string& entry : pending) Write(entry);
}

void RunLog::Write(const std::string& entry) {
  if (!file_) return;
  // Another copy of the program may append meanwhile (the second copy of a running update
  // logs that it ends): each entry goes after whatever the file holds now.
  uint64_t size = 0;
  // Example: offset_ is 100 and another copy has appended up to 160; this entry is written at 160
  // and offset_ becomes 160 plus its size.
  if (file_->Size(size).ok() && size > offset_) offset_ = size;
  const Status s = file_->Write(offset_, entry.data(), entry.size());
  if (!s.ok()) {
    Fail(s.text());
    return;
  }
  offset_ += entry.size();
}

void RunLog::Line(const std::string& text) {
  const LocalTime t = clock_->Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d [%ld] ", t.year, t.month, t.day,
                t.hour, t.minute, t.second, process_id_);
  std::string entry = stamp;
  const std::string utf8 = TableTextToUtf8(text);
  // Example: "a\r\nb\n\nc" becomes "a\n    b\n\n    c". A trailing newline in text gets no indent,
  // so with the final '\n' the entry ends in an empty line.
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r') continue;
    entry += c;
    // Later lines of a message are indented under its first; empty lines stay empty.
    if (c == '\n' && i + 1 < utf8.size() && utf8[i + 1] != '\n') entry += "    ";
  }
  entry += '\n';
  // A queued entry keeps the time it was made, not the time Open writes it.
  if (!opened_) pending_.push_back(entry);
  else Write(entry);
}

}  // namespace tovin
