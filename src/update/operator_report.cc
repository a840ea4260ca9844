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
  std::string outside;  // its FOLD_PATH leads out of the data path: the run's message
};

// The folder table, read without a lock once the engine's open would take it.
Status ReadFolders(FileSystem& fs, const std::string& table, const UpdateInstallation& inst,
                   std::vector<FolderRecord>& out) {
  engine::TableSummary census;
  Status s = engine::PeekOpenable(fs, table, census);
  if (!s.ok()) return s;
  std::vector<std::vector<std::string>> rows;
  s = engine::PeekTexts(fs, table, {"FOLD_NAME", "FOLD_PATH", "Del_Status"}, 100000, rows);
  for (const auto& r : rows) {
    FolderRecord f;
    f.name = Trim(r[0]);
    f.deleted = TrimRight(r[2]) == "Y";
    if (DataFolderPath(inst, r[1], f.path, f.outside)) f.outside.clear();
    out.push_back(f);
  }
  return s;
}

bool HasFieldNamed(const engine::TableSummary& census, const std::string& name) {
  for (const engine::FieldDesc& f : census.fields)
    if (Upper(f.name) == Upper(name)) return true;
  return false;
}

// A version record as the run's version check reads it, without a lock: the engine's open
// (refused: open_words, the path and the engine's reason, as the run words it), the field,
// a first record (none: no_record). text: the version text. failure: the look's failure
// when the open was refused.
bool ReadVersion(FileSystem& fs, const std::string& table, const std::string& open_words,
                 const std::string& file_words, const std::string& field,
                 const std::string& no_record, std::string& text, std::string& message,
                 Status* failure = nullptr) {
  engine::TableSummary census;
  const Status s = engine::PeekOpenable(fs, table, census);
  if (failure) *failure = s;
  if (!s.ok()) {
    message = OpenRefusal(open_words, table, s.text());
    return false;
  }
  if (!HasFieldNamed(census, field)) {
    message = MissingVersionFieldText(file_words, table, field);
    return false;
  }
  std::vector<std::vector<std::string>> rows;
  const Status read = engine::PeekTexts(fs, table, {field}, 1, rows);
  if (!read.ok()) {
    if (failure) *failure = read;
    message = OpenRefusal(open_words, table, read.text());
    return false;
  }
  if (rows.empty()) {
    message = no_record;
    return false;
  }
  text = Trim(rows[0][0]);
  return true;
}

const char kVersionOpen[] = "Unable to obtain exclusive access to the Version file.";
const char kVersionNoRecord[] =
    "A record does not exist in the Version file to verify the version.";
const char kCarerOpen[] =
    "Unable to obtain exclusive access to the Carer file to validate the version number.";
const char kCarerNoRecord[] = "A record does not exist in the Carer file to verify the version.";
const char kFolderOpen[] = "Unable to obtain exclusive access to the Data Folder file.";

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

