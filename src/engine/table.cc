// Map of this file: little-endian helpers; the layout constants; field definitions;
// Create; the header reader (shared with the look without a lock, table_peek.h); Open with
// every check a damaged file can fail; the record window; fields; memos;
// Commit and Close. The byte layout itself is described in docs/table-format.md.
#include "engine/table.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/errors.h"
#include "engine/table_header.h"
#include "engine/write_behind.h"

namespace tovin {
namespace engine {
namespace {

constexpr char kMagic[8] = {'T', 'O', 'V', 'I', 'N', 'A', 'D', 'T'};
constexpr char kMemoMagic[8] = {'T', 'O', 'V', 'I', 'N', 'A', 'D', 'M'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kHeaderSize = 64;
constexpr uint32_t kDescSize = 144;
constexpr uint32_t kNameMax = 128;
constexpr uint32_t kMemoHeaderSize = 16;
constexpr uint32_t kMemoBlock = 8;
constexpr uint32_t kMaxFields = 4096;
constexpr uint32_t kMaxRecordLength = 1u << 20;
constexpr size_t kWindowBytes = 1u << 20;
constexpr size_t kMemoFlushBytes = 1u << 20;
constexpr size_t kMemoReadAhead = 64u << 10;

void Put16(char* p, uint16_t v) {
  p[0] = char(v);
  p[1] = char(v >> 8);
}
void Put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char(v >> (8 * i));
}
uint16_t Get16(const char* p) { return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)); }
uint32_t Get32(const char* p) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
  return v;
}
// The host is little-endian on every platform we build for; memcpy keeps it alignment-safe.
static_assert(sizeof(double) == 8, "IEEE double expected");
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the table format is little-endian and so are the inline field reads"
#endif

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

uint32_t WidthOf(FieldType type, uint32_t length) {
  switch (type) {
    case FieldType::kCharacter:
      return length;
    case FieldType::kDouble:
      return 8;
    case FieldType::kInteger:
      return 4;
    case FieldType::kShortInt:
      return 2;
    case FieldType::kMemo:
      return 8;
  }
  return 0;
}

bool TypeFromWord(const std::string& word, FieldType& type) {
  static const struct {
    const char* word;
    FieldType type;
  } kWords[] = {
      {"CHARACTER", FieldType::kCharacter}, {"DOUBLE", FieldType::kDouble},
      {"INTEGER", FieldType::kInteger},     {"SHORTINT", FieldType::kShortInt},
      {"MEMO", FieldType::kMemo},
  };
  for (const auto& w : kWords) {
    if (SameName(word, w.word)) {
      type = w.type;
      return true;
    }
  }
  return false;
}

bool ParseNumber(const std::string& s, uint32_t& v) {
  if (s.empty() || s.size() > 5) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  return true;
}

// Checks a field list and lays out the offsets; shared by Create and the parser.
bool Layout(std::vector<FieldDesc>& fields, std::string& message) {
  if (fields.empty()) return (message = "A table needs at least one field.", false);
  if (fields.size() > kMaxFields) return (message = "A table has at most 4096 fields.", false);
  uint32_t offset = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDesc& f = fields[i];
    if (f.name.empty() || f.name.size() > kNameMax ||
        f.name.find_first_of(std::string(",;\0", 3)) != std::string::npos)
      return (message = "Invalid field name \"" + f.name + "\".", false);
    for (size_t j = 0; j < i; ++j)
      if (SameName(fields[j].name, f.name))
        return (message = "The field \"" + f.name + "\" is defined twice.", false);
    if (f.type == FieldType::kCharacter && f.length == 0)
      return (message = "The field \"" + f.name + "\" needs a length.", false);
    f.offset = offset;
    f.width = WidthOf(f.type, f.length);
    offset += f.width;
    if (offset > kMaxRecordLength)
      return (message = "The record would be longer than 1048576 bytes.", false);
  }
  return true;
}

// The header bytes a Commit rewrites: flags, lengths, count, memo block, committed memo.
constexpr uint32_t kHeadFrom = 10, kHeadTo = 40;
constexpr uint16_t kFlagAppending = 1;  // records beyond the count may be in the file

