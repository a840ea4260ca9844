#include "update/operator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/table_peek.h"
#include "platform/regstore.h"
#include "shared/json_text.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/checks/checks.h"
#include "update/checks/server_type.h"
#include "update/tables/intent.h"
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

using Json = nlohmann::ordered_json;

std::string U8(const std::string& table_text) { return TableTextToUtf8(table_text); }

// The tables a data folder's steps rebuild, in step order, as the estimate counts them: the
// address table is rebuilt twice. Reports list each table once (UniqueTables).
const std::vector<std::string>& RebuiltTables() {
  static const std::vector<std::string> tables = {"System.adt",  "Address.adt",  "Family.adt",
                                                  "Child.adt",   "Address.adt",  "FeeLevy.adt",
                                                  "ActualTs.adt", "CldBoTs.adt"};
  return tables;
}

std::vector<std::string> UniqueTables() {
  std::vector<std::string> out;
  for (const std::string& t : RebuiltTables())
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

// What the folder table lists, read without a lock.
struct FolderRecord {
  std::string name, path;
  bool deleted = false;
};

bool ReadFolders(FileSystem& fs, const UpdateInstallation& inst, std::vector<FolderRecord>& out) {
  std::vector<std::vector<std::string>> rows;
  engine::Error error;
  if (!engine::PeekTexts(fs, KW_FullPath(inst.FolderDatSystem(), "Folder.adt"),
                         {"FOLD_NAME", "FOLD_PATH", "Del_Status"}, 100000, rows, error))
    return false;
  for (const auto& r : rows)
    out.push_back({Trim(r[0]), KW_FullPath(inst.FolderDat(), Trim(r[1])), TrimRight(r[2]) == "Y"});
  return true;
}

// The version text of a version record ("" when it cannot be read).
bool ReadVersion(FileSystem& fs, const std::string& table, const std::string& field,
                 std::string& text) {
  std::vector<std::vector<std::string>> rows;
  engine::Error error;
  if (!engine::PeekTexts(fs, table, {field}, 1, rows, error) || rows.empty()) return false;
  text = Trim(rows[0][0]);
  return true;
}

// Files an interrupted table pass leaves behind: the temporary tables and their memo files.
std::vector<std::string> Leftovers(FileSystem& fs, const std::string& folder) {
  std::vector<std::string> out;
  for (const DirEntry& e : fs.List(folder, "*.*", ListOptions()))
    if (Upper(e.name).rfind("ZZTMP", 0) == 0) out.push_back(e.name);
  return out;
}

// The files of a table pass in a folder and, when its intent record can be read, the table
// the pass works on.
struct PassFiles {
  std::vector<std::string> files;
  bool have_intent = false;
  PassIntent intent;
};

PassFiles ReadPassFiles(FileSystem& fs, const std::string& folder) {
  PassFiles p;
  p.files = Leftovers(fs, folder);
  const std::string path = KW_FullPath(folder, kIntentFile);
  if (!fs.FileExists(path)) return p;
  // Read without a lock: the pass replaces the record by a rename and never waits for us.
  std::unique_ptr<File> f;
  std::string reason, text;
  uint64_t size = 0;
  size_t got = 0;
  if (fs.Open(path, OpenMode::kRead, Share::kAny, f, reason) && f->Size(size, reason) &&
      size < 4096) {
    text.resize(size_t(size));
    if (size == 0 || f->Read(0, text.size(), &text[0], got, reason)) {
      text.resize(got);
      p.have_intent = DecodeIntent(text, p.intent, reason);
    }
  }
  return p;
}

// Where the records of a table are now: under its own name, or as "ZzTmpOld.adt" while a
// pass has moved the table aside to convert it (or an interrupted pass left it there).
std::string TablePathNow(FileSystem& fs, const std::string& folder, const std::string& table,
                         const PassFiles& pass, bool* moved = nullptr) {
  const std::string own = KW_FullPath(folder, table);
  if (fs.FileExists(own)) return own;
  const std::string old = KW_FullPath(folder, kTmpOldTable);
  if (pass.have_intent && !pass.intent.creation && Upper(pass.intent.table_file) == Upper(table) &&
      fs.FileExists(old)) {
    if (moved) *moved = true;
    return old;
  }
  return own;
}

// The server type as the checks find it: not read without a data path; otherwise the code
// of the INI file a run would use, with the reason when it is the default.
struct ServerTypeFound {
  bool read = false;
  std::string name, note;
  std::string Text() const {
    if (!read) return "unknown (" + note + ")";
    return note.empty() ? name : name + " (the default: " + note + ")";
  }
};

ServerTypeFound FindServerType(FileSystem& fs, const UpdateInstallation& inst) {
  ServerTypeFound f;
  if (inst.data_path.empty()) {
    f.note = "not read: the registry names no data path";
    return f;
  }
  f.read = true;
  f.name = inst.ServerTypeName();
  std::string ini = KW_FullPath(inst.FolderDatSystem(), "KT6-System.ini");
  if (!fs.FileExists(ini)) ini = inst.SystemIni();
  f.note = ServerTypeDefaultReason(fs, ini);
  return f;
}

void PutServerType(Json& j, const ServerTypeFound& f) {
  j["server_type"] = f.read ? Json(f.name) : Json(nullptr);
  j["server_type_note"] = U8(f.note);
}

// Text folded to width columns for a terminal. A long line breaks where it fills the most:
// at a blank, or after a "/" or "-" (paths), else anywhere. The continuation lines line up
// under the value of a "Label: value" line, under the text of an indented paragraph, or two
// columns further in.
std::string Fold(const std::string& text, size_t width = 80) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t first_text = line.find_first_not_of(' ');
    const size_t lead = first_text == std::string::npos ? 0 : first_text;
    size_t hang = lead >= 8 ? lead : lead + 2;
    const size_t colon = line.find(": ");
    const bool label = lead == 0 && colon != std::string::npos && colon < 20;
    if (label) hang = line.find_first_not_of(' ', colon + 1);
    if (hang == std::string::npos || hang > width / 2) hang = 2;
    size_t from = label ? hang + 1 : lead + 1;  // no break inside a label or an indent
    while (line.size() > width) {
      const size_t blank = line.rfind(' ', width);
      const size_t mark = line.find_last_of("/-", width - 1);
      size_t cut = width, next = width;
      if (blank != std::string::npos && blank >= from &&
          (mark == std::string::npos || mark < from || blank > mark)) {
        cut = blank;
        next = line.find_first_not_of(' ', blank);
      } else if (mark != std::string::npos && mark >= from) {
        cut = next = mark + 1;
      }
      if (next == std::string::npos) break;  // only blanks follow
      std::string piece = line.substr(0, cut);
      piece.erase(piece.find_last_not_of(' ') + 1);
      out += piece + "\n";
      line = std::string(hang, ' ') + line.substr(next);
      from = hang + 1;
    }
    out += line;
    if (end < text.size()) out += "\n";
  }
  return out;
}

