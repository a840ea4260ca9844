// The installation checks: folder layout, system tables, the access file that shuts other
// programs out, server type and disk space. Tables are measured through the engine's
// lock-free look (engine/table_peek.h), never by reading their bytes here.
#include "update/checks/checks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "engine/table.h"
#include "engine/table_files.h"
#include "engine/table_peek.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"
#include "update/tables/intent.h"
#include "update/tables/rebuild.h"

namespace tovin {

namespace {

bool HasEntry(FileSystem& fs, const std::string& folder, const std::string& name) {
  ListOptions options;
  options.include_dirs = true;
  for (const DirEntry& e : fs.List(folder, "*.*", options))
    if (Upper(e.name) == Upper(name)) return true;
  return false;
}

}  // namespace

bool ValidFolders(FileSystem& fs, const UpdateInstallation& inst, bool create_tmp,
                  std::string& message) {
  const std::string& path = inst.data_path;
  if (path.empty()) {
    message =
        "The Kelvora Tovin data path has not been set up in Registry.\n\n"
        "You must run the Kelvora Tovin Client installation program on this workstation "
        "before you can update the data.";
    // Which registry file was read, and why it gave nothing.
    if (!inst.data_path_problem.empty()) message += "\n\n(" + inst.data_path_problem + ")";
    return false;
  }
  if (!inst.data_path_refusal.empty()) {
    message = inst.data_path_refusal;
    return false;
  }
  ListOptions with_dirs;
  with_dirs.include_dirs = true;
  if (fs.List(path, "*.*", with_dirs).empty()) {
    message = "The Kelvora Tovin path:\n\n" + Trim(path) +
              "\n\ndoes not exist or does not contain the mandatory Kelvora folder structure.";
    return false;
  }
  if (!HasEntry(fs, path, "Dat")) {
    message = "The Kelvora Tovin path:\n\n" + Trim(path) + "\n\ndoes not contain the Data folder.";
    return false;
  }
  if (!HasEntry(fs, inst.FolderDat(), "System")) {
    message = "The Kelvora Tovin path:\n\n" + inst.FolderDat() +
              "\n\ndoes not contain the System folder.";
    return false;
  }
  for (const char* table : {"User.adt", "Folder.adt", "Message.adt", "Version.adt"})
    if (!ValidSystemFile(fs, inst, table, message)) return false;

  // An empty folder lists nothing here (no "." entries), so ask whether it exists.
  if (create_tmp && !fs.DirExists(inst.FolderTmp())) {
    const Status made = fs.MakeDir(inst.FolderTmp());
    if (!made.ok()) {
      message = "Unable to create the Kelvora Tovin temporary folder:\n\n" + inst.FolderTmp() +
                "\n\n(DOS Error: " + made.text() + ")";
      return false;
    }
  }
  if (inst.server_type != "L" && inst.server_type != "R") {
    message =
        "The Advantage Database server type has not been set up in the Kelvora System INI "
        "file.\n\nYou must run the Kelvora Tovin Server installation program before you can "
        "update the data.";
    return false;
  }
  return true;
}

bool ValidSystemFile(FileSystem& fs, const UpdateInstallation& inst, const std::string& file,
                     std::string& message) {
  std::string path = KW_FullPath(inst.FolderDatSystem(), file);
  if (!fs.FileExists(path)) {
    message = "The following file does not exist:\n\n" + path;
    return false;
  }
  return true;
}

void RemoveReadOnlyStatus(FileSystem& fs, const std::string& folder, const std::string& mask) {
  for (const DirEntry& e : fs.List(folder, mask, ListOptions()))
    KW_RemoveHiddenReadOnlyFileAttrib(KW_FullPath(folder, e.name), fs);
}

std::string ServerTypeRefusal(const std::string& code) {
  if (code == "R" || code == "I" || code == "L") return "";
  return "The Advantage Database Server type has not been specified.";
}

std::string AccessRefusal(const std::string& reason) {
  return "The update program cannot gain exclusive access to the Kelvora Tovin System. \n\n"
         "(DOS Error: " +
         reason + ")";
}

std::string OpenRefusal(const std::string& words, const std::string& path,
                        const std::string& reason) {
  return words + " " + path + (reason.empty() ? "" : ": " + reason);
}

std::string AccessFilePath(const UpdateInstallation& inst) {
  return KW_FullPath(inst.FolderDatSystem(), "Access.Dat");
}

const std::string& AccessFileLine() {
  static const std::string line =
      "This file is used to control access to the Kelvora Tovin System.\r\n";
  return line;
}

bool AccessFileFree(FileSystem& fs, const UpdateInstallation& inst, std::string& message) {
  const std::string path = AccessFilePath(inst);
  if (!fs.FileExists(path)) return true;
  std::unique_ptr<File> probe;
  const Status s = fs.Open(path, OpenMode::kRead, Share::kShared, probe);
  if (!s.ok()) {
    message = AccessRefusal(s.text());
    return false;
  }
  return true;  // dropped unsynced: nothing was written, and the hold stays an instant
}

bool AccessFileHeldByUpdate(FileSystem& fs, const UpdateInstallation& inst) {
  const std::string path = AccessFilePath(inst);
  if (inst.data_path.empty() || !fs.FileExists(path)) return false;
  std::unique_ptr<File> probe;
  return !fs.Open(path, OpenMode::kRead, Share::kShared, probe).ok();
}

bool OpenAccessFile(FileSystem& fs, const std::string& path, std::unique_ptr<File>& held,
                    std::string& reason, int retry_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(retry_ms);
  for (;;) {
    const Status s = fs.Open(path, OpenMode::kRead, Share::kExclusive, held);
    if (s.ok()) return true;
    reason = s.text();
    if (s.kind() != ErrorKind::kInUse || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

namespace {

// Writes the access file's line to a temporary beside path and renames it into place: over
// path when replace, else only where no file is. Nothing is left behind on failure.
bool WriteAccessFileWhole(FileSystem& fs, const std::string& path, bool replace,
                          std::string& reason) {
  static std::atomic<uint64_t> counter{0};
  const uint64_t stamp =
      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) % 1000000007u;
  const std::string temp =
      path + "." + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  std::unique_ptr<File> file;
  Status s = fs.Open(temp, OpenMode::kCreateNew, Share::kExclusive, file);
  if (!s.ok()) return reason = s.text(), false;
  const std::string& line = AccessFileLine();
  s = file->Write(0, line.data(), line.size());
  if (s.ok()) s = file->Close();
  file.reset();
  bool taken = false;  // another run created the file first: theirs is as good as ours
  if (s.ok() && replace) {
    s = fs.Replace(temp, path);
  } else if (s.ok()) {
    s = fs.Rename(temp, path);
    taken = s.kind() == ErrorKind::kExists;
  }
  if (!s.ok()) {
    (void)fs.Erase(temp);
    if (!taken) reason = s.text();
    return taken;
  }
  s = fs.SyncDir(engine::FolderOfPath(path));
  if (!s.ok()) reason = s.text();
  return s.ok();
}

}  // namespace

bool CreateAccessFile(FileSystem& fs, const std::string& path, std::string& reason) {
  return WriteAccessFileWhole(fs, path, /*replace=*/false, reason);
}

bool RepairAccessFile(FileSystem& fs, const std::string& path, std::unique_ptr<File>& held,
                      std::string& reason) {
  // Temporaries a run stopped while writing the file left behind: nobody writes one while
  // the file is held but its holder, and a creator that lost the race is refused anyway.
  const std::string folder = engine::FolderOfPath(path);
  const std::string name = path.substr(path.rfind('/') + 1);
  for (const DirEntry& e : fs.List(folder, name + ".*.tmp", ListOptions()))
    (void)fs.Erase(KW_FullPath(folder, e.name));
  uint64_t size = 0;
  const Status s = held->Size(size);
  if (!s.ok()) return reason = s.text(), false;
  if (size >= AccessFileLine().size()) return true;
  // The old file stays held until the new one is in place: nobody can take the name's file
  // meanwhile, and whoever takes the new one first is the one run that goes on.
  if (!WriteAccessFileWhole(fs, path, /*replace=*/true, reason)) return false;
  std::unique_ptr<File> renewed;
  bool ok = OpenAccessFile(fs, path, renewed, reason);
  held = std::move(renewed);
  return ok;
}

bool DataFolderPath(const UpdateInstallation& inst, const std::string& fold_path, std::string& path,
                    std::string& message) {
  path = KW_FullPath(inst.FolderDat(), Trim(fold_path));
  // Below the data directory, or beside it in the data path; never above the data path.
  if (RelativePathStaysWithin(fold_path, 1)) return true;
  message = "The data folder " + path + " (FOLD_PATH \"" + Trim(fold_path) +
            "\" in Folder.adt) lies outside the data path " + inst.data_path +
            ": it is not updated, and nothing there is touched.";
  return false;
}

DataFolderState DataFolderStateOf(FileSystem& fs, const std::string& folder) {
  DataFolderState state;
  const std::string family = KW_FullPath(folder, "Family.adt");
  if (fs.FileExists(family)) {
    state.kind = FolderKind::kDataFolder;
    return state;
  }
  // Only a folder that answers "no such file" holds no family table; anything else (no
  // permission, a folder under the table's name, a failing device) hides whether it does.
  std::unique_ptr<File> probe;
  const Status opened = fs.Open(family, OpenMode::kRead, Share::kAny, probe);
  if (opened.kind() == ErrorKind::kMissing) return state;
  state.kind = FolderKind::kUnreadable;
  state.reason = "Unable to read the data folder: " + family;
  if (fs.DirExists(family)) state.reason += " is a folder, not a file.";
  else if (!opened.ok()) state.reason += ": " + opened.text();
  else state.reason += " cannot be looked at.";  // opens, though the look before it failed
  return state;
}

const std::vector<std::string>& DiskCheckTables() {
  static const std::vector<std::string> tables = {"ActualTs.adt", "Address.adt", "CldBoTs.adt",
                                                  "Family.adt",   "FeeLevy.adt", "System.adt",
                                                  "Tran.adt"};
  return tables;
}

uint64_t RebuiltTableSize(const std::string& table, uint64_t records, uint64_t memo_bytes) {
  // The fields of this release's structure, laid out once per table.
  static const std::map<std::string, std::vector<engine::FieldDesc>> layouts = [] {
    std::map<std::string, std::vector<engine::FieldDesc>> out;
    std::vector<std::string> rebuilt = DataFolderRebuildOrder();
    rebuilt.insert(rebuilt.end(), SystemFolderRebuilds().begin(), SystemFolderRebuilds().end());
    for (const std::string& t : rebuilt) {
      StructureArray previous, current;
      std::vector<engine::FieldDesc> fields;
      std::string message;
      if (RebuiltStructures(t, previous, current) &&
          engine::ParseFieldDefinitions(FieldDefinitionText(current), fields, message))
        out[Upper(t)] = std::move(fields);
    }
    return out;
  }();
  auto it = layouts.find(Upper(table));
  if (it == layouts.end()) return 0;
  return engine::SettledTableSize(it->second, records) + memo_bytes;
}

namespace {

constexpr uint64_t kBlock = 4096;

uint64_t Blocks(uint64_t bytes) { return (bytes + kBlock - 1) / kBlock * kBlock; }

// A table as the disk check finds it: its files' sizes and records, or why the engine would
// refuse it. A missing table is empty.
struct Measured {
  bool present = false;
  uint64_t records = 0, file = 0, memo = 0;
};

bool Measure(FileSystem& fs, const std::string& path, Measured& m, std::string& message) {
  m = Measured();
  engine::TableSummary census;
  const Status s = engine::PeekOpenable(fs, path, census);
  if (s.kind() == ErrorKind::kMissing && !fs.Exists(path)) return true;
  if (!s.ok()) {
    message = "Unable to obtain exclusive access to the file " + path + ": " + s.text();
    return false;
  }
  m.present = true;
  m.records = census.records;
  m.file = census.file_size;
  m.memo = census.memo_size;
  return true;
}

// The tables a folder's creation steps make when missing, with their sizes when empty.
const std::vector<std::pair<std::string, uint64_t>>& CreatedTables() {
  static const std::vector<std::pair<std::string, uint64_t>> tables = [] {
    std::vector<std::pair<std::string, uint64_t>> out;
    const std::pair<const char*, StructureArray> made[] = {
        {"CldPreschool.adt", ArrayStructureChildPreschool()},
        {"Email.adt", ArrayStructureEmail()},
        {"EmailAddress.adt", ArrayStructureEmailAddress()},
        {"RecurringTran.adt", ArrayStructureRecurringTransaction()}};
    for (const auto& m : made) {
      std::vector<engine::FieldDesc> fields;
      std::string message;
      uint64_t size = 0;
      bool memo = false;
      if (engine::ParseFieldDefinitions(FieldDefinitionText(m.second), fields, message)) {
        size = engine::SettledTableSize(fields, 0);
        for (const engine::FieldDesc& f : fields) memo = memo || f.type == engine::FieldType::kMemo;
      }
      out.push_back({m.first, Blocks(size) + (memo ? kBlock : 0)});
    }
    return out;
  }();
  return tables;
}

bool HasMemoField(const std::string& table) {
  StructureArray previous, current;
  if (!RebuiltStructures(table, previous, current)) return false;
  for (const FieldRow& r : current)
    if (r.type == "MEMO") return true;
  return false;
}

}  // namespace

uint64_t SystemFolderGrowth(FileSystem& fs, const std::string& system_folder) {
  Measured m;
  std::string ignored;
  if (!Measure(fs, KW_FullPath(system_folder, "Version.adt"), m, ignored) || !m.present) return 0;
  const uint64_t now = Blocks(m.file) + Blocks(m.memo);
  const uint64_t rebuilt = Blocks(RebuiltTableSize("Version.adt", m.records, 0)) + Blocks(m.memo);
  return rebuilt > now ? rebuilt - now : 0;
}

bool CheckDiskSpace(FileSystem& fs, const std::string& folder,
                    const std::vector<std::string>& tables, std::string& message,
                    DiskSpaceNeed* need, uint64_t written_before) {
  DiskSpaceNeed local;
  DiskSpaceNeed& n = need ? *need : local;
  n = DiskSpaceNeed();
  n.before = written_before;

  // Every table the check names or the steps rebuild, through the engine's checked look: a
  // header is trusted only once the engine would open the table.
  std::map<std::string, Measured> found;
  std::vector<std::string> looked = tables;
  for (const std::string& t : DataFolderRebuildOrder())
    if (std::find(looked.begin(), looked.end(), t) == looked.end()) looked.push_back(t);
  for (const std::string& t : looked) {
    if (found.count(Upper(t))) continue;
    if (!Measure(fs, KW_FullPath(folder, t), found[Upper(t)], message)) return false;
  }
  // Drive letters and absolute local paths are measured; shares and relative paths are not.
  bool drive = folder.size() >= 2 && folder[1] == ':';
  bool absolute = !folder.empty() && folder[0] == '/';
  if (!drive && !absolute) return true;

  // The steps in the run's order: what they add at the worst moment, and once done.
  uint64_t added = 0, peak = 0;
  int64_t net = 0;  // may shrink below what there was: a rebuilt table can be smaller
  auto at_least = [](int64_t v) { return v < 0 ? uint64_t(0) : uint64_t(v); };
  for (const auto& created : CreatedTables()) {
    if (fs.Exists(KW_FullPath(folder, created.first))) continue;
    net += int64_t(created.second);
    added = at_least(net);
    if (added > peak) peak = added, n.largest = created.first;
  }
  bool address_seen = false;
  for (const std::string& t : DataFolderRebuildOrder()) {
    Measured& m = found[Upper(t)];
    if (!m.present) break;  // the step fails there: the folder's steps end
    // The address table gains the scheme's own address in its first rebuild.
    const bool first_address = Upper(t) == "ADDRESS.ADT" && !address_seen;
    if (Upper(t) == "ADDRESS.ADT") address_seen = true;
    const uint64_t records = m.records + (first_address ? 1 : 0);
    const uint64_t memo = m.memo > 0 ? m.memo : (HasMemoField(t) ? kBlock : 0);
    const uint64_t old_size = Blocks(m.file) + Blocks(m.memo);
    const uint64_t new_size = Blocks(RebuiltTableSize(t, records, 0)) + Blocks(memo);
    // The new table and the intent record beside everything there is.
    const uint64_t during = at_least(net + int64_t(new_size + kBlock));
    if (during > peak) peak = during, n.largest = t;
    net += int64_t(new_size) - int64_t(old_size);
    m.records = records;
    m.file = new_size - Blocks(memo);
    m.memo = memo;
  }
  n.growth = at_least(net);
  n.measured = true;
  if (!fs.FreeSpace(folder, n.available).ok()) n.available = 0;
  n.required = peak + 100000 + written_before;
  if (n.required > n.available) {
    message = "Insufficient disk space. Required: " + KW_FileSize2Str(double(n.required)) +
              "  Available: " + KW_FileSize2Str(double(n.available));
    return false;
  }
  return true;
}

}  // namespace tovin