void Put64(char* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = char(v >> (8 * i));
}
uint64_t Get64(const char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | uint8_t(p[i]);
  return v;
}

}  // namespace

const char* TypeWord(FieldType type) {
  switch (type) {
    case FieldType::kCharacter:
      return "CHARACTER";
    case FieldType::kDouble:
      return "DOUBLE";
    case FieldType::kInteger:
      return "INTEGER";
    case FieldType::kShortInt:
      return "SHORTINT";
    case FieldType::kMemo:
      return "MEMO";
  }
  return "";
}

bool ParseFieldDefinitions(const std::string& text, std::vector<FieldDesc>& fields,
                           std::string& message) {
  fields.clear();
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    std::vector<std::string> parts;
    size_t p = 0;
    while (true) {
      size_t comma = row.find(',', p);
      parts.push_back(row.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
    FieldDesc f;
    uint32_t length = 0, decimals = 0;
    if (parts.size() != 4 || !TypeFromWord(parts[1], f.type) || !ParseNumber(parts[2], length) ||
        !ParseNumber(parts[3], decimals) || length > 65535 || decimals > 65535) {
      message = "Invalid field definition \"" + row + "\".";
      return false;
    }
    f.name = parts[0];
    f.length = uint16_t(length);
    f.decimals = uint16_t(decimals);
    fields.push_back(f);
    start = end + 1;
  }
  return Layout(fields, message);
}

// ---- Create -------------------------------------------------------------------------

Status Table::Create(FileSystem& fs, const std::string& path, const std::vector<FieldDesc>& in,
                     bool durable) {
  std::vector<FieldDesc> fields = in;
  std::string why;
  if (!Layout(fields, why)) return EngineError(kErrFieldDefinition, why);
  if (fs.Exists(path)) return EngineError(kErrTableExists);
  bool has_memo = false;
  uint32_t record_length = 0;
  std::string header(kHeaderSize + kDescSize * fields.size(), '\0');
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    char* d = &header[kHeaderSize + kDescSize * i];
    memcpy(d, f.name.data(), f.name.size());
    d[128] = char(f.type);
    Put16(d + 130, f.length);
    Put16(d + 132, f.decimals);
    Put32(d + 136, f.offset);
    Put32(d + 140, f.width);
    record_length += f.width;
    has_memo = has_memo || f.type == FieldType::kMemo;
  }
  memcpy(&header[0], kMagic, 8);
  Put16(&header[8], kVersion);
  Put32(&header[12], uint32_t(header.size()));
  Put32(&header[16], 0);
  Put32(&header[20], record_length);
  Put32(&header[24], uint32_t(fields.size()));
  Put32(&header[28], has_memo ? kMemoBlock : 0);
  Put64(&header[32], has_memo ? kMemoHeaderSize : 0);

  // The memo file comes first, durable with its name, and the table file after it: a crash
  // in between leaves a memo file without a table (which belongs to nothing and the next
  // creation overwrites), never a table without its memo file.
  const std::string folder = FolderOfPath(path);
  const std::string memo_path = MemoPathOf(path);
  bool made_table = false;
  Status s;
  if (has_memo) {
    std::string memo_header(kMemoHeaderSize, '\0');
    memcpy(&memo_header[0], kMemoMagic, 8);
    Put32(&memo_header[8], kMemoBlock);
    std::unique_ptr<File> memo;
    s = fs.Open(memo_path, OpenMode::kCreateTruncate, Share::kExclusive, memo);
    if (s.ok()) s = memo->Write(0, memo_header.data(), memo_header.size());
    if (s.ok() && durable) s = memo->Close();
    if (s.ok() && durable) s = fs.SyncDir(folder);
  }
  if (s.ok()) {
    std::unique_ptr<File> file;
    s = fs.Open(path, OpenMode::kCreateNew, Share::kExclusive, file);
    made_table = s.ok();
    if (s.ok()) s = file->Write(0, header.data(), header.size());
    if (s.ok() && durable) s = file->Close();
  }
  if (s.ok() && durable) s = fs.SyncDir(folder);
  if (!s.ok()) {
    // What was made goes; the failure to report is the one before.
    if (made_table) (void)fs.Erase(path);
    if (has_memo) (void)fs.Erase(memo_path);
    return EngineError(kErrCreate, s.text(), s.kind());
  }
  return Status();
}

