/*
 * Turns what GatherInfo and GatherCheck find in the installation into the output of "--info" and
 * "--check", and writes a finished run's result list for "--result-json". RunInfo and RunCheck
 * pick the file system, gather one report, and render it one of two ways: as an ordered JSON
 * object on stdout, or as text passed through FoldText for the terminal's width. The exit code
 * depends only on the report. Every table text that goes into JSON is converted to UTF-8 first.
 * EstimateSeconds gives the time figure that a CheckReport carries.
 */
#include "update/operator.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "shared/json_text.h"
#include "shared/numbers.h"
#include "update/operator_report.h"
#include "update/schema/copy_by_name.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

using Json = nlohmann::ordered_json;

// Every string that enters a Json value passes through this, because nlohmann's dump throws on
// bytes that are not valid UTF-8 by default, and table text is not stored as UTF-8.
std::string U8(const std::string& table_text) { return TableTextToUtf8(table_text); }

Json U8List(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& t : texts) out.push_back(U8(t));
  return out;
}

// Blanks inside a path while the text is folded: no break falls there.
constexpr char kPathBlank = '\x1f';

// " a b c"
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

std::string Bytes(uint64_t n) { return KW_FileSize2Str(double(n)); }

// Rounds to whole seconds and shows at most two units: 3725 gives "1 h 02 min" (3725/3600 = 1,
// 3725/60 % 60 = 2), 125 gives "2 min 05 s", and 59.6 rounds to 60 and gives "1 min 00 s".
std::string Duration(double seconds) {
  long s = std::lround(seconds);
  char buf[32];
  if (s >= 3600) std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s / 60 % 60);
  else if (s >= 60) std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
  else std::snprintf(buf, sizeof buf, "%ld s", s);
  return buf;
}

void Print(FILE* out, const std::string& text) { std::fputs(text.c_str(), out); }

// A message of several lines under a label: the later lines indented by indent, the empty
// lines between paragraphs left empty.
std::string Indented(const std::string& text, const std::string& indent) {
  // Empty parts get no indent, so "a\n\nb" with indent "  " becomes "a\n\n  b". The first part is
  // never indented, because it continues the label's line.
  std::string out;
  size_t pos = 0;
  for (bool first = true;; first = false) {
    const size_t end = text.find('\n', pos);
    const std::string part = text.substr(pos, end == std::string::npos ? end : end - pos);
    out += (first || part.empty() ? "" : indent) + part;
    if (end == std::string::npos) break;
    out += '\n';
    pos = end + 1;
  }
  return out;
}

void PutServerType(Json& j, const ServerTypeFound& f) {
  // "server_type" is null when the INI file gave no type. The note is written either way, since it
  // says why.
  j["server_type"] = f.read ? Json(f.name) : Json(nullptr);
  j["server_type_note"] = U8(f.note);
}

// "System=1 Address=20 ..." of the tables counted; "?" for one that cannot be read when
// unread_too.
std::string Counts(const std::vector<TableCount>& tables, bool unread_too) {
  // Dropping the last four characters turns "System.adt" into "System". With System.adt counted at
  // 1 and Address.adt uncounted, this gives " System=1" when unread_too is false and " System=1
  // Address=?" when it is true.
  std::string out;
  for (const TableCount& t : tables)
    if (t.counted || unread_too)
      out += " " + t.table.substr(0, t.table.size() - 4) + "=" +
             (t.counted ? std::to_string(t.records) : std::string("?"));
  return out;
}

// "  Family.adt: starting empty: Fa_Email, ...; dropped: ...\n" for each table whose copy by
// name adds or drops a field.
std::string CopyNotes(const std::vector<TableCount>& tables) {
  std::string out;
  for (const TableCount& t : tables) {
    // A CopyByName holding only the two lists is enough for CopyByNameNote to word it. An empty
    // note means the copy neither adds nor drops a field, and the table gets no line.
    CopyByName copy;
    copy.starting_empty = t.starting_empty;
    copy.dropped = t.dropped;
    const std::string note = CopyByNameNote(copy);
    if (!note.empty()) out += "  " + t.table + ": " + note + "\n";
  }
  return out;
}