// " a b c"
std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out;
}

std::string Bytes(uint64_t n) { return KW_FileSize2Str(double(n)); }

std::string Duration(double seconds) {
  long s = std::lround(seconds);
  char buf[32];
  if (s >= 3600)
    std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s / 60 % 60);
  else if (s >= 60)
    std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
  else
    std::snprintf(buf, sizeof buf, "%ld s", s);
  return buf;
}

void Print(FILE* out, const std::string& text) { std::fputs(text.c_str(), out); }

// A message of several lines under a label: the later lines indented by indent, the empty
// lines between paragraphs left empty.
std::string Indented(const std::string& text, const std::string& indent) {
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

}  // namespace

double EstimateSeconds(const std::vector<FolderWork>& work) {
  // A table step costs a fixed part (creating, syncing and swapping the files) and a part
  // that grows with the bytes it writes (reading the old table grows with them). The
  // figures come from bench/check_estimate_bench.cc, which prints the estimate beside real
  // runs of the program on generated installations: the median of twenty runs over a
  // million timesheets. The syncs of the swaps make a run's time depend on how busy the
  // disk is, so single runs scatter around the estimate.
  const double per_folder = 0.15, per_table = 0.05, bytes_per_second = 400e6;
  double seconds = 0;
  for (const FolderWork& f : work) {
    seconds += per_folder;
    for (const TableWork& t : f.tables) seconds += per_table + double(t.bytes) / bytes_per_second;
  }
  return seconds;
}