// A table a data folder's steps rebuild, as its pass will find it: the engine's open (the
// pass's words), then its copy by name. count gets the records and what the copy adds and
// drops, and the problem when the step would fail; census the table's look.
void JudgeStepTable(FileSystem& fs, const std::string& folder, const std::string& table,
                    const std::string& path, TableCount& count, engine::TableSummary& census) {
  count = TableCount();
  count.table = table;
  const Status opened = engine::PeekOpenable(fs, path, census);
  if (!opened.ok()) {
    count.problem = "Unable to obtain exclusive access to the file " + KW_FullPath(folder, table) +
                    ": " + opened.text();
    return;
  }
  count.counted = true;
  count.records = census.records;
  CopyByName copy;
  StructureAccepted(fs, folder, table, path, census, copy, count.problem);
  count.starting_empty = copy.starting_empty;
  count.dropped = copy.dropped;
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
  if (!inst.data_path_refusal.empty()) {
    r.error = inst.data_path_refusal;
    return r;
  }
  // While a run holds the access file, the "ZzTmp" files are its work, not what an
  // interrupted run left; the run recovers any older ones as it reaches their folder.
  r.update_running = AccessFileHeldByUpdate(fs, inst);
  const PassFiles system_pass = ReadPassFiles(fs, inst.FolderDatSystem());
  r.system_pass_files = system_pass.files;
  // The tables a run reads before the folders, judged as the run judges them; held by the
  // running update (on Windows even a look is refused) is said as such, never as damage.
  r.version_table = TablePathNow(fs, inst.FolderDatSystem(), "Version.adt", system_pass);
  Status failure;
  std::string problem;
  r.have_system_version =
      ReadVersion(fs, r.version_table, kVersionOpen, "Version file", "Ve_VerNum", kVersionNoRecord,
                  r.system_version, problem, &failure);
  if (!failure.ok()) {
    r.version_table_problem = UnreadableTable(failure, r.version_table);
    r.system_refused = failure.kind() != ErrorKind::kInUse;
  } else if (!r.have_system_version) {
    r.version_table_problem = problem;
    r.system_refused = true;
  } else {
    engine::TableSummary census;
    CopyByName copy;
    if (engine::PeekOpenable(fs, r.version_table, census).ok() &&
        !StructureAccepted(fs, inst.FolderDatSystem(), "Version.adt", r.version_table, census, copy,
                           problem)) {
      r.version_table_problem = problem;
      r.system_refused = true;
    }
  }
  r.folder_table = KW_FullPath(inst.FolderDatSystem(), "Folder.adt");
  std::vector<FolderRecord> records;
  const Status folders = ReadFolders(fs, r.folder_table, inst, records);
  r.have_folder_table = folders.ok();
  if (!folders.ok()) {
    r.folder_table_problem = UnreadableTable(folders, r.folder_table);
    r.system_refused = r.system_refused || folders.kind() != ErrorKind::kInUse;
  }
  for (const FolderRecord& f : records) {
    if (f.deleted) {
      r.deleted.push_back({f.name, f.path});
      continue;
    }
    InfoFolder folder;
    folder.name = f.name;
    folder.path = f.path;
    if (!f.outside.empty()) {
      folder.kind = FolderKind::kOutside;
      folder.unreadable = f.outside;
      r.folders.push_back(std::move(folder));
      continue;
    }
    const PassFiles pass = ReadPassFiles(fs, f.path);
    folder.pass_files = pass.files;
    folder.kind =
        JudgeFolder(fs, f.path, TablePathNow(fs, f.path, "Family.adt", pass), folder.unreadable);
    std::string carer_problem;
    folder.have_version =
        ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), kCarerOpen, "Carer file", "CA_VERNUM",
                    kCarerNoRecord, folder.version, carer_problem);
    if (folder.kind == FolderKind::kDataFolder && !folder.have_version)
      folder.problems.push_back(carer_problem);
    for (const std::string& t : RebuiltTablesOnce()) {
      TableCount count;
      engine::TableSummary census;
      bool moved = false;
      JudgeStepTable(fs, f.path, t, TablePathNow(fs, f.path, t, pass, &moved), count, census);
      if (count.counted && moved) folder.moved_aside = t;
      // Beside a running update the tables are its work in progress, not a verdict.
      if (r.update_running) count.problem.clear();
      if (folder.kind == FolderKind::kDataFolder && !count.problem.empty())
        folder.problems.push_back(count.problem);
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
    // As the run: the version record read and judged, then (its pass) the table's copy.
    const std::string table = KW_FullPath(inst.FolderDatSystem(), "Version.adt");
    std::string text;
    CopyByName copy;
    if (!ReadVersion(fs, table, kVersionOpen, "Version file", "Ve_VerNum", kVersionNoRecord, text,
                     message)) {
      ok = step("system version", false, message);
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
      if (ok && engine::PeekOpenable(fs, table, census).ok() &&
          !StructureAccepted(fs, inst.FolderDatSystem(), "Version.adt", table, census, copy,
                             message))
        ok = step("version table", false, message);
      else if (ok && !CopyByNameNote(copy).empty())
        r.steps.back().note = "Version.adt: " + CopyByNameNote(copy);
    }
  }
  std::vector<FolderRecord> records;
  message.clear();
  if (ok) {
    const std::string table = KW_FullPath(inst.FolderDatSystem(), "Folder.adt");
    const Status read = ReadFolders(fs, table, inst, records);
    if (!read.ok()) ok = step("folder table", false, OpenRefusal(kFolderOpen, table, read.text()));
  }
  r.system_ok = ok;
  if (!ok) return r;

  r.folders_listed = true;
  std::vector<FolderWork> work;
  // The run measures each folder after it has written its log, the version table and the
  // folders before it: the look ahead counts them in, so that a run it lets go ahead finds
  // the room it was told of.
  uint64_t before = kRunWritesBefore + SystemFolderGrowth(fs, inst.FolderDatSystem());
  for (const FolderRecord& f : records) {
    if (f.deleted) {
      ++r.skipped_deleted;
      continue;
    }
    CheckFolder folder;
    folder.name = f.name;
    folder.path = f.path;
    if (!f.outside.empty()) {
      folder.ok = false;
      folder.outside = true;
      folder.reasons.push_back(f.outside);
      r.folders.push_back(std::move(folder));
      continue;
    }
    const PassFiles pass = ReadPassFiles(fs, f.path);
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
    // table as its pass finds it.
    if (!ReadVersion(fs, KW_FullPath(f.path, "Carer.adt"), kCarerOpen, "Carer file", "CA_VERNUM",
                     kCarerNoRecord, folder.version, message)) {
      folder.reasons.push_back(message);
    } else {
      folder.have_version = true;
      const double version = ReadNumber(folder.version);
      if (!FolderVersionAccepted(version))
        folder.reasons.push_back(InvalidFolderVersionText(version));
    }
    std::string space_message;
    if (folder.reasons.empty() &&
        !CheckDiskSpace(fs, f.path, DiskCheckTables(), space_message, &folder.need, before))
      folder.reasons.push_back(space_message);
    std::map<std::string, TableWork> sizes;
    for (const std::string& t : RebuiltTablesOnce()) {
      TableCount count;
      JudgeStepTable(fs, f.path, t, TablePathNow(fs, f.path, t, pass), count, census);
      if (!count.problem.empty() && std::find(folder.reasons.begin(), folder.reasons.end(),
                                              count.problem) == folder.reasons.end())
        folder.reasons.push_back(count.problem);
      sizes[t] = {t, count.records, RebuiltTableSize(t, count.records, census.memo_size)};
      folder.tables.push_back(count);
    }
    folder.ok = folder.reasons.empty();
    if (folder.ok) before += folder.need.growth;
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