Table::Table() = default;

// ---- The header ---------------------------------------------------------------------

Status ReadTableHeader(File& file, TableHeader& th) {
  th = TableHeader();
  auto fail = [](uint32_t code) { return EngineError(code); };
  auto io = [](const Status& s) { return Status::Error(s.kind(), kErrIo, s.text()); };
  char* h = th.raw;
  size_t got = 0;
  Status s = file.Read(0, kHeaderSize, h, got);
  if (!s.ok()) return io(s);
  if (got < 8 || memcmp(h, kMagic, 8) != 0) return fail(kErrNotATable);
  if (got < kHeaderSize) return fail(kErrDamaged);
  th.version = Get16(h + 8);
  if (th.version > kVersion) return fail(kErrVersion);
  if (th.version == 0) return fail(kErrDamaged);
  th.header_length = Get32(h + 12);
  th.count = Get32(h + 16);
  th.record_length = Get32(h + 20);
  th.memo_block = Get32(h + 28);
  th.memo_committed = Get64(h + 32);
  th.flags = Get16(h + 10);
  th.appending = (th.flags & kFlagAppending) != 0;
  const uint32_t nfields = Get32(h + 24);
  if (nfields == 0 || nfields > kMaxFields ||
      th.header_length != kHeaderSize + kDescSize * nfields || th.record_length == 0 ||
      th.record_length > kMaxRecordLength || (th.flags & ~kFlagAppending) != 0)
    return fail(kErrDamaged);
  std::string desc(th.header_length - kHeaderSize, '\0');
  s = file.Read(kHeaderSize, desc.size(), &desc[0], got);
  if (!s.ok()) return io(s);
  if (got != desc.size()) return fail(kErrDamaged);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < nfields; ++i) {
    const char* d = &desc[kDescSize * i];
    FieldDesc f;
    f.name.assign(d, strnlen(d, kNameMax));
    uint8_t type = uint8_t(d[128]);
    if (f.name.empty() || type < 1 || type > 5) return fail(kErrDamaged);
    f.type = FieldType(type);
    f.length = Get16(d + 130);
    f.decimals = Get16(d + 132);
    f.offset = Get32(d + 136);
    f.width = Get32(d + 140);
    if (f.offset != offset || f.width != WidthOf(f.type, f.length) || f.width == 0)
      return fail(kErrDamaged);
    offset += f.width;
    if (offset > th.record_length) return fail(kErrDamaged);
    th.has_memo = th.has_memo || f.type == FieldType::kMemo;
    th.fields.push_back(std::move(f));
  }
  if (offset != th.record_length ||
      (th.has_memo ? th.memo_block != kMemoBlock : th.memo_block != 0) ||
      (!th.has_memo && th.memo_committed != 0))
    return fail(kErrDamaged);
  return Status();
}

uint64_t HeaderLengthFor(size_t nfields) { return kHeaderSize + uint64_t(kDescSize) * nfields; }

// ---- Open ---------------------------------------------------------------------------

