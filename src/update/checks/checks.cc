// The installation checks: folder layout, system tables, the access file that shuts other
// programs out, server type and disk space; and the lock-free look at a table's header that
// the disk-space rule and "--info" need.
#include "update/checks/checks.h"

#include <cstring>
#include <map>
#include <memory>

#include "engine/table.h"
#include "engine/table_files.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "update/schema/structures.h"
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

uint32_t Le32(const char* p) {
  return uint32_t(uint8_t(p[0])) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16 |
         uint32_t(uint8_t(p[3])) << 24;
}

bool ReadAt(File& f, uint64_t at, size_t n, char* buf) {
  size_t got = 0;
  std::string ignored;
  return f.Read(at, n, buf, got, ignored) && got == n;
}

// Header and field descriptors of the table format (docs/table-format.md).
constexpr size_t kHeader = 64, kDesc = 144;

}  // namespace

bool ValidFolders(FileSystem& fs, const UpdateInstallation& inst, bool create_tmp,
                  std::string& message) {
  const std::string& path = inst.data_path;
  if (path.empty()) {
    message =
        "The Kelvora Tovin data path has not been set up in Registry.\n\n"
        "You must run the Kelvora Tovin Client installation program on this workstation "
        "before you can update the data.";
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
    int os_error = 0;
    std::string reason;
    if (!fs.MakeDir(inst.FolderTmp(), os_error, reason)) {
      message = "Unable to create the Kelvora Tovin temporary folder:\n\n" + inst.FolderTmp() +
                "\n\n(DOS Error: " + (os_error ? OsErrorText(os_error) : reason) + ")";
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
         "(DOS Error: " + reason + ")";
}

bool AccessFileFree(FileSystem& fs, const UpdateInstallation& inst, std::string& message) {
  const std::string path = KW_FullPath(inst.FolderDatSystem(), "Access.Dat");
  if (!fs.FileExists(path)) return true;
  std::unique_ptr<File> held;
  std::string reason;
  if (!fs.Open(path, OpenMode::kRead, Share::kExclusive, held, reason)) {
    message = AccessRefusal(reason);
    return false;
  }
  held->Close(reason);
  return true;
}

const std::vector<std::string>& DiskCheckTables() {
  static const std::vector<std::string> tables = {"ActualTs.adt", "Address.adt", "CldBoTs.adt",
                                                  "Family.adt",   "FeeLevy.adt", "System.adt",
                                                  "Tran.adt"};
  return tables;
}

bool ReadTableCensus(FileSystem& fs, const std::string& path, TableCensus& census) {
  census = TableCensus();
  std::unique_ptr<File> f;
  std::string reason;
  if (!fs.FileExists(path) || !fs.Open(path, OpenMode::kRead, Share::kAny, f, reason)) return false;
  char h[kHeader];
  bool ok = ReadAt(*f, 0, kHeader, h) && std::memcmp(h, "TOVINADT", 8) == 0;
  if (ok) {
    census.records = Le32(h + 16);
    census.record_length = Le32(h + 20);
    f->Size(census.file_size, reason);
  }
  f->Close(reason);
  uint64_t memo = 0;
  if (ok && fs.FileExists(engine::MemoPathOf(path)) && fs.FileSize(engine::MemoPathOf(path), memo))
    census.memo_size = memo;
  return ok;
}

bool ReadTableTexts(FileSystem& fs, const std::string& path, const std::vector<std::string>& fields,
                    size_t max_records, std::vector<std::vector<std::string>>& rows) {
  rows.clear();
  std::unique_ptr<File> f;
  std::string reason;
  if (!fs.FileExists(path) || !fs.Open(path, OpenMode::kRead, Share::kAny, f, reason)) return false;
  char h[kHeader];
  bool ok = ReadAt(*f, 0, kHeader, h) && std::memcmp(h, "TOVINADT", 8) == 0;
  if (ok) {
    const uint32_t header_length = Le32(h + 12), count = Le32(h + 16),
                   record_length = Le32(h + 20), nfields = Le32(h + 24);
    struct Slot { uint32_t offset = 0, width = 0; bool found = false; };
    std::vector<Slot> slots(fields.size());
    for (uint32_t i = 0; i < nfields && i < 4096; ++i) {
      char d[kDesc];
      if (!ReadAt(*f, kHeader + uint64_t(kDesc) * i, kDesc, d)) break;
      const std::string name(d, strnlen(d, 128));
      for (size_t k = 0; k < fields.size(); ++k)
        if (!slots[k].found && d[128] == 1 && Upper(name) == Upper(fields[k]))
          slots[k] = {Le32(d + 136), Le32(d + 140), true};
    }
    std::string record(record_length, ' ');
    for (uint32_t r = 0; r < count && r < max_records && record_length <= (1u << 20); ++r) {
      if (!ReadAt(*f, uint64_t(header_length) + uint64_t(record_length) * r, record_length,
                  &record[0]))
        break;
      std::vector<std::string> row;
      for (const Slot& s : slots)
        row.push_back(s.found && uint64_t(s.offset) + s.width <= record_length
                          ? record.substr(s.offset, s.width)
                          : std::string());
      rows.push_back(std::move(row));
    }
  }
  f->Close(reason);
  return ok;
}

uint64_t RebuiltTableSize(const std::string& table, uint64_t records, uint64_t memo_bytes) {
  // Record length and header of this release's structure, computed once per table.
  static const std::map<std::string, std::pair<uint64_t, uint64_t>> layouts = [] {
    static const struct {
      const char* name;
      StructureArray (*structure)();
    } kRebuilt[] = {{"ActualTs.adt", ArrayStructureActualTs}, {"Address.adt", ArrayStructureAddress},
                    {"CldBoTs.adt", ArrayStructureCldBoTs},   {"Family.adt", ArrayStructureFamily},
                    {"FeeLevy.adt", ArrayStructureFeeLevy},   {"System.adt", ArrayStructureSystem},
                    {"Child.adt", ArrayStructureChild},       {"Version.adt", ArrayStructureVersion}};
    std::map<std::string, std::pair<uint64_t, uint64_t>> out;
    for (const auto& t : kRebuilt) {
      std::vector<engine::FieldDesc> fields;
      std::string message;
      if (!engine::ParseFieldDefinitions(FieldDefinitionText(t.structure()), fields, message))
        continue;
      uint64_t length = 0;
      for (const engine::FieldDesc& f : fields) length += f.width;
      out[Upper(t.name)] = {length, kHeader + kDesc * fields.size()};
    }
    return out;
  }();
  auto it = layouts.find(Upper(table));
  if (it == layouts.end()) return 0;
  return it->second.second + it->second.first * records + memo_bytes;
}

bool CheckDiskSpace(FileSystem& fs, const std::string& folder,
                    const std::vector<std::string>& tables, std::string& message,
                    DiskSpaceNeed* need) {
  DiskSpaceNeed local;
  DiskSpaceNeed& n = need ? *need : local;
  n = DiskSpaceNeed();
  // Drive letters and absolute local paths are measured; shares and relative paths are not.
  bool drive = folder.size() >= 2 && folder[1] == ':';
  bool absolute = !folder.empty() && folder[0] == '/';
  if (!drive && !absolute) return true;
  n.measured = true;
  std::string reason;
  if (!fs.FreeSpace(folder, n.available, reason)) n.available = 0;

  // The rebuilt table is written beside the old one, so what it needs is its own size in
  // this release's layout (which may be larger than the old table), with its memo file.
  uint64_t largest = 0;
  for (const std::string& name : tables) {
    const std::string path = KW_FullPath(folder, name);
    uint64_t size = 0;
    TableCensus census;
    if (ReadTableCensus(fs, path, census)) {
      // The address table gains the scheme's own address in its first rebuild.
      uint64_t records = census.records + (Upper(name) == "ADDRESS.ADT" ? 1 : 0);
      size = RebuiltTableSize(name, records, census.memo_size);
      if (size == 0) size = census.file_size + census.memo_size;  // not rebuilt: as it is
    } else {
      // Not a table we can read: the old rule, the file and its memo file as they are.
      uint64_t memo = 0;
      if (!fs.FileExists(path) || !fs.FileSize(path, size)) size = 0;
      std::string memo_path = MemoFileName(path);
      if (fs.FileExists(memo_path) && fs.FileSize(memo_path, memo)) size += memo;
    }
    if (size > largest) {
      largest = size;
      n.largest = name;
    }
  }
  n.required = largest + 100000;
  if (n.required > n.available) {
    message = "Insufficient disk space. Required: " + KW_FileSize2Str(double(n.required)) +
              "  Available: " + KW_FileSize2Str(double(n.available));
    return false;
  }
  return true;
}

}  // namespace tovin