void PutCopy(Json& j, const TableCount& t) {
  j["starting_empty"] = U8List(t.starting_empty);
  j["dropped"] = U8List(t.dropped);
  j["problem"] = t.problem.empty() ? Json(nullptr) : Json(U8(t.problem));
}

// These paths go to FoldText so that a blank inside one of them is never used as a line break.
std::vector<std::string> InfoPaths(const InfoReport& r) {
  std::vector<std::string> paths = {r.data_path, r.registry_file, r.version_table, r.folder_table};
  for (const InfoFolder& f : r.folders) paths.push_back(f.path);
  for (const FolderRef& f : r.deleted) paths.push_back(f.path);
  return paths;
}

std::vector<std::string> CheckPaths(const CheckReport& r) {
  std::vector<std::string> paths = {r.data_path, r.registry_file};
  for (const CheckFolder& f : r.folders) paths.push_back(f.path);
  return paths;
}

Json InfoJson(const InfoReport& r) {
  Json j;
  j["data_path"] = U8(r.data_path);
  j["registry_file"] = U8(r.registry_file);
  PutServerType(j, r.server);
  // With an error only the paths and the server type are known, so the object stops here without
  // the folder keys.
  if (!r.error.empty()) {
    j["error"] = U8(r.error);
    return j;
  }
  j["update_running"] = r.update_running;
  j["system_version"] = r.have_system_version ? Json(U8(r.system_version)) : Json(nullptr);
  // One list of pass files goes under "leftovers" or "in_progress", depending on whether another
  // update holds the installation now. The other key is an empty array, so both keys are always
  // present.
  j["system_leftovers"] = r.update_running ? Json::array() : U8List(r.system_pass_files);
  j["system_in_progress"] = r.update_running ? U8List(r.system_pass_files) : Json::array();
  j["folder_table"] = r.have_folder_table;
  j["version_table_problem"] =
      r.version_table_problem.empty() ? Json(nullptr) : Json(U8(r.version_table_problem));
  j["folder_table_problem"] =
      r.folder_table_problem.empty() ? Json(nullptr) : Json(U8(r.folder_table_problem));
  j["folders"] = Json::array();
  for (const InfoFolder& f : r.folders) {
    Json jf;
    jf["name"] = U8(f.name);
    jf["path"] = U8(f.path);
    jf["data_folder"] = f.kind == FolderKind::kDataFolder;
    jf["version"] = f.have_version ? Json(U8(f.version)) : Json(nullptr);
    jf["leftovers"] = r.update_running ? Json::array() : U8List(f.pass_files);
    jf["in_progress"] = r.update_running ? U8List(f.pass_files) : Json::array();
    Json counts = Json::object();
    for (const TableCount& t : f.tables)
      counts[t.table] = t.counted ? Json(t.records) : Json(nullptr);
    jf["records"] = counts;
    Json conversion = Json::object();
    for (const TableCount& t : f.tables) {
      Json jt = Json::object();
      PutCopy(jt, t);
      conversion[t.table] = jt;
    }
    jf["conversion"] = conversion;
    jf["moved_aside"] = f.moved_aside.empty() ? Json(nullptr) : Json(f.moved_aside);
    jf["unreadable"] = f.kind == FolderKind::kUnreadable ? Json(U8(f.unreadable)) : Json(nullptr);
    // An outside folder keeps its reason in the same unreadable field; the kind decides which key
    // shows it.
    jf["outside"] = f.kind == FolderKind::kOutside ? Json(U8(f.unreadable)) : Json(nullptr);
    jf["problems"] = U8List(f.problems);
    j["folders"].push_back(jf);
  }
  j["deleted_folders"] = Json::array();
  for (const FolderRef& f : r.deleted)
    j["deleted_folders"].push_back({{"name", U8(f.name)}, {"path", U8(f.path)}});
  j["data_folders"] = r.Count(FolderKind::kDataFolder);
  return j;
}