Status Table::Open(FileSystem& fs, const std::string& path, bool exclusive,
                   std::unique_ptr<Table>& out) {
  std::unique_ptr<Table> t(new Table());
  t->fs_ = &fs;
  t->path_ = path;
  t->exclusive_ = exclusive;
  // kind: the file system's for 5030, else the code's.
  auto fail = [](uint32_t code, const std::string& detail, ErrorKind kind = ErrorKind::kNone) {
    return EngineError(code, detail, kind);
  };
  // A failed open of a file says which kind of failure it was: only "in use" is in use.
  auto open_failed = [&](uint32_t missing_code, const std::string& file_path, const Status& s) {
    switch (s.kind()) {
      case ErrorKind::kInUse:
        return fail(kErrInUse, s.text());
      case ErrorKind::kMissing:
        return fail(missing_code, file_path);
      default:
        return fail(kErrIo, file_path + ": " + s.text(), s.kind());
    }
  };
  OpenMode mode = exclusive ? OpenMode::kReadWrite : OpenMode::kRead;
  Share share = exclusive ? Share::kExclusive : Share::kShared;
  // The open says why a table is not there (missing, a folder, a device gone) as well as a
  // look before it would.
  Status s = fs.Open(path, mode, share, t->file_);
  if (!s.ok()) return open_failed(kErrNotFound, path, s);

  uint64_t size = 0;
  s = t->file_->Size(size);
  if (!s.ok()) return fail(kErrIo, s.text(), s.kind());
  TableHeader th;
  s = ReadTableHeader(*t->file_, th);
  if (!s.ok()) return s.code() == kErrIo ? fail(kErrIo, s.text(), s.kind()) : fail(s.code(), "");
  if (size < th.header_length) return fail(kErrDamaged, "");
  const char* h = th.raw;
  size_t got = 0;
  const uint32_t header_length = th.header_length, count = th.count,
                 record_length = th.record_length;
  const uint16_t flags = th.flags;
  const bool has_memo = th.has_memo;
  t->fields_ = std::move(th.fields);
  // The size must be exactly what the header counts. Longer is allowed only while the
  // header says an append run is under way (a crash before its commit): that tail was
  // never part of the table. Anything else is a header that no longer counts what the file
  // holds, and converting such a table would lose or invent records.
  const uint64_t committed_size = uint64_t(header_length) + uint64_t(count) * record_length;
  if (size < committed_size || (size > committed_size && !(flags & kFlagAppending)))
    return fail(kErrSizeMismatch, std::to_string(count) + " records of " +
                                      std::to_string(record_length) + " bytes need " +
                                      std::to_string(committed_size) + " bytes; the file has " +
                                      std::to_string(size) + ".");

  const uint64_t memo_committed = th.memo_committed;
  if (has_memo) {
    std::string memo_path = MemoPathOf(path);
    s = fs.Open(memo_path, mode, share, t->memo_);
    if (!s.ok()) return open_failed(kErrMemoMissing, memo_path, s);
    s = t->memo_->Size(t->memo_size_);
    if (!s.ok()) return fail(kErrIo, s.text(), s.kind());
    char mh[kMemoHeaderSize];
    s = t->memo_->Read(0, kMemoHeaderSize, mh, got);
    if (!s.ok()) return fail(kErrIo, s.text(), s.kind());
    if (got != kMemoHeaderSize || memcmp(mh, kMemoMagic, 8) != 0 || Get32(mh + 8) != kMemoBlock)
      return fail(kErrMemoDamaged, memo_path);
    // Memos committed with the records must all be there (0: written before this was kept).
    if (t->memo_size_ < memo_committed)
      return fail(kErrMemoDamaged, memo_path + " holds " + std::to_string(t->memo_size_) +
                                       " bytes of the " + std::to_string(memo_committed) +
                                       " committed.");
    // A tail torn by a crash is skipped: new memos start on the next whole block.
    if (t->memo_size_ % kMemoBlock)
      t->memo_pending_.assign(kMemoBlock - t->memo_size_ % kMemoBlock, '\0');
  }

  memcpy(t->head_, h, kHeaderSize);
  t->appending_ = (flags & kFlagAppending) != 0;
  t->memo_committed_ = has_memo ? std::max<uint64_t>(memo_committed, t->memo_size_) : 0;
  if (t->appending_ && exclusive) {
    // An append run that never committed: its tail goes before anything else is written,
    // durably, and only then does the header stop saying so.
    if (size > committed_size) s = t->file_->Truncate(committed_size);
    if (s.ok()) s = t->file_->Sync();
    char zero[2] = {0, 0};
    if (s.ok()) s = t->file_->Write(10, zero, 2);
    if (s.ok()) s = t->file_->Sync();
    if (!s.ok()) return fail(kErrIo, path + ": " + s.text(), s.kind());
    Put16(t->head_ + 10, 0);
    t->appending_ = false;
  }
  t->header_length_ = header_length;
  t->record_length_ = record_length;
  t->count_ = t->stored_count_ = count;
  t->window_capacity_ = uint32_t(std::max<size_t>(1, kWindowBytes / record_length));
  t->blank_.assign(record_length, '\0');
  for (const FieldDesc& f : t->fields_)
    if (f.type == FieldType::kCharacter) memset(&t->blank_[f.offset], ' ', f.width);
  for (const FieldDesc& f : t->fields_) t->slots_.push_back({f.offset, uint16_t(f.width), f.type});
  t->nslots_ = uint32_t(t->slots_.size());
  t->recno_ = count ? 1 : 0;
  if (count) t->LoadWindow(1);
  t->SetCurrent();
  out = std::move(t);
  return Status();
}

