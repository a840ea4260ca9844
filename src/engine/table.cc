// Map of this file: Create; Open with every check a table's files must pass; navigation
// over live rows and the record window with the checks of each row read; fields; memos;
// Commit and Close. Byte positions in the files are adt_format.h's; docs/table-format.md
// describes them and what is refused.
#include "engine/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/errors.h"
#include "engine/write_behind.h"

namespace tovin {
namespace engine {
namespace {

constexpr size_t kWindowBytes = 1u << 20;
constexpr size_t kMemoFlushBytes = 1u << 20;
constexpr size_t kMemoReadAhead = 64u << 10;

static_assert(sizeof(double) == 8, "IEEE double expected");

std::string Hex(uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", unsigned(b));
  return buf;
}

}  // namespace

// ---- Create -------------------------------------------------------------------------

Status Table::Create(FileSystem& fs, const std::string& path, const std::vector<FieldDesc>& in,
                     bool durable) {
  std::vector<FieldDesc> fields = in;
  std::string why;
  if (!LayOutFields(fields, why)) return EngineError(kErrFieldDefinition, why);
  if (fs.Exists(path)) return EngineError(kErrTableExists);
  bool has_memo = false;
  for (const FieldDesc& f : fields) has_memo = has_memo || InMemoFile(f.type);
  const std::string header = EncodeNewTable(fields);

  // The memo file comes first, durable with its name, and the table file after it: a crash
  // in between leaves a memo file without a table (which belongs to nothing and the next
  // creation overwrites), never a table without its memo file.
  const std::string folder = FolderOfPath(path);
  const std::string memo_path = MemoPathOf(path);
  bool made_table = false;
  Status s;
  if (has_memo) {
    const std::string memo_header = EncodeMemoHeader();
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
  if (!s.ok()) return s;
  // The size must be exactly what the header counts. Anything else is a header that no
  // longer counts what the file holds (damage, or rows an append run wrote before a crash
  // took it ahead of its count): converting such a table would lose or invent records, and
  // which bytes are whose is not for the engine to guess.
  const uint64_t counted = th.SizeFor(th.count);
  if (size != counted)
    return fail(kErrSizeMismatch, std::to_string(th.count) + " records of " +
                                      std::to_string(th.record_length) + " bytes need " +
                                      std::to_string(counted) + " bytes; the file has " +
                                      std::to_string(size) + ".");

  if (th.has_memo) {
    const std::string memo_path = MemoPathOf(path);
    s = fs.Open(memo_path, mode, share, t->memo_);
    if (!s.ok()) return open_failed(kErrMemoMissing, memo_path, s);
    s = t->memo_->Size(t->memo_file_size_);
    if (!s.ok()) return fail(kErrIo, s.text(), s.kind());
    std::string head(kMemoHeaderSize, '\0');
    size_t got = 0;
    s = t->memo_->Read(0, head.size(), &head[0], got);
    if (!s.ok()) return fail(kErrIo, memo_path + ": " + s.text(), s.kind());
    std::string why;
    uint32_t next_free = 0;
    if (!CheckMemoHeader(head.data(), got, t->memo_file_size_, next_free, why))
      return fail(kErrMemoDamaged, memo_path + ": " + why);
    // Blocks written beyond the next free one (before a crash took them ahead of the header)
    // hold nothing a record refers to: new memos are written over them.
    t->memo_next_free_ = t->memo_stored_next_free_ = t->memo_opened_next_free_ = next_free;
    t->memo_limit_ = std::min<uint64_t>(uint64_t(next_free) * kMemoBlock, t->memo_file_size_);
  }

  t->data_offset_ = th.data_offset;
  t->record_length_ = th.record_length;
  t->count_ = t->stored_count_ = t->opened_count_ = th.count;
  t->has_autoinc_ = th.has_autoinc;
  t->fields_ = std::move(th.fields);
  t->window_capacity_ = uint32_t(std::max<size_t>(1, kWindowBytes / t->record_length_));
  t->blank_.assign(t->record_length_, '\0');
  t->blank_[0] = char(kRowLive);
  for (size_t i = 0; i < t->fields_.size(); ++i) {
    const FieldDesc& f = t->fields_[i];
    PutBlankValue(f.type, &t->blank_[f.offset], f.width);
    t->slots_.push_back({f.offset, uint16_t(f.width), f.type});
    if (InMemoFile(f.type)) t->memo_slots_.push_back(uint32_t(i));
  }
  t->nslots_ = uint32_t(t->slots_.size());
  t->GoTop();
  out = std::move(t);
  return Status();
}

Table::~Table() {
  // Nothing is synced: the writer finishes the write in flight, then the rows this handle
  // appended beyond the committed count go again (they would make the table one an open
  // refuses), and the files are released.
  writer_.reset();
  DropUncommittedRows();
  memo_.reset();
  file_.reset();
}

void Table::DropUncommittedRows() {
  if (file_ && exclusive_ && count_ > stored_count_)
    (void)file_->Truncate(data_offset_ + uint64_t(stored_count_) * record_length_);
}

int Table::FieldPos(const std::string& name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameNameNoCaseAscii(fields_[i].name, name)) return int(i + 1);
  return 0;
}

bool Table::Fail(uint32_t code, const std::string& detail, ErrorKind kind) {
  last_error_ = EngineError(code, detail, kind);
  return false;
}

bool Table::Fail(uint32_t code, const Status& status) {
  return Fail(code, status.text(), status.kind());
}

// ---- Rows ---------------------------------------------------------------------------

bool Table::Damaged(const Status& why) {
  if (damage_.ok()) damage_ = why;
  last_error_ = damage_;
  recno_ = count_ + 1;
  SetCurrent();
  return false;
}

bool Table::CheckMemoRef(uint32_t recno, uint32_t field, const char* ref, bool first_visit) {
  const MemoRef r = DecodeMemoRef(ref);
  const uint64_t at = uint64_t(r.block) * kMemoBlock, end = at + r.length;
  auto wrong = [&](const std::string& what) {
    return Damaged(EngineError(kErrMemoReference, "Record " + std::to_string(recno) + ", field " +
                                                      fields_[field].name + ": its reference " +
                                                      what));
  };
  if (r.last != 0) return wrong("ends in " + Hex(r.last) + " where 0 is known.");
  if (r.block < kMemoFirstBlock && !(r.block == 0 && r.length == 0))
    return wrong("names block " + std::to_string(r.block) + ", inside the memo file's header.");
  if (r.length ? end > memo_limit_ : r.block > memo_next_free_)
    return wrong("reaches byte " + std::to_string(end) + ", beyond the memo data, which ends at " +
                 std::to_string(memo_limit_) + ".");
  if (!first_visit || r.length == 0) return true;
  // Blocks of live rows are never shared: two references to one block are damage.
  const uint64_t from = r.block - kMemoFirstBlock, to = from + r.Blocks();
  if (memo_used_.empty())
    memo_used_.assign(size_t((memo_opened_next_free_ - kMemoFirstBlock) / 64 + 1), 0);
  for (uint64_t b = from; b < to; ++b) {
    uint64_t& word = memo_used_[size_t(b / 64)];
    const uint64_t bit = uint64_t(1) << (b % 64);
    if (word & bit)
      return wrong("shares block " + std::to_string(b + kMemoFirstBlock) + " with another memo.");
    word |= bit;
  }
  return true;
}

bool Table::CheckWindow() {
  const uint32_t first = window_first_;
  // The rows of the window not yet counted (deleted ones) and not yet checked against the
  // others' memo blocks, from row `from` on: both run contiguously from row 1, over the rows
  // the file held at the open. The references are checked against each other only while
  // none of them is this handle's own (a memo written here may take blocks a later row's
  // damage names).
  const uint32_t upto =
      std::min(window_count_, opened_count_ >= first ? opened_count_ - first + 1 : 0);
  const uint32_t count_from =
      first <= deleted_counted_to_ + 1 ? deleted_counted_to_ + 1 - first : UINT32_MAX;
  const uint32_t visit_from =
      first <= refs_checked_to_ + 1 && !memo_written_ ? refs_checked_to_ + 1 - first : UINT32_MAX;
  for (uint32_t k = 0; k < window_count_; ++k) {
    const char* row = &window_[size_t(k) * record_length_];
    const uint8_t status = uint8_t(row[0]);
    if (status == kRowDeleted) {
      // Its memo blocks may already serve another row: a deleted row is not looked into.
      if (k >= count_from && k < upto) ++deleted_;
      continue;
    }
    if ((status != kRowLive && status != kRowLiveOld) || Get32(row + 1) != 0) {
      std::string prefix;
      for (uint32_t b = 0; b < kRowPrefix; ++b) prefix += (b ? " " : "") + Hex(uint8_t(row[b]));
      return Damaged(EngineError(kErrDamagedRow, "Record " + std::to_string(first + k) +
                                                     " begins with " + prefix +
                                                     "; a live record begins with 0x04 or 0x00 "
                                                     "and four 0x00, a deleted one with 0x05."));
    }
    for (const uint32_t i : memo_slots_) {
      const char* ref = row + slots_[i].offset;
      if (Get64(ref) == 0 && ref[8] == 0) continue;  // empty: most of them
      if (!CheckMemoRef(first + k, i, ref, k >= visit_from && k < upto)) return false;
    }
  }
  if (count_from < upto) deleted_counted_to_ = first + upto - 1;
  if (visit_from < upto) refs_checked_to_ = first + upto - 1;
  return true;
}

bool Table::FlushWindow() {
  Status s;
  // What the writer holds reaches the file first: reads, rewrites and the count follow it.
  if (writer_ && !(s = writer_->Wait()).ok()) return Fail(kErrIo, s);
  if (!window_dirty_) return true;
  if (!FlushMemo()) return false;
  uint64_t at = data_offset_ + uint64_t(window_first_ - 1) * record_length_;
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
  if (!writer_) writer_.reset(new WriteBehind(*file_));
  const uint64_t at = data_offset_ + uint64_t(window_first_ - 1) * record_length_;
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
  uint64_t at = data_offset_ + uint64_t(recno - 1) * record_length_;
  Status s = file_->Read(at, want, window_.data(), got);
  if (!s.ok()) return Damaged(EngineError(kErrIo, s.text(), s.kind()));
  // The file shrank under us: the rows it lost are not read as anything.
  if (got < want)
    return Damaged(EngineError(
        kErrIo, "The file ends inside record " + std::to_string(recno + got / record_length_) + ".",
        ErrorKind::kDamaged));
  return CheckWindow();
}

uint32_t Table::NextLive(uint32_t recno) {
  for (; recno <= count_; ++recno) {
    if (!InWindow(recno) && (!LoadWindow(recno) || !InWindow(recno))) return count_ + 1;
    if (window_[size_t(recno - window_first_) * record_length_] != char(kRowDeleted)) return recno;
  }
  return count_ + 1;
}

uint32_t Table::PrevLive(uint32_t recno) {
  for (; recno >= 1 && recno <= count_; --recno) {
    if (!InWindow(recno)) {
      // Backwards: the window that ends at recno.
      const uint32_t first = recno > window_capacity_ ? recno - window_capacity_ + 1 : 1;
      if (!LoadWindow(first) || !InWindow(recno)) return 0;
    }
    if (window_[size_t(recno - window_first_) * record_length_] != char(kRowDeleted)) return recno;
  }
  return 0;
}

void Table::GoTo(uint32_t recno) {
  // A window whose changes cannot be written stays; the cursor must not point past it.
  if (!damage_.ok() || recno == 0 || recno > count_ ||
      (!InWindow(recno) && (!LoadWindow(recno) || !InWindow(recno)))) {
    recno_ = count_ + 1;
    SetCurrent();
    return;
  }
  recno_ = recno;
  SetCurrent();
}

void Table::GoTop() {
  if (!damage_.ok()) return GoTo(0);
  GoTo(NextLive(1));
}

void Table::SkipSlow(int64_t n) {
  if (!damage_.ok()) return GoTo(0);
  uint32_t r = EoF() ? count_ + 1 : recno_;
  for (; n > 0 && r <= count_; --n) r = NextLive(r + 1);
  // Backwards no further than the first live row; from EoF onto the last one.
  for (; n < 0 && r > 1; ++n) {
    const uint32_t before = PrevLive(std::min(r - 1, count_));
    if (before == 0) break;
    r = before;
  }
  GoTo(r);
}

uint32_t Table::DeletedRows() {
  if (deleted_counted_to_ >= opened_count_ || !damage_.ok()) return deleted_;
  // The rest as the file holds it: the status bytes of rows on disk do not change while
  // the table is open, whatever the window holds.
  const uint64_t per_read = std::max<uint64_t>(1, kWindowBytes / record_length_);
  std::vector<char> rows;
  while (deleted_counted_to_ < opened_count_) {
    const uint64_t n = std::min<uint64_t>(per_read, opened_count_ - deleted_counted_to_);
    rows.resize(size_t(n * record_length_));
    size_t got = 0;
    const uint64_t at = data_offset_ + uint64_t(deleted_counted_to_) * record_length_;
    const Status s = file_->Read(at, rows.size(), rows.data(), got);
    if (!s.ok() || got < rows.size()) break;
    for (uint64_t k = 0; k < n; ++k)
      if (rows[size_t(k * record_length_)] == char(kRowDeleted)) ++deleted_;
    deleted_counted_to_ += uint32_t(n);
  }
  return deleted_;
}

bool Table::Append() {
  if (!exclusive_) return Fail(kErrReadOnly, "");
  if (!damage_.ok()) return (last_error_ = damage_, false);
  if (has_autoinc_)
    return Fail(kErrReadOnlyField,
                "The table has an AUTOINC field, whose next value this "
                "engine does not keep; nothing is appended to it.");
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

void Table::GetOther(uint32_t i, const char* p, FieldValue& out) {
  const FieldType type = slots_[i].type;
  // The system's own types first, without the read-only ones' texts in their way.
  if (type == FieldType::kInteger) {
    const uint32_t v = Get32(p);
    out.kind = FieldValue::Kind::kNumber;
    out.number = v == kNullInteger ? 0 : double(int32_t(v));
    return;
  }
  if (type == FieldType::kShortInt) {
    const uint16_t v = Get16(p);
    out.kind = FieldValue::Kind::kNumber;
    out.number = v == kNullShortInt ? 0 : double(int16_t(v));
    return;
  }
  if (InMemoFile(type)) return GetMemo(p, out);
  GetReadOnly(type, slots_[i].width, p, out);
}

void Table::GetReadOnly(FieldType type, uint32_t width, const char* p, FieldValue& out) {
  auto number = [&out](double n) {
    out.kind = FieldValue::Kind::kNumber;
    out.number = n;
  };
  auto text = [&out](const std::string& t) {
    out.kind = FieldValue::Kind::kText;
    out.text = t;
  };
  switch (type) {
    case FieldType::kCiCharacter:
      out.kind = FieldValue::Kind::kText;
      if (AllZero(p, width)) out.text.assign(width, ' ');  // NULL
      else out.text.assign(p, width);
      return;
    case FieldType::kLogical:
      out.kind = FieldValue::Kind::kLogical;
      out.number = (*p == 'T' || *p == 't' || *p == 'Y' || *p == 'y' || *p == '1') ? 1 : 0;
      return;
    case FieldType::kDate: {
      const int32_t day = int32_t(Get32(p));
      return text(day == 0 ? std::string(8, ' ') : DateText(day));
    }
    case FieldType::kTime: {
      const uint32_t ms = Get32(p);
      return text(ms == 0xFFFFFFFFu ? std::string(12, ' ') : TimeText(ms));
    }
    case FieldType::kTimestamp: {
      if (IsNullValue(type, p, 8)) return text(std::string(21, ' '));
      return text(DateText(int32_t(Get32(p))) + " " + TimeText(Get32(p + 4)));
    }
    case FieldType::kAutoInc:
      return number(double(Get32(p)));
    case FieldType::kCurDouble: {
      uint64_t bits = Get64(p);
      if (bits == kNullDouble) bits = 0;
      double d;
      memcpy(&d, &bits, 8);
      return number(d);
    }
    case FieldType::kMoney: {
      const uint64_t v = Get64(p);
      return number(v == kNullMoney ? 0 : double(int64_t(v)) / 10000.0);
    }
    default:  // GetOther and the inline path took the others
      return SetEmpty(out);
  }
}

void Table::BlankIfNull(const char* p, uint32_t width, std::string& text) {
  if (AllZero(p, width)) text.assign(width, ' ');
}

void Table::ZeroIfNull(const char* p, double& number) {
  if (Get64(p) == kNullDouble) number = 0;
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
      return text && v.text.size() <= UINT32_MAX - kMemoBlock;
    case FieldType::kDouble:
      // As it is. The one subnormal whose bits are NULL's marker (-1.6e-322) reads back as
      // NULL, 0: no check on every amount stored for a value no amount takes.
      return number;
    // The lowest value of each integer type is its NULL marker: it cannot be stored.
    case FieldType::kInteger:
      return number && v.number > -2147483648.0 && v.number <= 2147483647.0 &&
             v.number == std::trunc(v.number);
    case FieldType::kShortInt:
      return number && v.number > -32768.0 && v.number <= 32767.0 &&
             v.number == std::trunc(v.number);
    default:  // the types this engine only reads
      return false;
  }
}

bool Table::PutSlow(int pos, const FieldValue& v) {
  if (pos >= 1 && size_t(pos) <= fields_.size() && !IsWritable(fields_[pos - 1].type))
    return Fail(kErrReadOnlyField, "The field " + fields_[pos - 1].name + " is " +
                                       TypeWord(fields_[pos - 1].type) + ".");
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
    default:
      return false;
  }
  window_dirty_ = true;
  return true;
}

bool Table::PutNull(int pos) {
  const uint32_t i = uint32_t(pos) - 1;
  if (i >= nslots_ || !IsWritable(slots_[i].type)) return false;
  if (!exclusive_) return Fail(kErrReadOnly, "");
  if (!write_) return false;
  PutNullValue(slots_[i].type, write_ + slots_[i].offset, slots_[i].width);
  window_dirty_ = true;
  return true;
}

// ---- Memos --------------------------------------------------------------------------

bool Table::ReadMemo(const char* slot, std::string& out) {
  out.clear();
  const MemoRef r = DecodeMemoRef(slot);
  if (r.Empty() || r.length == 0) return true;
  const uint64_t at = uint64_t(r.block) * kMemoBlock, end = at + r.length;
  // Checked when its row was read; a row written here since holds our own references.
  if (!memo_ || r.last != 0 || r.block < kMemoFirstBlock || end > memo_limit_) {
    Damaged(EngineError(kErrMemoReference, "A reference names bytes " + std::to_string(at) +
                                               " to " + std::to_string(end) + "."));
    return false;
  }
  if (!memo_pending_.empty() && at >= memo_pending_at_) {
    out.assign(memo_pending_, size_t(at - memo_pending_at_), r.length);
    return true;
  }
  size_t got = 0;
  if (r.length > kMemoReadAhead) {
    out.resize(r.length);
    const Status s = memo_->Read(at, out.size(), &out[0], got);
    if (s.ok() && got == out.size()) return true;
    out.clear();
    Damaged(s.ok() ? EngineError(kErrMemoReference, "The memo file ends inside bytes " +
                                                        std::to_string(at) + " to " +
                                                        std::to_string(end) + ".")
                   : EngineError(kErrIo, s.text(), s.kind()));
    return false;
  }
  // Memos are stored in record order, so a walk meets them front to back: one read brings
  // the memos of many records.
  if (at < memo_read_at_ || end > memo_read_at_ + memo_read_.size()) {
    const uint64_t left = memo_file_size_ - std::min(at, memo_file_size_);
    memo_read_.resize(size_t(std::min<uint64_t>(kMemoReadAhead, left)));
    const Status s = memo_->Read(at, memo_read_.size(), memo_read_.data(), got);
    memo_read_.resize(s.ok() ? got : 0);
    memo_read_at_ = at;
    if (!s.ok() || got < r.length) {
      Damaged(s.ok() ? EngineError(kErrMemoReference, "The memo file ends inside bytes " +
                                                          std::to_string(at) + " to " +
                                                          std::to_string(end) + ".")
                     : EngineError(kErrIo, s.text(), s.kind()));
      return false;
    }
  }
  out.assign(&memo_read_[size_t(at - memo_read_at_)], r.length);
  return true;
}

bool Table::WriteMemo(const std::string& text, char* slot) {
  if (text.empty()) {
    EncodeMemoRef(slot, 0, 0);
    return true;
  }
  const uint32_t blocks = uint32_t((uint64_t(text.size()) + kMemoBlock - 1) / kMemoBlock);
  if (!memo_ || text.size() > UINT32_MAX - kMemoBlock ||
      uint64_t(memo_next_free_) + blocks > UINT32_MAX)
    return false;
  // Each memo starts on a block of its own; the slack before it is 0, and the file's last
  // block is not padded out.
  const uint64_t at = uint64_t(memo_next_free_) * kMemoBlock;
  if (memo_pending_.empty()) memo_pending_at_ = at;
  memo_pending_.resize(size_t(at - memo_pending_at_), '\0');
  memo_pending_.append(text);
  EncodeMemoRef(slot, memo_next_free_, uint32_t(text.size()));
  memo_next_free_ += blocks;
  memo_limit_ = at + text.size();
  memo_written_ = true;
  if (memo_pending_.size() >= kMemoFlushBytes) return FlushMemo();
  return true;
}

bool Table::FlushMemo() {
  if (memo_pending_.empty()) return true;
  memo_unsynced_ = true;
  Status s = memo_->Write(memo_pending_at_, memo_pending_.data(), memo_pending_.size());
  if (!s.ok()) return Fail(kErrIo, s);
  memo_file_size_ = std::max(memo_file_size_, memo_pending_at_ + memo_pending_.size());
  memo_pending_.clear();
  memo_read_.clear();  // it may hold what a crash left where these memos now are
  memo_read_at_ = 0;
  return true;
}

// ---- Commit and Close ---------------------------------------------------------------

Status Table::Commit() {
  if (!file_) return EngineError(kErrIo);
  if (!exclusive_) return Status();
  Status s;  // a failure of the file system, unless Fail recorded the engine's own
  // Records, memos and the memo file's next free block reach the disk before the count
  // that makes the records part of the table: a crash between the two leaves rows beyond
  // the count (the next open refuses the table rather than guess) and memo blocks that
  // nothing refers to, never a counted row whose bytes or memo are missing.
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
  bool ok = FlushWindow() && FlushMemo();
  if (ok && memo_ && memo_next_free_ != memo_stored_next_free_) {
    char next[4];
    EncodeNextFree(next, memo_next_free_);
    memo_unsynced_ = true;
    ok = (s = memo_->Write(kNextFreeAt, next, 4)).ok();
    if (ok) memo_stored_next_free_ = memo_next_free_;
  }
  ok = ok && (!ordered || sync_both());
  const uint64_t want = data_offset_ + uint64_t(count_) * record_length_;
  uint64_t size = 0;
  if (ok && !(s = file_->Size(size)).ok()) ok = false;
  if (ok && size < want) {
    ok = Fail(kErrIo,
              "The file holds " + std::to_string(size) + " bytes of the " + std::to_string(want) +
                  " its records need.",
              ErrorKind::kIo);
  }
  // Nothing beyond the counted records may stay: the size must agree with the header.
  if (ok && size > want) {
    file_unsynced_ = true;
    s = file_->Truncate(want);
    if (s.ok() && ordered) s = file_->Sync();
    ok = s.ok();
    if (ok && ordered) file_unsynced_ = false;
  }
  if (ok && count_ != stored_count_) {
    // The count is the one header field written: every other header byte stays as found.
    char count[4];
    Put32(count, count_);
    file_unsynced_ = true;
    s = file_->Write(kCountAt, count, 4);
    if (s.ok()) s = file_->Sync();
    ok = s.ok();
    if (ok) {
      file_unsynced_ = false;
      stored_count_ = count_;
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
    DropUncommittedRows();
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