std::string InfoText(const InfoReport& r) {
  const std::string pass_label = r.update_running ? "work in progress of the running update"
                                                  : "leftovers of an interrupted run";
  std::string text =
      "Data path:      " + r.data_path + "\nRegistry file:  " + r.registry_file +
      "\nServer type:    " + r.server.Text() + "\nSystem version: " +
      (r.have_system_version
           ? (r.system_version.empty() ? "(empty)" : r.system_version)
           : "(cannot be read: " + r.version_table +
                 (r.version_table_problem.empty() ? "" : ": " + r.version_table_problem) + ")") +
      "\n";
  // Read, but a table whose pass a run refuses.
  if (r.have_system_version && !r.version_table_problem.empty())
    text += "  a run stops there: " + r.version_table_problem + "\n";
  if (r.update_running)
    text +=
        "Update running: yes, now: another TovinUpd holds Access.Dat. Its ZzTmp files "
        "are work in progress, and the figures below may change meanwhile.\n";
  if (!r.system_pass_files.empty())
    text += "  " + pass_label + " in the system folder:" + Joined(r.system_pass_files) + "\n";
  if (!r.have_folder_table) {
    text += "Folder table:   cannot be read (" + r.folder_table + ")" +
            (r.folder_table_problem.empty() ? "" : ": " + r.folder_table_problem) + "\n";
  } else {
    // Only nonzero kinds are named. The total counts every folder record plus the deleted ones: 3
    // data folders, 1 without Family.adt and 1 deleted give "3 data folders to update (of 5
    // records: 1 deleted, 1 without Family.adt)".
    const int data = r.Count(FolderKind::kDataFolder), other = r.Count(FolderKind::kNotDataFolder),
              unreadable = r.Count(FolderKind::kUnreadable), deleted = int(r.deleted.size()),
              outside = r.Count(FolderKind::kOutside);
    std::string more;
    auto add = [&more](int n, const std::string& what) {
      if (n) more += (more.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    };
    add(deleted, "deleted");
    add(other, "without Family.adt");
    add(unreadable, "that cannot be read");
    add(outside, "outside the data path");
    text += "Folders:        " + std::to_string(data) + " data folder" + (data == 1 ? "" : "s") +
            " to update" +
            (more.empty() ? ""
                          : " (of " + std::to_string(r.folders.size() + r.deleted.size()) +
                                " records: " + more + ")") +
            "\n";
  }
  // Each folder record gets a block whose second line says what a run does with it, chosen by its
  // kind. Unreadable and outside folders also show their reason on a line of its own.
  for (const InfoFolder& f : r.folders) {
    text +=
        "\n" + f.name + "  " + f.path + "\n  version " + (f.have_version ? f.version : "(none)");
    if (f.kind == FolderKind::kDataFolder) text += ", data folder\n";
    else if (f.kind == FolderKind::kNotDataFolder)
      text += ", not a data folder (no Family.adt): a run skips it\n";
    else if (f.kind == FolderKind::kOutside)
      text += ", outside the data path: a run fails it\n  " + f.unreadable + "\n";
    else text += ", cannot be read: a run fails it\n  " + f.unreadable + "\n";
    const std::string counts = Counts(f.tables, false);
    if (!counts.empty()) text += "  records:" + counts + "\n";
    text += CopyNotes(f.tables);
    for (const std::string& p : f.problems) text += "  a run fails it: " + p + "\n";
    if (!f.moved_aside.empty())
      text += "  " + f.moved_aside + " (counted in ZzTmpOld.adt): " +
              (r.update_running ? "moved aside by the running update to convert it"
                                : "moved aside by an interrupted run; a run puts it back first") +
              "\n";
    if (!f.pass_files.empty()) text += "  " + pass_label + ":" + Joined(f.pass_files) + "\n";
  }
  if (!r.deleted.empty()) {
    text += "\nDeleted from the folder table (a run skips them):\n";
    for (const FolderRef& f : r.deleted) text += "  " + f.name + "  " + f.path + "\n";
  }
  return text;
}

Json CheckJson(const CheckReport& r) {
  Json j;
  j["data_path"] = U8(r.data_path);
  j["registry_file"] = U8(r.registry_file);
  PutServerType(j, r.server);
  // Here an unread system version leaves the key out, where InfoJson writes null.
  if (r.have_system_version) j["system_version"] = U8(r.system_version);
  Json checks = Json::array();
  for (const CheckStep& s : r.steps)
    checks.push_back({{"check", s.name}, {"ok", s.ok}, {"message", U8(s.message)}});
  j["checks"] = checks;
  j["questions"] = U8List(r.questions);
  j["folders"] = Json::array();
  for (const CheckFolder& f : r.folders) {
    Json jf;
    jf["name"] = U8(f.name);
    jf["path"] = U8(f.path);
    if (f.have_version) jf["version"] = U8(f.version);
    jf["disk_space"] = {{"measured", f.need.measured},
                        {"required", f.need.required},
                        {"written_before", f.need.before},
                        {"available", f.need.available},
                        {"largest_table", f.need.largest}};
    Json tables = Json::array();
    for (const TableCount& t : f.tables) {
      Json jt = {{"table", t.table}, {"records", t.counted ? Json(t.records) : Json(nullptr)}};
      PutCopy(jt, t);
      tables.push_back(jt);
    }
    jf["tables"] = tables;
    jf["ok"] = f.ok;
    jf["unreadable"] = f.unreadable;
    jf["outside"] = f.outside;
    jf["reasons"] = U8List(f.reasons);
    j["folders"].push_back(jf);
  }
  // Rounded to tenths, so 12.34 s becomes 12.3.
  j["estimated_seconds"] = std::round(r.estimate * 10) / 10;
  j["would_run"] = r.WouldRun();
  j["needs_yes"] = r.NeedsYes();
  j["reasons"] = U8List(r.Reasons());
  return j;
}

std::string CheckText(const CheckReport& r) {
  std::string text;
  auto line = [&text](const std::string& s) { text += s + "\n"; };
  line("Data path:     " + (r.data_path.empty() ? "(not set up in the registry)" : r.data_path));
  line("Registry file: " + r.registry_file);
  line("Server type:   " + r.server.Text());
  for (const CheckStep& s : r.steps) {
    // A failed step's message starts on its own line, ten blanks in, and Indented keeps its later
    // lines at the same depth.
    line(std::string(s.ok ? "  ok      " : "  FAILED  ") + s.name +
         (s.ok ? "" : ":\n          " + Indented(s.message, "          ")));
    if (!s.note.empty()) line("  note    " + s.note);
  }
  // The summary line appears only when the checks got as far as reading the folder table; the
  // skipped records are named only when nonzero.
  if (r.folders_listed) {
    const int data = int(r.folders.size());
    std::string skipped;
    if (r.skipped_deleted) skipped += std::to_string(r.skipped_deleted) + " deleted";
    if (r.skipped_other)
      skipped +=
          (skipped.empty() ? "" : ", ") + std::to_string(r.skipped_other) + " without Family.adt";
    line("Folders: " + std::to_string(data) + " data folder" + (data == 1 ? "" : "s") +
         " to update" + (skipped.empty() ? "" : " (records skipped: " + skipped + ")"));
  }
  for (const CheckFolder& f : r.folders) {
    line("Folder " + f.name + "  " + f.path);
    if (f.outside) {
      line("  FAILED  outside the data path");
    } else if (f.unreadable) {
      line("  FAILED  cannot be read");
    } else {
      line(std::string("  ") + (f.ok ? "ok      " : "FAILED  ") + "version " +
           (f.version.empty() ? "?" : f.version) + "; disk space " +
           (f.need.measured
                ? "required " + Bytes(f.need.required) + " (with " + Bytes(f.need.before) +
                      " a run writes before), available " + Bytes(f.need.available)
                : std::string("not measured")));
      line("  tables to convert:" + Counts(f.tables, true));
      text += CopyNotes(f.tables);
    }
    if (!f.pass_files.empty())
      line("  note    left by an interrupted run (a run recovers them first):" +
           Joined(f.pass_files));
    for (const std::string& reason : f.reasons) line("  reason: " + Indented(reason, "          "));
  }
  for (const std::string& q : r.questions) line("A run would ask:\n  " + Indented(q, "  "));
  // An estimate is shown only when the system checks passed, since otherwise nothing would run.
  if (r.system_ok) line("Estimated time of the update: " + Duration(r.estimate));
  // The verdict is chosen in order: a pending Yes/No question first, then WouldRun, and then
  // system_ok, which separates a partial run from none.
  if (r.NeedsYes())
    line(
        "A run would go ahead once its question is answered Yes (unattended: give --yes, or "
        "the run ends with exit code 1).");
  else
    line(r.WouldRun()  ? "A run would go ahead."
         : r.system_ok ? "A run would go ahead, but not every data folder would be updated."
                       : "A run would not go ahead.");
  return text;
}

}  // namespace