Table::~Table() {
  // Nothing is written or synced: the writer finishes the write in flight (its bytes lie
  // beyond the committed count), then the files are released as they are.
  writer_.reset();
  memo_.reset();
  file_.reset();
}

int Table::FieldPos(const std::string& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameName(fields_[i].name, name)) return int(i + 1);
  return 0;
}

bool Table::Fail(uint32_t code, const std::string& detail, ErrorKind kind) {
  last_error_ = EngineError(code, detail, kind);
  return false;
}

bool Table::Fail(uint32_t code, const Status& status) {
  return Fail(code, status.text(), status.kind());
}

bool Table::MarkAppending() {
  if (appending_) return true;
  Status s;
  if (writer_ && !(s = writer_->Wait()).ok()) return Fail(kErrIo, s);
  Put16(head_ + 10, kFlagAppending);
  file_unsynced_ = true;
  if (!(s = file_->Write(10, head_ + 10, 2)).ok()) return Fail(kErrIo, s);
  if (!never_synced_) {
    if (!(s = file_->Sync()).ok()) return Fail(kErrIo, s);
    file_unsynced_ = false;
  }
  appending_ = true;
  return true;
}

// ---- The record window --------------------------------------------------------------

bool Table::FlushWindow() {
  Status s;
  // What the writer holds reaches the file first: reads, rewrites and the count follow it.
  if (writer_ && !(s = writer_->Wait()).ok()) return Fail(kErrIo, s);
  if (!window_dirty_) return true;
  if (!FlushMemo()) return false;
  if (window_first_ + window_count_ - 1 > stored_count_ && !MarkAppending()) return false;
  uint64_t at = header_length_ + uint64_t(window_first_ - 1) * record_length_;
  size_t n = size_t(window_count_) * record_length_;
  file_unsynced_ = true;
  if (!(s = file_->Write(at, window_.data(), n)).ok()) return Fail(kErrIo, s);
  // Written out while the caller goes on, so a commit after a long copy does not wait long.
  file_->StartWriteback(at, n);
  window_dirty_ = false;
  return true;
}

bool Table::HandOverWindow() {
  if (!window_dirty_) return true;
  if (!FlushMemo()) return false;
  if (window_first_ + window_count_ - 1 > stored_count_ && !MarkAppending()) return false;
  if (!writer_) writer_.reset(new WriteBehind(*file_));
  const uint64_t at = header_length_ + uint64_t(window_first_ - 1) * record_length_;
  file_unsynced_ = true;
  Status s = writer_->Submit(at, window_, size_t(window_count_) * record_length_);
  if (!s.ok()) return Fail(kErrIo, s);
  window_dirty_ = false;
  return true;
}

