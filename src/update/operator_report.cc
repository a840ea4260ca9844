#include "update/operator_report.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/table_peek.h"
#include "platform/regstore.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "shared/registry.h"
#include "update/checks/server_type.h"
#include "update/operator.h"
#include "update/schema/copy_by_name.h"
#include "update/tables/connection.h"
#include "update/tables/intent.h"
#include "update/tables/rebuild.h"
#include "update/versions/version_verdict.h"

namespace tovin {

namespace {

// What the folder table lists, read without a lock.
struct FolderRecord {
  std::string name, path;
  bool deleted = false;
};

Status ReadFolders(FileSystem& fs, const std::string& table, const UpdateInstallation& inst,
                   std::vector<FolderRecord>& out) {
  std::vector<std::vector<std::string>> rows;
  const Status s =
      engine::PeekTexts(fs, table, {"FOLD_NAME", "FOLD_PATH", "Del_Status"}, 100000, rows);
  for (const auto& r : rows)
    out.push_back({Trim(r[0]), KW_FullPath(inst.FolderDat(), Trim(r[1])), TrimRight(r[2]) == "Y"});
  return s;
}

// The version text of the first record of a version table; false when there is none.
bool ReadVersion(FileSystem& fs, const std::string& table, const std::string& field,
                 std::string& text, std::string* problem = nullptr) {
  std::vector<std::vector<std::string>> rows;
  const Status s = engine::PeekTexts(fs, table, {field}, 1, rows);
  if (!s.ok() && problem) *problem = UnreadableTable(s, table);
  if (!s.ok() || rows.empty()) return false;
  text = Trim(rows[0][0]);
  return true;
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
  for (const DirEntry& e : fs.List(folder, "*.*", ListOptions()))
    if (IsPassFile(e.name)) p.files.push_back(e.name);
  const std::string path = KW_FullPath(folder, kIntentFile);
  uint64_t size = 0;
  std::string text, reason;
  // The pass replaces the record by a rename and never opens it in place: reading it
  // meanwhile neither waits nor disturbs. A large file is no record of ours.
  if (fs.FileSize(path, size) && size < 4096 && fs.ReadFile(path, text).ok())
    p.have_intent = DecodeIntent(text, p.intent, reason);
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

// The run's own connection, made and dropped again: the server type it would set and the
// engine connection on the path it would give.
bool CheckConnection(FileSystem& fs, const UpdateInstallation& inst, RegStore* registry,
                     std::string& message) {
  message = ServerTypeRefusal(inst.server_type);
  if (!message.empty()) return false;
  const std::string& code = inst.server_type;
  AX_SetServerType(code == "R", code == "I", code == "L");
  KW_Registry reg(KW_Registry::Variant::kUpdate, registry ? registry : RegStore::Default());
  TableEngine engine(fs);
  if (!engine.AdsConnectToServer(inst.data_path, code, reg, message)) return false;
  engine.AdsDisconnectConnection();
  return true;
}

// A table as a run's open would find it, without a lock. refusal: the run's words for a
// refused open, before the engine's reason.
// words: the run's refusal for the table; the message then names the table and the
// engine's reason as the run's does (OpenRefusal).
bool OpenableTable(FileSystem& fs, const std::string& path, const std::string& words,
                   engine::TableSummary& census, std::string& message) {
  const Status s = engine::PeekOpenable(fs, path, census);
  if (s.ok()) return true;
  message = OpenRefusal(words, path, s.text());
  return false;
}

// The check a pass makes of its table before it touches it, in the pass's words: the
// fields, then the values of those whose values decide (read without a lock, from a table
// not held exclusively). path: where the table is now; the message names it under its own
// name, as the pass does.
bool StructureAccepted(FileSystem& fs, const std::string& folder, const std::string& table_file,
                       const std::string& path, const engine::TableSummary& census,
                       CopyByName& copy, std::string& message) {
  StructureArray found;
  for (const engine::FieldDesc& f : census.fields)
    found.push_back({f.name, engine::TypeWord(f.type), f.length, f.decimals});
  std::string reason;
  bool ok = JudgeRebuiltTable(table_file, found, copy, reason);
  if (ok && !copy.value_checks.empty()) {
    std::unique_ptr<engine::Table> table;
    const Status opened = engine::Table::Open(fs, path, /*exclusive=*/false, table);
    if (!opened.ok()) {
      message = "Unable to obtain exclusive access to the file " + KW_FullPath(folder, table_file) +
                ": " + opened.text();
      return false;
    }
    ok = ValuesFitCopy(*table, copy, reason);
  }
  if (!ok) message = UnexpectedStructureText(KW_FullPath(folder, table_file), reason);
  return ok;
}

}  // namespace

std::string ServerTypeFound::Text() const {
  if (!read) return "unknown (" + note + ")";
  return note.empty() ? name : name + " (the default: " + note + ")";
}

std::vector<std::string> RebuiltTablesOnce() {
  std::vector<std::string> out;
  for (const std::string& t : DataFolderRebuildOrder())
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  return out;
}

FolderKind JudgeFolder(FileSystem& fs, const std::string& folder, const std::string& family,
                       std::string& reason) {
  if (fs.FileExists(family)) return FolderKind::kDataFolder;
  const DataFolderState state = DataFolderStateOf(fs, folder);
  reason = state.reason;
  return state.kind;
}

int InfoReport::Count(FolderKind kind) const {
  return int(std::count_if(folders.begin(), folders.end(),
                           [kind](const InfoFolder& f) { return f.kind == kind; }));
}

InfoReport GatherInfo(FileSystem& fs, RegStore* registry) {
  InfoReport r;
  const UpdateInstallation inst = ReadInstallation(fs, registry, /*take_previous_ini=*/false);
  r.data_path = inst.data_path;
  r.registry_file = inst.registry_file;
  r.server = FindServerType(fs, inst);
  if (inst.data_path.empty()) {
    r.error = "The Kelvora Tovin data path has not been set up in Registry (" +
              (inst.data_path_problem.empty() ? inst.registry_file : inst.data_path_problem) + ").";
    return r;
  }
  // While a run holds the access file, the "ZzTmp" files are its work, not what an
  // interrupted run left; the run recovers any older ones as it reaches their folder.
  r.update_running = AccessFileHeldByUpdate(fs, inst);
  const PassFiles system_pass = ReadPassFiles(fs, inst.FolderDatSystem());
  r.system_pass_files = system_pass.files;
  r.version_table = TablePathNow(fs, inst.FolderDatSystem(), "Version.adt", system_pass);
  r.have_system_version =
      ReadVersion(fs, r.version_table, "Ve_VerNum", r.system_version, &r.version_table_problem);
  r.folder_table = KW_FullPath(inst.FolderDatSystem(), "Folder.adt");
  std::vector<FolderRecord> records;
  const Status folders = ReadFolders(fs, r.folder_table, inst, records);
  r.have_folder_table = folders.ok();
  if (!folders.ok()) r.folder_table_problem = UnreadableTable(folders, r.folder_table);
  for (const FolderRecord& f : records) {
    if (f.deleted) {
      r.deleted.push_back({f.name, f.path});
      continue;
    }
    InfoFolder folder;
    folder.name = f.name;
    folder.path = f.path;
    const PassFiles pass = ReadPassFiles(fs, f.path);
    folder.pass_files = pass.files;
    folder.kind =
        JudgeFolder(fs, f.path, TablePathNow(fs, f.path, "Family.adt", pass), folder.unreadable);
    folder.have_version =
        ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), "CA_VERNUM", folder.version);
    for (const std::string& t : RebuiltTablesOnce()) {
      TableCount count;
      count.table = t;
      engine::TableSummary census;
      bool moved = false;
      if (engine::PeekTable(fs, TablePathNow(fs, f.path, t, pass, &moved), census).ok()) {
        count.counted = true;
        count.records = census.records;
        if (moved) folder.moved_aside = t;
        StructureArray found;
        for (const engine::FieldDesc& d : census.fields)
          found.push_back({d.name, engine::TypeWord(d.type), d.length, d.decimals});
        CopyByName copy;
        std::string reason;
        JudgeRebuiltTable(t, found, copy, reason);
        count.starting_empty = copy.starting_empty;
        count.dropped = copy.dropped;
      }
      folder.tables.push_back(count);
    }
    r.folders.push_back(std::move(folder));
  }
  return r;
}