// Width 0 returns the text unchanged. Otherwise blanks inside the given paths become kPathBlank so
// no break falls in a path, and they are restored at the end. The search resumes after each
// replacement, so every occurrence is protected.
std::string FoldText(const std::string& text, size_t width, const std::vector<std::string>& paths) {
  if (width == 0) return text;
  std::string t = text;
  for (const std::string& path : paths) {
    if (path.find(' ') == std::string::npos) continue;
    std::string kept = path;
    std::replace(kept.begin(), kept.end(), ' ', kPathBlank);
    for (size_t at = t.find(path); at != std::string::npos; at = t.find(path, at + kept.size()))
      t.replace(at, path.size(), kept);
  }
  std::string out;
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    if (end == std::string::npos) end = t.size();
    std::string line = t.substr(pos, end - pos);
    pos = end + 1;
    // Lines indented by fewer than eight blanks continue two blanks deeper; deeper indents
    // continue at the same depth.
    const size_t first_text = line.find_first_not_of(' ');
    const size_t lead = first_text == std::string::npos ? 0 : first_text;
    size_t hang = lead >= 8 ? lead : lead + 2;
    const size_t colon = line.find(": ");
    // A label is a colon and blank within the first 20 characters of an unindented line. Its
    // continuation lines align under the value: for "Data path:      /a b" the hang is 16.
    const bool label = lead == 0 && colon != std::string::npos && colon < 20;
    if (label) hang = line.find_first_not_of(' ', colon + 1);
    // A hang over half the width would leave too little room, so it falls back to 2. For example,
    // a hang of 16 at width 24 falls back.
    if (hang == std::string::npos || hang > width / 2) hang = 2;
    // Breaks are taken only at blanks after this position, so a label or a leading indent is never
    // split off on its own.
    size_t from = label ? hang + 1 : lead + 1;  // no break inside a label or an indent
    while (line.size() > width) {
      // rfind from width finds the last blank that keeps the piece within width. At width 10,
      // "aaaa bbbb cccc" breaks at 9 into "aaaa bbbb" and "  cccc".
      size_t blank = line.rfind(' ', width);
      if (blank == std::string::npos || blank < from) {
        // With no usable blank in the room, the line breaks at the first blank after width, so
        // that piece runs past width.
        blank = line.find(' ', width);  // a word wider than the room stays whole
        if (blank == std::string::npos) break;
      }
      const size_t next = line.find_first_not_of(' ', blank);
      if (next == std::string::npos) break;  // only blanks follow
      std::string piece = line.substr(0, blank);
      // Trailing blanks are trimmed so no folded line ends in blanks.
      piece.erase(piece.find_last_not_of(' ') + 1);
      out += piece + "\n";
      line = std::string(hang, ' ') + line.substr(next);
      from = hang + 1;
    }
    out += line;
    // A newline is added only where the text had one, so text without a final newline still ends
    // without one.
    if (end < t.size()) out += "\n";
  }
  std::replace(out.begin(), out.end(), kPathBlank, ' ');
  return out;
}

