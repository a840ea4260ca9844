#include "update/operator.h"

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
#include "update/window/update_dialog.h"

namespace tovin {

namespace {

using Json = nlohmann::ordered_json;

std::string U8(const std::string& table_text) { return TableTextToUtf8(table_text); }

// The tables a data folder's steps rebuild, in step order, as "--info" and "--check" count
// them. The address table is rebuilt twice.
const std::vector<std::string>& RebuiltTables() {
  static const std::vector<std::string> tables = {"System.adt",  "Address.adt",  "Family.adt",
                                                  "Child.adt",   "Address.adt",  "FeeLevy.adt",
                                                  "ActualTs.adt", "CldBoTs.adt"};
  return tables;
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
  Json j;
  j["data_path"] = U8(inst.data_path);
  j["registry_file"] = U8(inst.registry_file);
  j["server_type"] = inst.ServerTypeName();
  if (inst.data_path.empty()) {
    const std::string why = "The Kelvora Tovin data path has not been set up in Registry (" +
                            inst.registry_file + ").";
    if (json) {
      j["error"] = U8(why);
      Print(out, j.dump(2) + "\n");
    } else {
      std::fprintf(err, "TovinUpd: %s\n", why.c_str());
    }
    return 1;
  }
  std::string system_version;
  const bool have_version =
      ReadVersion(fs, KW_FullPath(inst.FolderDatSystem(), "Version.adt"), "Ve_VerNum", system_version);
  j["system_version"] = have_version ? Json(U8(system_version)) : Json(nullptr);
  j["system_leftovers"] = Leftovers(fs, inst.FolderDatSystem());
  std::vector<FolderRecord> folders;
  const bool have_folders = ReadFolders(fs, inst, folders);
  j["folder_table"] = have_folders;
  j["folders"] = Json::array();
  std::string text = "Data path:      " + inst.data_path + "\nRegistry file:  " +
                     inst.registry_file + "\nServer type:    " + inst.ServerTypeName() +
                     "\nSystem version: " +
                     (have_version ? (system_version.empty() ? "(empty)" : system_version)
                                   : "(cannot be read: " + KW_FullPath(inst.FolderDatSystem(),
                                                                       "Version.adt") + ")") +
                     "\n";
  for (const std::string& l : j["system_leftovers"].get<std::vector<std::string>>())
    text += "  leftover of an interrupted run in the system folder: " + l + "\n";
  if (!have_folders)
    text += "Folder table:   cannot be read (" +
            KW_FullPath(inst.FolderDatSystem(), "Folder.adt") + ")\n";
  else
    text += "Folders:        " + std::to_string(folders.size()) + " in the folder table\n";
  for (const FolderRecord& f : folders) {
    Json jf;
    jf["name"] = U8(f.name);
    jf["path"] = U8(f.path);
    jf["deleted"] = f.deleted;
    const bool data = fs.FileExists(KW_FullPath(f.path, "Family.adt"));
    jf["data_folder"] = data;
    std::string version;
    const bool have = ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), "CA_VERNUM", version);
    jf["version"] = have ? Json(U8(version)) : Json(nullptr);
    jf["leftovers"] = Leftovers(fs, f.path);
    Json counts = Json::object();
    std::string counts_text;
    for (const std::string& t : RebuiltTables()) {
      if (counts.contains(t)) continue;
      engine::TableSummary census;
      engine::Error error;
      if (engine::PeekTable(fs, KW_FullPath(f.path, t), census, error)) {
        counts[t] = census.records;
        counts_text += " " + t.substr(0, t.size() - 4) + "=" + std::to_string(census.records);
      } else {
        counts[t] = nullptr;
      }
    }
    jf["records"] = counts;
    text += "\n" + f.name + "  " + f.path + "\n  version " + (have ? version : "(none)") +
            (f.deleted ? ", deleted from the folder table" : "") +
            (data ? ", data folder" : ", not a data folder (no Family.adt)") + "\n";
    if (!counts_text.empty()) text += "  records:" + counts_text + "\n";
    for (const auto& l : jf["leftovers"]) text += "  leftover of an interrupted run: " +
                                                  l.get<std::string>() + "\n";
    j["folders"].push_back(jf);
  }
  Print(out, json ? j.dump(2) + "\n" : text);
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
  j["server_type"] = inst.ServerTypeName();
  line("Data path:     " + inst.data_path);
  line("Registry file: " + inst.registry_file);
  line("Server type:   " + inst.ServerTypeName());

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
  if (ok) ok = check("Access.Dat could be taken", AccessFileFree(fs, inst, message), message);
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
    for (const FolderRecord& f : folders) {
      if (f.deleted || !fs.FileExists(KW_FullPath(f.path, "Family.adt"))) continue;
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
        const uint64_t n =
            engine::PeekTable(fs, KW_FullPath(f.path, t), census, error) ? census.records : 0;
        fw.tables.push_back({t, n, RebuiltTableSize(t, n, census.memo_size)});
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
  j["reasons"] = Json::array();
  for (const std::string& r : reasons) j["reasons"].push_back(U8(r));
  for (const std::string& q : questions) line("A run would ask:\n  " + Indented(q, "  "));
  if (ok) line("Estimated time of the update: " + Duration(estimate));
  line(go   ? "A run would go ahead."
       : ok ? "A run would go ahead, but not every data folder would be updated."
            : "A run would not go ahead.");
  if (json) {
    Print(out, j.dump(2) + "\n");
  } else {
    Print(out, text);
    for (const std::string& r : reasons) std::fprintf(err, "TovinUpd --check: %s\n", r.c_str());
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
