// The lock-free look at a table: one opener shared by the summary and the texts, both over
// the engine's header reader.
#include "engine/table_peek.h"

#include <algorithm>
#include <memory>

#include "engine/errors.h"
#include "engine/table_header.h"

namespace tovin {
namespace engine {
namespace {

constexpr size_t kReadBytes = 1u << 20;  // records are read in pieces of about this size

// Opens path without a lock and reads its header, then its size (in that order: see the
// header). file stays open for reading records.
Status OpenForLook(FileSystem& fs, const std::string& path, std::unique_ptr<File>& file,
                   TableHeader& header, TableSummary& out) {
  out = TableSummary();
  // The open says why a table is not there (missing, a folder, a device gone).
  Status s = fs.Open(path, OpenMode::kRead, Share::kAny, file);
  if (!s.ok()) {
    if (s.kind() == ErrorKind::kMissing) return EngineError(kErrNotFound, path);
    // Only on Windows, whose share modes refuse even a look at a table held exclusively.
    if (s.kind() == ErrorKind::kInUse) return EngineError(kErrInUse, path);
    return EngineError(kErrIo, path + ": " + s.text(), s.kind());
  }
  s = ReadTableHeader(*file, header);
  if (!s.ok()) {
    if (s.code() == kErrIo) return EngineError(kErrIo, path + ": " + s.text(), s.kind());
    return EngineError(s.code(), path);
  }
  s = file->Size(out.file_size);
  if (!s.ok()) return EngineError(kErrIo, path + ": " + s.text(), s.kind());
  out.records = header.count;
  out.record_length = header.record_length;
  out.fields = header.fields;
  out.has_memo = header.has_memo;
  const uint64_t whole = out.file_size <= header.header_length
                             ? 0
                             : (out.file_size - header.header_length) / header.record_length;
  out.records_in_file = uint32_t(std::min<uint64_t>(whole, header.count));
  out.settled = !header.appending && out.file_size == header.CommittedSize();
  const std::string memo = MemoPathOf(path);
  uint64_t memo_size = 0;
  if (fs.FileExists(memo) && fs.FileSize(memo, memo_size)) {
    out.memo_present = true;
    out.memo_size = memo_size;
  }
  return Status();
}

}  // namespace

Status PeekTable(FileSystem& fs, const std::string& path, TableSummary& out) {
  std::unique_ptr<File> file;
  TableHeader header;
  Status s = OpenForLook(fs, path, file, header, out);
  if (!s.ok()) out = TableSummary();
  return s;
}

Status PeekOpenable(FileSystem& fs, const std::string& path, TableSummary& out) {
  std::unique_ptr<File> file;
  TableHeader header;
  Status s = OpenForLook(fs, path, file, header, out);
  // The rules of Table::Open, in its order and with its texts: a header it refuses is
  // named by its code's text alone.
  if (s.code() == kErrNotATable || s.code() == kErrVersion || s.code() == kErrDamaged)
    s = EngineError(s.code());
  const uint64_t committed = header.CommittedSize();
  if (s.ok() && out.file_size < header.header_length) s = EngineError(kErrDamaged);
  if (s.ok() && (out.file_size < committed || (out.file_size > committed && !header.appending)))
    s = EngineError(kErrSizeMismatch, std::to_string(header.count) + " records of " +
                                          std::to_string(header.record_length) + " bytes need " +
                                          std::to_string(committed) + " bytes; the file has " +
                                          std::to_string(out.file_size) + ".");
  const std::string memo = MemoPathOf(path);
  if (s.ok() && header.has_memo && !out.memo_present) s = EngineError(kErrMemoMissing, memo);
  if (s.ok() && header.has_memo && out.memo_size < header.memo_committed)
    s = EngineError(kErrMemoDamaged, memo + " holds " + std::to_string(out.memo_size) +
                                         " bytes of the " + std::to_string(header.memo_committed) +
                                         " committed.");
  if (!s.ok()) out = TableSummary();
  return s;
}

Status PeekTexts(FileSystem& fs, const std::string& path, const std::vector<std::string>& fields,
                 size_t max_records, std::vector<std::vector<std::string>>& rows) {
  rows.clear();
  std::unique_ptr<File> file;
  TableHeader header;
  TableSummary summary;
  Status s = OpenForLook(fs, path, file, header, summary);
  if (!s.ok()) return s;
  struct Slot {
    uint32_t offset = 0, width = 0;
    bool found = false;
  };
  std::vector<Slot> slots(fields.size());
  for (size_t k = 0; k < fields.size(); ++k)
    for (const FieldDesc& f : header.fields)
      if (f.type == FieldType::kCharacter && SameNameNoCase(f.name, fields[k])) {
        slots[k] = {f.offset, f.width, true};
        break;
      }
  const uint64_t wanted = std::min<uint64_t>(summary.records_in_file, max_records);
  const uint32_t length = header.record_length;
  const uint64_t per_read = std::max<uint64_t>(1, kReadBytes / length);
  std::vector<char> buffer;
  for (uint64_t first = 0; first < wanted;) {
    const uint64_t n = std::min(per_read, wanted - first);
    buffer.resize(size_t(n * length));
    size_t got = 0;
    s = file->Read(header.header_length + first * length, buffer.size(), buffer.data(), got);
    if (!s.ok()) {
      rows.clear();
      return EngineError(kErrIo, path + ": " + s.text(), s.kind());
    }
    // The file may have been cut meanwhile: only whole records count.
    const uint64_t whole = got / length;
    for (uint64_t r = 0; r < whole; ++r) {
      const char* record = buffer.data() + r * length;
      std::vector<std::string> row;
      row.reserve(slots.size());
      for (const Slot& s : slots)
        row.push_back(s.found ? std::string(record + s.offset, s.width) : std::string());
      rows.push_back(std::move(row));
    }
    if (whole < n) break;
    first += n;
  }
  return Status();
}

uint64_t SettledTableSize(const std::vector<FieldDesc>& fields, uint64_t records) {
  uint64_t length = 0;
  for (const FieldDesc& f : fields) length += f.width;
  return HeaderLengthFor(fields.size()) + length * records;
}

}  // namespace engine
}  // namespace tovin