double EstimateSeconds(const std::vector<FolderWork>& work) {
  // A table step costs a fixed part (creating, syncing and swapping the files) and a part
  // that grows with the bytes it writes (reading the old table grows with them). The
  // figures come from bench/check_estimate_bench.cc, which prints the estimate beside real
  // runs of the program on generated installations: the median of twenty runs over a
  // million timesheets. The syncs of the swaps make a run's time depend on how busy the
  // disk is, so single runs scatter around the estimate.
  const double per_folder = 0.15, per_table = 0.05, bytes_per_second = 400e6;
  // One folder with tables of 400 MB and 0 bytes gives 0.15 + (0.05 + 1) + 0.05 = 1.25 s.
  double seconds = 0;
  for (const FolderWork& f : work) {
    seconds += per_folder;
    for (const TableWork& t : f.tables) seconds += per_table + double(t.bytes) / bytes_per_second;
  }
  return seconds;
}

// With an error, JSON still goes to stdout, but the text form goes to stderr prefixed "TovinUpd:
// ".
int RunInfo(const OperatorEnv& env, bool json, FILE* out, FILE* err) {
  FileSystem& fs = env.fs ? *env.fs : *FileSystem::Default();
  const InfoReport r = GatherInfo(fs, env.registry);
  if (json) Print(out, InfoJson(r).dump(2) + "\n");
  else if (!r.error.empty())
    Print(err, FoldText("TovinUpd: " + r.error, env.err_columns, InfoPaths(r)) + "\n");
  else Print(out, FoldText(InfoText(r), env.out_columns, InfoPaths(r)));
  // A report gathered without error still gives 1 when a run would refuse the system version
  // table's pass.
  return r.error.empty() && !r.system_refused ? 0 : 1;
}