bool Table::LoadWindow(uint32_t recno) {
  if (!FlushWindow()) return false;
  uint32_t n = std::min(window_capacity_, count_ - recno + 1);
  // Room for what is read: a table of a few records zeroes no whole window (Append makes
  // the rest of the room when it needs it).
  if (window_.size() < size_t(n) * record_length_) window_.resize(size_t(n) * record_length_);
  window_first_ = recno;
  window_count_ = n;
  size_t want = size_t(n) * record_length_, got = 0;
  uint64_t at = header_length_ + uint64_t(recno - 1) * record_length_;
  Status s = file_->Read(at, want, window_.data(), got);
  if (!s.ok()) got = 0;
  if (got < want) {
    // The file shrank under us or the read failed: the records read blank, never garbage.
    for (size_t i = got / record_length_; i < n; ++i)
      memcpy(&window_[i * record_length_], blank_.data(), record_length_);
    return s.ok() ? Fail(kErrIo, "", ErrorKind::kDamaged) : Fail(kErrIo, s);
  }
  return true;
}

void Table::GoTo(uint32_t recno) {
  if (recno == 0 || recno > count_) {
    recno_ = count_ + 1;
    SetCurrent();
    return;
  }
  auto in_window = [&] { return recno >= window_first_ && recno < window_first_ + window_count_; };
  // A window whose changes cannot be written stays; the cursor must not point past it.
  if (!in_window() && !LoadWindow(recno) && !in_window()) {
    recno_ = count_ + 1;
    SetCurrent();
    return;
  }
  recno_ = recno;
  SetCurrent();
}

void Table::Skip(int64_t n) {
  int64_t target = int64_t(recno_) + n;
  if (target < 1) target = 1;
  if (target > int64_t(count_)) target = int64_t(count_) + 1;
  GoTo(uint32_t(target));
}

bool Table::Append() {
  if (!exclusive_) return Fail(kErrReadOnly, "");
  if (count_ == UINT32_MAX) return Fail(kErrIo, "The table is full.", ErrorKind::kIo);
  uint32_t recno = count_ + 1;
  bool contiguous = window_count_ > 0 && window_first_ + window_count_ == recno;
  if (!contiguous || window_count_ == window_capacity_) {
    // A run of appends hands its full windows to the writer and fills the next meanwhile.
    if (!(contiguous ? HandOverWindow() : FlushWindow())) return false;
    window_.resize(size_t(window_capacity_) * record_length_);
    window_first_ = recno;
    window_count_ = 0;
  }
  if (window_.size() < size_t(window_count_ + 1) * record_length_)
    window_.resize(size_t(window_capacity_) * record_length_);
  memcpy(&window_[size_t(window_count_) * record_length_], blank_.data(), record_length_);
  ++window_count_;
  window_dirty_ = true;
  count_ = recno;
  recno_ = recno;
  SetCurrent();
  return true;
}

// ---- Fields -------------------------------------------------------------------------

void Table::GetMemo(const char* slot, FieldValue& out) {
  out.kind = FieldValue::Kind::kText;
  if (!ReadMemo(slot, out.text)) out.text.clear();
}

void Table::GetOther(FieldType type, const char* p, FieldValue& out) {
  switch (type) {
    case FieldType::kInteger:
      out.kind = FieldValue::Kind::kNumber;
      out.number = double(int32_t(Get32(p)));
      return;
    case FieldType::kShortInt:
      out.kind = FieldValue::Kind::kNumber;
      out.number = double(int16_t(Get16(p)));
      return;
    case FieldType::kMemo:
      return GetMemo(p, out);
    default:  // the inline path took the others
      return SetEmpty(out);
  }
}

void Table::SetEmpty(FieldValue& out) {
  out.kind = FieldValue::Kind::kEmpty;
  out.text.clear();
  out.number = 0;
}

bool Table::CanStore(int pos, const FieldValue& v) const {
  if (pos < 1 || size_t(pos) > fields_.size()) return false;
  const FieldDesc& f = fields_[pos - 1];
  bool text = v.kind == FieldValue::Kind::kText, number = v.kind == FieldValue::Kind::kNumber;
  switch (f.type) {
    case FieldType::kCharacter:
      if (!text) return false;
      // Only trailing blanks may go; anything else would be lost.
      for (size_t i = f.width; i < v.text.size(); ++i)
        if (v.text[i] != ' ') return false;
      return true;
    case FieldType::kMemo:
      return text && v.text.size() <= UINT32_MAX - 16;
    case FieldType::kDouble:
      return number;
    case FieldType::kInteger:
      return number && v.number >= -2147483648.0 && v.number <= 2147483647.0 &&
             v.number == std::trunc(v.number);
    case FieldType::kShortInt:
      return number && v.number >= -32768.0 && v.number <= 32767.0 &&
             v.number == std::trunc(v.number);
  }
  return false;
}