int RunInfo(const OperatorEnv& env, bool json, FILE* out, FILE* err) {
  FileSystem& fs = env.fs ? *env.fs : *FileSystem::Default();
  const UpdateInstallation inst = ReadInstallation(fs, env.registry, /*take_previous_ini=*/false);
  const ServerTypeFound server = FindServerType(fs, inst);
  Json j;
  j["data_path"] = U8(inst.data_path);
  j["registry_file"] = U8(inst.registry_file);
  PutServerType(j, server);
  if (inst.data_path.empty()) {
    const std::string why = "The Kelvora Tovin data path has not been set up in Registry (" +
                            inst.registry_file + ").";
    if (json) {
      j["error"] = U8(why);
      Print(out, j.dump(2) + "\n");
    } else {
      std::fprintf(err, "%s\n", Fold("TovinUpd: " + why).c_str());
    }
    return 1;
  }
  // While a run holds the access file, the "ZzTmp" files are its work, not what an
  // interrupted run left; the run recovers any older ones as it reaches their folder.
  const bool running = AccessFileHeldByUpdate(fs, inst);
  j["update_running"] = running;
  const std::string pass_label =
      running ? "work in progress of the running update:" : "leftovers of an interrupted run:";

  const PassFiles system_pass = ReadPassFiles(fs, inst.FolderDatSystem());
  const std::string version_table =
      TablePathNow(fs, inst.FolderDatSystem(), "Version.adt", system_pass);
  std::string system_version;
  const bool have_version = ReadVersion(fs, version_table, "Ve_VerNum", system_version);
  j["system_version"] = have_version ? Json(U8(system_version)) : Json(nullptr);
  j["system_leftovers"] = running ? Json::array() : Json(system_pass.files);
  j["system_in_progress"] = running ? Json(system_pass.files) : Json::array();
  std::vector<FolderRecord> folders;
  const bool have_folders = ReadFolders(fs, inst, folders);
  j["folder_table"] = have_folders;
  j["folders"] = Json::array();
  j["deleted_folders"] = Json::array();
  std::string text = "Data path:      " + inst.data_path + "\nRegistry file:  " +
                     inst.registry_file + "\nServer type:    " + server.Text() +
                     "\nSystem version: " +
                     (have_version ? (system_version.empty() ? "(empty)" : system_version)
                                   : "(cannot be read: " + version_table + ")") +
                     "\n";
  if (running)
    text += "Update running: yes, now: another TovinUpd holds Access.Dat. Its ZzTmp files "
            "are work in progress, and the figures below may change meanwhile.\n";
  if (!system_pass.files.empty())
    text += "  " + pass_label.substr(0, pass_label.size() - 1) + " in the system folder:" +
            Joined(system_pass.files) + "\n";

  // A run walks the records not marked deleted and updates those with a family table.
  std::string listing, deleted_text;
  int data_folders = 0, other = 0, deleted = 0;
  for (const FolderRecord& f : folders) {
    Json jf;
    jf["name"] = U8(f.name);
    jf["path"] = U8(f.path);
    if (f.deleted) {
      ++deleted;
      j["deleted_folders"].push_back(jf);
      deleted_text += "  " + f.name + "  " + f.path + "\n";
      continue;
    }
    const PassFiles pass = ReadPassFiles(fs, f.path);
    const bool data = fs.FileExists(TablePathNow(fs, f.path, "Family.adt", pass));
    ++(data ? data_folders : other);
    jf["data_folder"] = data;
    std::string version;
    const bool have = ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), "CA_VERNUM", version);
    jf["version"] = have ? Json(U8(version)) : Json(nullptr);
    jf["leftovers"] = running ? Json::array() : Json(pass.files);
    jf["in_progress"] = running ? Json(pass.files) : Json::array();
    Json counts = Json::object();
    std::string counts_text, moved_aside;
    for (const std::string& t : UniqueTables()) {
      engine::TableSummary census;
      engine::Error error;
      bool moved = false;
      if (engine::PeekTable(fs, TablePathNow(fs, f.path, t, pass, &moved), census, error)) {
        counts[t] = census.records;
        counts_text += " " + t.substr(0, t.size() - 4) + "=" + std::to_string(census.records);
        if (moved) moved_aside = t;
      } else {
        counts[t] = nullptr;
      }
    }
    jf["records"] = counts;
    jf["moved_aside"] = moved_aside.empty() ? Json(nullptr) : Json(moved_aside);
    listing += "\n" + f.name + "  " + f.path + "\n  version " + (have ? version : "(none)") +
               (data ? ", data folder" : ", not a data folder (no Family.adt): a run skips it") +
               "\n";
    if (!counts_text.empty()) listing += "  records:" + counts_text + "\n";
    if (!moved_aside.empty())
      listing += "  " + moved_aside + " (counted in ZzTmpOld.adt): " +
                 (running ? "moved aside by the running update to convert it"
                          : "moved aside by an interrupted run; a run puts it back first") +
                 "\n";
    if (!pass.files.empty()) listing += "  " + pass_label + Joined(pass.files) + "\n";
    j["folders"].push_back(jf);
  }
  j["data_folders"] = data_folders;
  if (!have_folders) {
    text += "Folder table:   cannot be read (" +
            KW_FullPath(inst.FolderDatSystem(), "Folder.adt") + ")\n";
  } else {
    std::string more;
    if (deleted) more += std::to_string(deleted) + " deleted";
    if (other) more += (more.empty() ? "" : ", ") + std::to_string(other) + " without Family.adt";
    text += "Folders:        " + std::to_string(data_folders) + " data folder" +
            (data_folders == 1 ? "" : "s") + " to update" +
            (more.empty() ? "" : " (of " + std::to_string(folders.size()) +
                                     " records: " + more + ")") +
            "\n";
  }
  text += listing;
  if (!deleted_text.empty())
    text += "\nDeleted from the folder table (a run skips them):\n" + deleted_text;
  Print(out, json ? j.dump(2) + "\n" : Fold(text));
  return 0;
}