std::string UnreadableTable(const Status& failure, const std::string& path) {
  if (failure.kind() == ErrorKind::kInUse)
    return "it is in use by the running update or another program";
  // The engine's text ends with the path, which the line shows already.
  std::string text = failure.text();
  const std::string named = " " + path;
  if (text.size() > named.size() &&
      text.compare(text.size() - named.size(), named.size(), named) == 0)
    text.erase(text.size() - named.size());
  return text;
}

std::vector<std::string> CheckReport::Reasons() const {
  std::vector<std::string> out;
  for (const CheckStep& s : steps)
    if (!s.ok) out.push_back(s.message);
  for (const CheckFolder& f : folders)
    for (const std::string& reason : f.reasons) out.push_back(f.name + ": " + reason);
  return out;
}

CheckReport GatherCheck(FileSystem& fs, RegStore* registry) {
  CheckReport r;
  const UpdateInstallation inst = ReadInstallation(fs, registry, /*take_previous_ini=*/false);
  r.data_path = inst.data_path;
  r.registry_file = inst.registry_file;
  r.server = FindServerType(fs, inst);

  // The system side in the run's order; the run stops at the first that fails.
  auto step = [&r](const std::string& name, bool ok, const std::string& message) {
    r.steps.push_back({name, ok, ok ? "" : message, ""});
    return ok;
  };
  std::string message;
  bool ok = step("installation folders, system tables, server type",
                 ValidFolders(fs, inst, /*create_tmp=*/false, message), message);
  if (ok && !fs.DirExists(inst.FolderTmp()))
    r.steps.back().note = inst.FolderTmp() + " is missing: a run creates it";
  message.clear();
  if (ok && !AccessFileFree(fs, inst, message) && AccessFileHeldByUpdate(fs, inst))
    message += "\n\nAn update is running now: another TovinUpd holds Access.Dat.";
  if (ok) ok = step("Access.Dat could be taken", message.empty(), message);
  if (ok)
    ok = step("connection to the " + inst.ServerTypeName(),
              CheckConnection(fs, inst, registry, message), message);

  engine::TableSummary census;
  if (ok) {
    const std::string table = KW_FullPath(inst.FolderDatSystem(), "Version.adt");
    std::string text;
    CopyByName copy;
    if (!OpenableTable(fs, table, "Unable to obtain exclusive access to the Version file.", census,
                       message) ||
        !StructureAccepted(fs, inst.FolderDatSystem(), "Version.adt", table, census, copy,
                           message)) {
      ok = step("system version", false, message);
    } else if (!ReadVersion(fs, table, "Ve_VerNum", text)) {
      ok = step("system version", false,
                "A record does not exist in the Version file to verify the version.");
    } else {
      r.have_system_version = true;
      r.system_version = text;
      const double version = ReadNumber(text);
      const std::string name = "system version " + KW_FmtVersionNumberAsString(version);
      switch (JudgeSystemVersion(version)) {
        case SystemVersionVerdict::kTooOld:
          ok = step(name, false, LowestReleaseText());
          break;
        case SystemVersionVerdict::kLater:
          ok = step(name, false,
                    "A later version has already been installed: the run needs a special "
                    "override code from Kelvora Support.");
          break;
        case SystemVersionVerdict::kInstalled:
          step(name, true, "");
          r.questions.push_back(AlreadyInstalledQuestion());
          break;
        case SystemVersionVerdict::kUpdate:
          step(name, true, "");
          break;
      }
      if (ok && !CopyByNameNote(copy).empty())
        r.steps.back().note = "Version.adt: " + CopyByNameNote(copy);
    }
  }
  std::vector<FolderRecord> records;
  message.clear();
  if (ok) {
    const std::string table = KW_FullPath(inst.FolderDatSystem(), "Folder.adt");
    if (!OpenableTable(fs, table, "Unable to obtain exclusive access to the Data Folder file.",
                       census, message) ||
        !ReadFolders(fs, table, inst, records).ok())
      ok = step(
          "folder table", false,
          message.empty() ? "Unable to obtain exclusive access to the Data Folder file." : message);
  }
  r.system_ok = ok;
  if (!ok) return r;

  r.folders_listed = true;
  std::vector<FolderWork> work;
  for (const FolderRecord& f : records) {
    if (f.deleted) {
      ++r.skipped_deleted;
      continue;
    }
    const PassFiles pass = ReadPassFiles(fs, f.path);
    CheckFolder folder;
    folder.name = f.name;
    folder.path = f.path;
    folder.pass_files = pass.files;
    std::string why;
    const FolderKind kind =
        JudgeFolder(fs, f.path, TablePathNow(fs, f.path, "Family.adt", pass), why);
    if (kind == FolderKind::kNotDataFolder) {
      ++r.skipped_other;
      continue;
    }
    if (kind == FolderKind::kUnreadable) {
      folder.ok = false;
      folder.unreadable = true;
      folder.reasons.push_back(why);
      r.folders.push_back(std::move(folder));
      continue;
    }
    // As the run's folder sequence: the version record, the disk space, then each step's
    // table as its open finds it.
    const std::string carer = KW_FullPath(f.path, "Carer.adt");
    if (!OpenableTable(fs, carer,
                       "Unable to obtain exclusive access to the Carer file to validate the "
                       "version number.",
                       census, message)) {
      folder.reasons.push_back(message);
    } else if (!ReadVersion(fs, carer, "CA_VERNUM", folder.version)) {
      folder.reasons.push_back("A record does not exist in the Carer file to verify the version.");
    } else {
      folder.have_version = true;
      const double version = ReadNumber(folder.version);
      if (!FolderVersionAccepted(version))
        folder.reasons.push_back(InvalidFolderVersionText(version));
    }
    std::string space_message;
    if (!CheckDiskSpace(fs, f.path, DiskCheckTables(), space_message, &folder.need))
      folder.reasons.push_back(space_message);
    std::map<std::string, TableWork> sizes;
    for (const std::string& t : RebuiltTablesOnce()) {
      const std::string path = TablePathNow(fs, f.path, t, pass);
      TableCount count;
      count.table = t;
      // As the conversion pass words it, so that the check and the run say the same.
      const Status opened = engine::PeekOpenable(fs, path, census);
      if (opened.ok()) {
        count.counted = true;
        count.records = census.records;
        std::string refusal;
        CopyByName copy;
        if (!StructureAccepted(fs, f.path, t, path, census, copy, refusal))
          folder.reasons.push_back(refusal);
        count.starting_empty = copy.starting_empty;
        count.dropped = copy.dropped;
      } else {
        folder.reasons.push_back("Unable to obtain exclusive access to the file " +
                                 KW_FullPath(f.path, t) + ": " + opened.text());
      }
      sizes[t] = {t, count.records, RebuiltTableSize(t, count.records, census.memo_size)};
      folder.tables.push_back(count);
    }
    folder.ok = folder.reasons.empty();
    if (folder.ok) {
      FolderWork fw{f.path, {}};
      for (const std::string& t : DataFolderRebuildOrder()) fw.tables.push_back(sizes[t]);
      work.push_back(fw);
    }
    r.folders.push_back(std::move(folder));
  }
  r.estimate = EstimateSeconds(work);
  return r;
}

}  // namespace tovin