// The text form also repeats every reason on stderr, each prefixed, so a script reading only
// stderr learns why the exit code is 1.
int RunCheck(const OperatorEnv& env, bool json, FILE* out, FILE* err) {
  FileSystem& fs = env.fs ? *env.fs : *FileSystem::Default();
  const CheckReport r = GatherCheck(fs, env.registry);
  if (json) {
    Print(out, CheckJson(r).dump(2) + "\n");
  } else {
    const std::vector<std::string> paths = CheckPaths(r);
    Print(out, FoldText(CheckText(r), env.out_columns, paths));
    for (const std::string& reason : r.Reasons())
      Print(err, FoldText("TovinUpd --check: " + reason, env.err_columns, paths) + "\n");
  }
  // The exit code follows WouldRun alone. A report that only needs a Yes answer passes WouldRun
  // and NeedsYes to the JSON and the text separately.
  return r.WouldRun() ? 0 : 1;
}

// A row counts as updated unless its status is "I". "message" is written only when non-empty, and
// the file is written atomically. On failure, error gets the status text and false is returned.
bool WriteResultJson(FileSystem& fs, const std::string& path, const std::vector<StatusRow>& rows,
                     int exit_code, const std::string& message, std::string& error) {
  Json j;
  j["folders"] = Json::array();
  for (const StatusRow& r : rows)
    j["folders"].push_back({{"name", U8(r.folder_name)},
                            {"path", U8(r.folder_path)},
                            {"updated", r.status != "I"},
                            {"comment", U8(r.comment)},
                            {"elapsed", U8(r.elapsed)}});
  if (!message.empty()) j["message"] = U8(message);
  j["exit_code"] = exit_code;
  const Status s = fs.WriteFileAtomic(path, j.dump(2) + "\n");
  if (!s.ok()) error = s.text();
  return s.ok();
}

}  // namespace tovin
