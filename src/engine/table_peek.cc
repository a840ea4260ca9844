// The lock-free look at a table: one opener shared by the summary, the checks of an open,
// the deleted-row count and the texts, all over the engine's codec.
#include "engine/table_peek.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/errors.h"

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
    return s;
  }
  s = file->Size(out.file_size);
  if (!s.ok()) return EngineError(kErrIo, path + ": " + s.text(), s.kind());
  out.records = header.count;
  out.record_length = header.record_length;
  out.fields = header.fields;
  out.has_memo = header.has_memo;
  const uint64_t whole = out.file_size <= header.data_offset
                             ? 0
                             : (out.file_size - header.data_offset) / header.record_length;
  out.records_in_file = uint32_t(std::min<uint64_t>(whole, header.count));
  out.settled = out.file_size == header.SizeFor(header.count);
  const std::string memo = MemoPathOf(path);
  uint64_t memo_size = 0;
  if (fs.FileExists(memo) && fs.FileSize(memo, memo_size)) {
    out.memo_present = true;
    out.memo_size = memo_size;
  }
  return Status();
}

// Calls each with the rows the file holds of the first `rows` counted ones, a piece at a
// time (each row record_length bytes); stops when each returns false.
Status ForEachRow(File& file, const std::string& path, const TableHeader& header, uint64_t rows,
                  const std::function<bool(const char* row, uint32_t recno)>& each) {
  const uint32_t length = header.record_length;
  const uint64_t per_read = std::max<uint64_t>(1, kReadBytes / length);
  std::vector<char> buffer;
  for (uint64_t first = 0; first < rows;) {
    const uint64_t n = std::min(per_read, rows - first);
    buffer.resize(size_t(n * length));
    size_t got = 0;
    const Status s =
        file.Read(header.data_offset + first * length, buffer.size(), buffer.data(), got);
    if (!s.ok()) return EngineError(kErrIo, path + ": " + s.text(), s.kind());
    // The file may have been cut meanwhile: only whole records count.
    const uint64_t whole = got / length;
    for (uint64_t r = 0; r < whole; ++r)
      if (!each(buffer.data() + r * length, uint32_t(first + r + 1))) return Status();
    if (whole < n) break;
    first += n;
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
  // named by its code's text and detail alone.
  if (!s.ok() && s.code() != kErrIo && s.code() != kErrNotFound && s.code() != kErrInUse) {
    out = TableSummary();
    return s;
  }
  const uint64_t counted = header.SizeFor(header.count);
  if (s.ok() && out.file_size != counted)
    s = EngineError(kErrSizeMismatch, std::to_string(header.count) + " records of " +
                                          std::to_string(header.record_length) + " bytes need " +
                                          std::to_string(counted) + " bytes; the file has " +
                                          std::to_string(out.file_size) + ".");
  const std::string memo = MemoPathOf(path);
  if (s.ok() && header.has_memo && !out.memo_present) s = EngineError(kErrMemoMissing, memo);
  if (s.ok() && header.has_memo) {
    std::unique_ptr<File> memo_file;
    std::string head(kMemoHeaderSize, '\0'), why;
    size_t got = 0;
    uint32_t next_free = 0;
    Status m = fs.Open(memo, OpenMode::kRead, Share::kAny, memo_file);
    if (m.ok()) m = memo_file->Read(0, head.size(), &head[0], got);
    if (!m.ok()) s = EngineError(kErrIo, memo + ": " + m.text(), m.kind());
    else if (!CheckMemoHeader(head.data(), got, out.memo_size, next_free, why))
      s = EngineError(kErrMemoDamaged, memo + ": " + why);
  }
  if (!s.ok()) out = TableSummary();
  return s;
}

Status PeekDeletedRows(FileSystem& fs, const std::string& path, uint32_t& deleted) {
  deleted = 0;
  std::unique_ptr<File> file;
  TableHeader header;
  TableSummary summary;
  Status s = OpenForLook(fs, path, file, header, summary);
  if (!s.ok()) return s;
  uint32_t n = 0;
  s = ForEachRow(*file, path, header, summary.records_in_file, [&n](const char* row, uint32_t) {
    if (*row == char(kRowDeleted)) ++n;
    return true;
  });
  if (s.ok()) deleted = n;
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
  Status damaged;
  s = ForEachRow(
      *file, path, header, summary.records_in_file, [&](const char* record, uint32_t recno) {
        const uint8_t status = uint8_t(*record);
        if (status == kRowDeleted) return true;
        if (status != kRowLive && status != kRowLiveOld) {
          damaged = EngineError(kErrDamagedRow, path + ": record " + std::to_string(recno) + ".");
          return false;
        }
        if (rows.size() >= max_records) return false;
        std::vector<std::string> row;
        row.reserve(slots.size());
        for (const Slot& f : slots) {
          const char* p = record + f.offset;
          if (!f.found) row.emplace_back();
          else if (AllZero(p, f.width)) row.emplace_back(f.width, ' ');  // NULL
          else row.emplace_back(p, f.width);
        }
        rows.push_back(std::move(row));
        return true;
      });
  if (s.ok()) s = damaged;
  if (!s.ok()) rows.clear();
  return s;
}

uint64_t SettledTableSize(const std::vector<FieldDesc>& fields, uint64_t records) {
  uint64_t length = kRowPrefix;
  for (const FieldDesc& f : fields) length += f.width;
  return DataOffsetFor(fields.size()) + length * records;
}

}  // namespace engine
}  // namespace tovin