int RunCheck(const OperatorEnv& env, bool json, FILE* out, FILE* err) {
  FileSystem& fs = env.fs ? *env.fs : *FileSystem::Default();
  const UpdateInstallation inst = ReadInstallation(fs, env.registry, /*take_previous_ini=*/false);
  Json j;
  std::vector<std::string> reasons, questions;
  std::string text;
  auto line = [&](const std::string& s) { text += s + "\n"; };
  j["data_path"] = U8(inst.data_path);
  j["registry_file"] = U8(inst.registry_file);
  const ServerTypeFound server = FindServerType(fs, inst);
  PutServerType(j, server);
  line("Data path:     " + (inst.data_path.empty() ? "(not set up in the registry)"
                                                    : inst.data_path));
  line("Registry file: " + inst.registry_file);
  line("Server type:   " + server.Text());

  Json checks = Json::array();
  auto check = [&](const std::string& name, bool ok, const std::string& message) {
    checks.push_back({{"check", name}, {"ok", ok}, {"message", U8(ok ? "" : message)}});
    line(std::string(ok ? "  ok      " : "  FAILED  ") + name +
         (ok ? "" : ":\n          " + Indented(message, "          ")));
    if (!ok) reasons.push_back(message);
    return ok;
  };
  std::string message;
  bool ok = check("installation folders, system tables, server type",
                  ValidFolders(fs, inst, /*create_tmp=*/false, message), message);
  if (ok && !fs.DirExists(inst.FolderTmp()))
    line("  note    " + inst.FolderTmp() + " is missing: a run creates it");
  if (ok && !AccessFileFree(fs, inst, message) && AccessFileHeldByUpdate(fs, inst))
    message += "\n\nAn update is running now: another TovinUpd holds Access.Dat.";
  if (ok) ok = check("Access.Dat could be taken", message.empty(), message);
  std::vector<FolderWork> work;
  Json jfolders = Json::array();
  if (ok) {
    std::string version_text;
    const std::string version_table = KW_FullPath(inst.FolderDatSystem(), "Version.adt");
    if (!ReadVersion(fs, version_table, "Ve_VerNum", version_text)) {
      ok = check("system version", false,
                 "A record does not exist in the Version file to verify the version.");
    } else {
      const double v = KW_RoundReal8(ReadNumber(version_text), 2);
      const std::string ver = KW_FmtVersionNumberAsString(ReadNumber(version_text));
      j["system_version"] = U8(version_text);
      if (v < KW_RoundReal8(kLowestRelease, 2)) {
        ok = check("system version " + ver, false,
                   "Version " + KW_FmtVersionNumberAsString(kLowestRelease) +
                       " must be installed before installing this update.");
      } else if (v == KW_RoundReal8(kThisRelease, 2)) {
        check("system version " + ver, true, "");
        questions.push_back("Version 7.04 has already been installed.\n\nAre you sure you want "
                            "to continue with this update?");
      } else if (v > KW_RoundReal8(kThisRelease, 2)) {
        ok = check("system version " + ver, false,
                   "A later version has already been installed: the run needs a special "
                   "override code from Kelvora Support.");
      } else {
        check("system version " + ver, true, "");
      }
    }
  }
  std::vector<FolderRecord> folders;
  if (ok && !ReadFolders(fs, inst, folders))
    ok = check("folder table", false, "Unable to obtain exclusive access to the Data Folder file.");
  if (ok) {
    int skipped_deleted = 0, skipped_other = 0, data_folders = 0;
    for (const FolderRecord& f : folders) {
      if (f.deleted) ++skipped_deleted;
      else if (!fs.FileExists(TablePathNow(fs, f.path, "Family.adt", ReadPassFiles(fs, f.path))))
        ++skipped_other;
      else ++data_folders;
    }
    std::string skipped;
    if (skipped_deleted) skipped += std::to_string(skipped_deleted) + " deleted";
    if (skipped_other)
      skipped += (skipped.empty() ? "" : ", ") + std::to_string(skipped_other) +
                 " without Family.adt";
    line("Folders: " + std::to_string(data_folders) + " data folder" +
         (data_folders == 1 ? "" : "s") + " to update" +
         (skipped.empty() ? "" : " (records skipped: " + skipped + ")"));
    for (const FolderRecord& f : folders) {
      const PassFiles pass = ReadPassFiles(fs, f.path);
      if (f.deleted || !fs.FileExists(TablePathNow(fs, f.path, "Family.adt", pass))) continue;
      Json jf;
      jf["name"] = U8(f.name);
      jf["path"] = U8(f.path);
      line("Folder " + f.name + "  " + f.path);
      std::vector<std::string> folder_reasons;
      std::string version;
      bool folder_ok = ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), "CA_VERNUM", version);
      if (!folder_ok) {
        folder_reasons.push_back("A record does not exist in the Carer file to verify the version.");
      } else {
        const double v = KW_RoundReal8(ReadNumber(version), 2);
        jf["version"] = U8(version);
        if (v < KW_RoundReal8(kLowestRelease, 2) || v > KW_RoundReal8(kThisRelease, 2)) {
          folder_ok = false;
          folder_reasons.push_back("Invalid version data version: (" +
                                   KW_FmtVersionNumberAsString(ReadNumber(version)) + ")");
        }
      }
      DiskSpaceNeed need;
      std::string space_message;
      if (!CheckDiskSpace(fs, f.path, DiskCheckTables(), space_message, &need)) {
        folder_ok = false;
        folder_reasons.push_back(space_message);
      }
      jf["disk_space"] = {{"measured", need.measured},
                          {"required", need.required},
                          {"available", need.available},
                          {"largest_table", need.largest}};
      FolderWork fw{f.path, {}};
      Json jt = Json::array();
      std::string tables_text;
      for (const std::string& t : RebuiltTables()) {
        engine::TableSummary census;
        engine::Error error;
        const uint64_t n = engine::PeekTable(fs, TablePathNow(fs, f.path, t, pass), census, error)
                               ? census.records : 0;
        fw.tables.push_back({t, n, RebuiltTableSize(t, n, census.memo_size)});
        // Listed once, though the address table is rebuilt twice (the estimate counts both).
        if (std::count(RebuiltTables().begin(), RebuiltTables().end(), t) > 1 &&
            std::any_of(jt.begin(), jt.end(), [&](const Json& e) { return e["table"] == t; }))
          continue;
        jt.push_back({{"table", t}, {"records", n}});
        tables_text += " " + t.substr(0, t.size() - 4) + "=" + std::to_string(n);
      }
      jf["tables"] = jt;
      jf["ok"] = folder_ok;
      jf["reasons"] = Json::array();
      for (const std::string& r : folder_reasons) jf["reasons"].push_back(U8(r));
      line(std::string("  ") + (folder_ok ? "ok      " : "FAILED  ") + "version " +
           (version.empty() ? "?" : version) + "; disk space " +
           (need.measured ? "required " + Bytes(need.required) + ", available " +
                                Bytes(need.available)
                          : std::string("not measured")));
      line("  tables to convert:" + tables_text);
      if (!pass.files.empty()) {
        line("  note    left by an interrupted run (a run recovers them first):" +
             Joined(pass.files));
      }
      for (const std::string& r : folder_reasons) {
        line("  reason: " + Indented(r, "          "));
        reasons.push_back(f.name + ": " + r);
      }
      if (folder_ok) work.push_back(fw);
      jfolders.push_back(jf);
    }
  }
  const double estimate = EstimateSeconds(work);
  j["checks"] = checks;
  j["questions"] = Json::array();
  for (const std::string& q : questions) j["questions"].push_back(U8(q));
  j["folders"] = jfolders;
  j["estimated_seconds"] = std::round(estimate * 10) / 10;
  const bool go = ok && reasons.empty();
  j["would_run"] = go;
  j["needs_yes"] = go && !questions.empty();
  j["reasons"] = Json::array();
  for (const std::string& r : reasons) j["reasons"].push_back(U8(r));
  for (const std::string& q : questions) line("A run would ask:\n  " + Indented(q, "  "));
  if (ok) line("Estimated time of the update: " + Duration(estimate));
  if (go && !questions.empty())
    line("A run would go ahead once its question is answered Yes (unattended: give --yes, or "
         "the run ends with exit code 1).");
  else
    line(go   ? "A run would go ahead."
         : ok ? "A run would go ahead, but not every data folder would be updated."
              : "A run would not go ahead.");
  if (json) {
    Print(out, j.dump(2) + "\n");
  } else {
    Print(out, Fold(text));
    for (const std::string& r : reasons)
      std::fprintf(err, "%s\n", Fold("TovinUpd --check: " + r).c_str());
  }
  return go ? 0 : 1;
}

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
  const std::string text = j.dump(2) + "\n";
  const std::string tmp = path + ".tmp";
  std::unique_ptr<File> f;
  if (!fs.Open(tmp, OpenMode::kCreateTruncate, Share::kAny, f, error)) return false;
  bool ok = f->Write(0, text.data(), text.size(), error) && f->Sync(error) && f->Close(error);
  f.reset();
  if (ok) ok = fs.Replace(tmp, path, error);
  if (!ok) {
    std::string ignored;
    fs.Erase(tmp, ignored);
  }
  return ok;
}

}  // namespace tovin