bool Table::PutSlow(int pos, const FieldValue& v) {
  if (!CanStore(pos, v)) return false;
  if (!exclusive_) return Fail(kErrReadOnly, "");
  char* rec = write_;
  if (!rec) return false;
  const FieldDesc& f = fields_[pos - 1];
  char* p = rec + f.offset;
  switch (f.type) {
    case FieldType::kCharacter: {
      size_t n = std::min<size_t>(v.text.size(), f.width);
      memcpy(p, v.text.data(), n);
      memset(p + n, ' ', f.width - n);
      break;
    }
    case FieldType::kMemo:
      if (!WriteMemo(v.text, p)) return false;
      break;
    case FieldType::kDouble:
      memcpy(p, &v.number, 8);
      break;
    case FieldType::kInteger:
      Put32(p, uint32_t(int32_t(v.number)));
      break;
    case FieldType::kShortInt:
      Put16(p, uint16_t(int16_t(v.number)));
      break;
  }
  window_dirty_ = true;
  return true;
}

// ---- Memos --------------------------------------------------------------------------

bool Table::ReadMemo(const char* slot, std::string& out) {
  uint32_t block = Get32(slot), length = Get32(slot + 4);
  out.clear();
  if (block == 0 && length == 0) return true;
  uint64_t at = uint64_t(block) * kMemoBlock;
  uint64_t end = memo_size_ + memo_pending_.size();
  if (!memo_ || at < kMemoHeaderSize || at + 4 + uint64_t(length) > end) return false;
  char stored[4];
  if (at >= memo_size_) {
    size_t i = size_t(at - memo_size_);
    memcpy(stored, &memo_pending_[i], 4);
    if (Get32(stored) != length) return false;
    out.assign(memo_pending_, i + 4, length);
    return true;
  }
  if (at + 4 + length > memo_size_) return false;  // an entry never straddles the flush
  size_t got = 0;
  const uint64_t entry = 4 + uint64_t(length);
  if (entry > kMemoReadAhead) {
    out.resize(size_t(entry));
    if (!memo_->Read(at, out.size(), &out[0], got).ok() || got != out.size() ||
        Get32(out.data()) != length) {
      out.clear();
      return false;
    }
    out.erase(0, 4);
    return true;
  }
  // Memos are appended in record order, so a walk meets them front to back: one read
  // brings the memos of many records. What is on disk below memo_size_ never changes.
  if (at < memo_read_at_ || at + entry > memo_read_at_ + memo_read_.size()) {
    memo_read_.resize(size_t(std::min<uint64_t>(kMemoReadAhead, memo_size_ - at)));
    if (!memo_->Read(at, memo_read_.size(), memo_read_.data(), got).ok()) got = 0;
    memo_read_.resize(got);
    memo_read_at_ = at;
    if (got < entry) return false;
  }
  const char* p = &memo_read_[size_t(at - memo_read_at_)];
  if (Get32(p) != length) return false;
  out.assign(p + 4, length);
  return true;
}

bool Table::WriteMemo(const std::string& text, char* slot) {
  if (text.empty()) {
    Put32(slot, 0);
    Put32(slot + 4, 0);
    return true;
  }
  uint64_t at = memo_size_ + memo_pending_.size();
  if (!memo_ || text.size() > UINT32_MAX - 16 || at / kMemoBlock > UINT32_MAX) return false;
  char len[4];
  Put32(len, uint32_t(text.size()));
  memo_pending_.append(len, 4);
  memo_pending_.append(text);
  memo_pending_.append((kMemoBlock - memo_pending_.size() % kMemoBlock) % kMemoBlock, '\0');
  Put32(slot, uint32_t(at / kMemoBlock));
  Put32(slot + 4, uint32_t(text.size()));
  if (memo_pending_.size() >= kMemoFlushBytes) return FlushMemo();
  return true;
}

bool Table::FlushMemo() {
  if (memo_pending_.empty()) return true;
  memo_unsynced_ = true;
  Status s = memo_->Write(memo_size_, memo_pending_.data(), memo_pending_.size());
  if (!s.ok()) return Fail(kErrIo, s);
  memo_size_ += memo_pending_.size();
  memo_pending_.clear();
  return true;
}

// ---- Commit and Close ---------------------------------------------------------------

Status Table::Commit() {
  if (!file_) return EngineError(kErrIo);
  if (!exclusive_) return Status();
  Status s;  // a failure of the file system, unless Fail recorded the engine's own
  // Records and memos reach the disk before the count that makes them part of the table,
  // so a crash between the two leaves an uncommitted tail that the next open drops (the
  // header still says an append run is under way).
  // A file written to since its last sync is synced; one that was not needs nothing (a
  // table opened only to be read, or a second commit with nothing new).
  // A table that was never synced (AssumeUnsynced) has no committed state to protect: its
  // creator removes it after a crash, so both files are synced once, after the count.
  const bool ordered = !never_synced_;
  auto sync_both = [&] {
    if (memo_ && memo_unsynced_ && !(s = memo_->Sync()).ok()) return false;
    if (file_unsynced_ && !(s = file_->Sync()).ok()) return false;
    memo_unsynced_ = file_unsynced_ = false;
    return true;
  };
  bool ok = FlushWindow() && (!ordered || sync_both());
  const uint64_t want = header_length_ + uint64_t(count_) * record_length_;
  uint64_t size = 0;
  if (ok && !(s = file_->Size(size)).ok()) ok = false;
  if (ok && size < want) {
    ok = Fail(kErrIo,
              "The file holds " + std::to_string(size) + " bytes of the " + std::to_string(want) +
                  " its records need.",
              ErrorKind::kIo);
  }
  const uint64_t memo_bytes = memo_ ? memo_size_ : 0;
  // Nothing beyond the counted records may stay: the size must agree with the header.
  if (ok && size > want) {
    file_unsynced_ = true;
    s = file_->Truncate(want);
    if (s.ok() && ordered) s = file_->Sync();
    ok = s.ok();
    if (ok && ordered) file_unsynced_ = false;
  }
  if (ok && (count_ != stored_count_ || appending_ || memo_bytes != memo_committed_)) {
    // One write of the fixed header's middle: the count, the cleared append flag and the
    // committed memo size change together (within one sector).
    Put16(head_ + 10, 0);
    Put32(head_ + 16, count_);
    Put64(head_ + 32, memo_bytes);
    file_unsynced_ = true;
    s = file_->Write(kHeadFrom, head_ + kHeadFrom, kHeadTo - kHeadFrom);
    if (s.ok()) s = file_->Sync();
    ok = s.ok();
    if (ok) {
      file_unsynced_ = false;
      stored_count_ = count_;
      appending_ = false;
      memo_committed_ = memo_bytes;
    }
  }
  if (ok && !ordered) ok = sync_both();
  if (ok) never_synced_ = false;
  if (!ok) {
    if (!s.ok()) Fail(kErrIo, s);
    return last_error_;
  }
  return Status();
}

Status Table::Close() {
  if (!file_) return Status();
  Status committed = Commit();
  writer_.reset();  // idle after the commit; it must not outlive the file
  // After a commit that succeeded both files are synced and closing them quietly loses
  // nothing (a file's own Close would sync it once more). After a failed commit the files
  // are closed as before, and the commit's error is the one returned.
  if (!committed.ok()) {
    if (memo_) (void)memo_->Close();
    (void)file_->Close();
  }
  memo_.reset();
  file_.reset();
  count_ = 0;
  recno_ = 0;
  SetCurrent();
  return committed;
}

}  // namespace engine
}  // namespace tovin
