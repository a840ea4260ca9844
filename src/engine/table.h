// One table of the engine: a ".adt" file of fixed-length records and, when the table has
// MEMO fields, its ".adm" memo file (format in docs/table-format.md). A Table owns its
// files while open; reads and writes go through one record window so walks are sequential,
// and a run of appends has its full windows written by a thread of its own (write_behind.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_value.h"
#include "engine/table_files.h"
#include "platform/fs.h"

namespace tovin {
namespace engine {

enum class FieldType : uint8_t {
  kCharacter = 1,
  kDouble = 2,
  kInteger = 3,
  kShortInt = 4,
  kMemo = 5
};

struct FieldDesc {
  std::string name;  // as given at creation, up to 128 characters
  FieldType type = FieldType::kCharacter;
  uint16_t length = 0;    // as declared
  uint16_t decimals = 0;  // as declared
  uint32_t offset = 0;    // within the record
  uint32_t width = 0;     // bytes within the record
};

// "CHARACTER", "DOUBLE" ... for a type.
const char* TypeWord(FieldType type);

// Parses "Name,CHARACTER,10,0;Amt,DOUBLE,8,2" (type words in any case) into descriptors with
// offsets. False with the reason for an empty, malformed or duplicate definition.
bool ParseFieldDefinitions(const std::string& text, std::vector<FieldDesc>& fields,
                           std::string& message);

class WriteBehind;

// Not thread-safe; one owner. Positions are 1-based, 0 reads empty and refuses writes.
class Table {
 public:
  // Releases the files without making anything durable: what is still buffered is dropped,
  // the record count on disk stays as of the last Commit (records appended since are not
  // part of the table; the next open drops them), nothing is synced. Records rewritten in
  // place that already reached the file stay there, unsynced. Only Commit and Close write
  // a table for good, and they report whether they could.
  ~Table();

  // A failure's code() is the engine's (errors.h), its text() ErrorText(code) plus the
  // detail where one helps, its kind() KindOfCode(code), or the file system's for 5012 and
  // 5030.
  //
  // Creates the table (and memo file when a field is MEMO) and makes both durable,
  // directory entries included. Fails when the table file exists.
  // durable false: nothing is synced. Only for a caller whose own durable record has a
  // table left by a crash removed, and that makes the table durable itself before it
  // counts on it (the first Commit or Close syncs both files; the folder is the caller's).
  static Status Create(FileSystem& fs, const std::string& path,
                       const std::vector<FieldDesc>& fields, bool durable = true);
  // Opens an existing table. Exclusive opens write; shared opens only read, so two
  // programs can look at one table without either tearing it. Never waits for a lock.
  // Refuses a table it cannot trust (docs/table-format.md, "Checks on open"): the code
  // says why (5020 missing, 5021 in use, 5022 to 5027 damaged in its ways, 5030 I/O) and
  // the kind what kind of failure it is. An exclusive open of a table whose last append
  // run never committed cuts the uncommitted tail off first (synced).
  static Status Open(FileSystem& fs, const std::string& path, bool exclusive,
                     std::unique_ptr<Table>& table);

  const std::string& Path() const { return path_; }
  bool Writable() const { return exclusive_; }
  const std::vector<FieldDesc>& Fields() const { return fields_; }
  uint32_t FCount() const { return static_cast<uint32_t>(fields_.size()); }
  int FieldPos(const std::string& name) const;  // without regard to case; 0 when none

  uint32_t LastRec() const { return count_; }
  uint32_t RecNo() const { return recno_; }
  bool EoF() const { return recno_ == 0 || recno_ > count_; }
  void GoTop() { GoTo(1); }
  void GoTo(uint32_t recno);  // beyond the last record: EoF
  void Skip(int64_t count);

  // At EoF a field reads blank (blanks, 0 or ""). A damaged memo reads "".
  // Inline, as FieldPut: a rebuild calls both for every field of every record.
  void FieldGet(int pos, FieldValue& out) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i >= nslots_) return SetEmpty(out);
    const Slot f = slots_[i];
    const char* p = read_ + f.offset;
    // Tests rather than a jump table: the two common types stay cheap to predict.
    if (f.type == FieldType::kDouble) {
      out.kind = FieldValue::Kind::kNumber;
      memcpy(&out.number, p, 8);
    } else if (f.type == FieldType::kCharacter) {
      out.kind = FieldValue::Kind::kText;
      // A value kept per field from the record before has the size already: a plain copy.
      if (out.text.size() == f.width) CopyBytes(&out.text[0], p, f.width);
      else out.text.assign(p, f.width);
    } else {
      GetOther(f.type, p, out);
    }
  }
  // False (nothing stored) when the value does not fit the field as it is, at EoF, for
  // position 0, on a shared handle or when the write fails.
  bool FieldPut(int pos, const FieldValue& value) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i < nslots_ && write_) {
      const Slot f = slots_[i];
      char* p = write_ + f.offset;
      if (f.type == FieldType::kDouble && value.kind == FieldValue::Kind::kNumber) {
        memcpy(p, &value.number, 8);
        window_dirty_ = true;
        return true;
      }
      const size_t n = value.text.size();
      if (f.type == FieldType::kCharacter && value.kind == FieldValue::Kind::kText &&
          n <= f.width) {
        CopyBytes(p, value.text.data(), n);
        SetBlanks(p + n, f.width - n);
        window_dirty_ = true;
        return true;
      }
    }
    return PutSlow(pos, value);
  }
  // FieldGet and FieldPut of a number without a FieldValue in between: the record rules of
  // a conversion read and write a few dozen amounts in every record. GetNumber gives 0
  // where FieldGet gives no number.
  double GetNumber(int pos) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i < nslots_ && slots_[i].type == FieldType::kDouble) {
      double n;
      memcpy(&n, read_ + slots_[i].offset, 8);
      return n;
    }
    FieldValue v;
    FieldGet(pos, v);
    return v.kind == FieldValue::Kind::kNumber ? v.number : 0;
  }
  bool PutNumber(int pos, double n) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i < nslots_ && write_ && slots_[i].type == FieldType::kDouble) {
      memcpy(write_ + slots_[i].offset, &n, 8);
      window_dirty_ = true;
      return true;
    }
    FieldValue v;
    v.SetNumber(n);
    return FieldPut(pos, v);
  }
  // The same two for CHARACTER fields, for the rules' flags and codes: the bytes of the
  // field in the current record (false for any other field), and FieldPut of a text.
  bool CharsOf(int pos, const char*& text, size_t& n) const {
    const uint32_t i = uint32_t(pos) - 1;
    if (i >= nslots_ || slots_[i].type != FieldType::kCharacter) return false;
    text = read_ + slots_[i].offset;
    n = slots_[i].width;
    return true;
  }
  bool PutChars(int pos, const char* text, size_t n) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i < nslots_ && write_ && slots_[i].type == FieldType::kCharacter && n <= slots_[i].width) {
      char* p = write_ + slots_[i].offset;
      CopyBytes(p, text, n);
      SetBlanks(p + n, slots_[i].width - n);
      window_dirty_ = true;
      return true;
    }
    FieldValue v;
    v.SetText(std::string(text, n));
    return FieldPut(pos, v);
  }
  // Whether FieldPut would take the value (the conversion rules alone).
  bool CanStore(int pos, const FieldValue& value) const;
  bool Append();  // a blank record, made current
  // A hint before a long run of appends: the file will hold records more records.
  void Reserve(uint32_t records) {
    if (exclusive_) file_->Reserve(header_length_ + (uint64_t(count_) + records) * record_length_);
  }

  // Writes everything changed and the record count, and syncs both files; on success the
  // file's size is exactly header + count x record length. A shared handle has nothing to
  // commit. A failure (kind kNoSpace for a full disk) when anything failed.
  Status Commit();
  Status Close();  // Commit, then releases the files (also when Commit failed)
  // For a table made by Create without durability and opened here: both files count as
  // written since their last sync, so that the next Commit syncs them (once each, after the
  // count), and until then an append run is not marked durably either (a crash leaves the
  // table to its creator).
  void AssumeUnsynced() { file_unsynced_ = memo_unsynced_ = never_synced_ = true; }

  // The failure of the last call that answers only true or false (FieldPut, Append ...).
  const Status& LastError() const { return last_error_; }

 private:
  friend class RecordCopy;  // moves bytes between the current records of two tables
  Table();
  // Most texts are a few bytes wide: moved in at most two loads and stores rather than
  // through a library call.
  static void CopyBytes(char* to, const char* from, size_t n) {
    if (n >= 8) {
      if (n > 16) return (void)memcpy(to, from, n);
      uint64_t a, b;
      memcpy(&a, from, 8), memcpy(&b, from + n - 8, 8);
      memcpy(to, &a, 8), memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
      uint32_t a, b;
      memcpy(&a, from, 4), memcpy(&b, from + n - 4, 4);
      memcpy(to, &a, 4), memcpy(to + n - 4, &b, 4);
    } else if (n >= 2) {
      uint16_t a, b;
      memcpy(&a, from, 2), memcpy(&b, from + n - 2, 2);
      memcpy(to, &a, 2), memcpy(to + n - 2, &b, 2);
    } else if (n == 1) {
      *to = *from;
    }
  }
  static void SetBlanks(char* to, size_t n) {
    static const char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                     ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (n <= 16) CopyBytes(to, kBlanks, n);
    else memset(to, ' ', n);
  }
  // Points the field calls at the current record (or the blank one at EoF).
  void SetCurrent() {
    char* record = EoF() ? nullptr : &window_[size_t(recno_ - window_first_) * record_length_];
    read_ = record ? record : blank_.data();
    write_ = exclusive_ ? record : nullptr;
  }
  bool LoadWindow(uint32_t recno);
  bool FlushWindow();     // written here, after what the writer holds
  bool HandOverWindow();  // written by the writer while the next window fills
  bool PutSlow(int pos, const FieldValue& value);
  bool ReadMemo(const char* slot, std::string& out);
  void GetMemo(const char* slot, FieldValue& out);
  void GetOther(FieldType type, const char* p, FieldValue& out);
  static void SetEmpty(FieldValue& out);
  bool WriteMemo(const std::string& text, char* slot);
  bool FlushMemo();
  bool MarkAppending();  // durably, before the first record beyond the committed count
  bool Fail(uint32_t code, const std::string& detail, ErrorKind kind = ErrorKind::kNone);
  bool Fail(uint32_t code, const Status& status);  // the file system's failure as code

  FileSystem* fs_ = nullptr;
  std::string path_;
  bool exclusive_ = false;
  std::unique_ptr<File> file_, memo_;
  std::vector<FieldDesc> fields_;
  // What the field calls need of each field, packed so a record's fields share few cache lines.
  struct Slot {
    uint32_t offset;
    uint16_t width;  // a CHARACTER length is 16 bits, the other widths are 8 at most
    FieldType type;
  };
  std::vector<Slot> slots_;
  uint32_t nslots_ = 0;
  uint32_t header_length_ = 0, record_length_ = 0;
  uint32_t count_ = 0, stored_count_ = 0;
  bool appending_ = false;  // the header's append flag as on disk
  // Written since their last sync: a commit syncs only these, and a close after a commit
  // has nothing left to sync.
  bool file_unsynced_ = false, memo_unsynced_ = false;
  bool never_synced_ = false;    // AssumeUnsynced, until the first Commit
  uint64_t memo_committed_ = 0;  // memo bytes as of the last Commit
  char head_[64] = {};           // the fixed header as read or last written
  uint32_t recno_ = 0;
  // The current record in the window: read_ is the blank record at EoF, write_ is null
  // then and on a shared handle.
  const char* read_ = nullptr;
  char* write_ = nullptr;
  // The record window: records [window_first_, window_first_ + window_count_) in memory.
  std::vector<char> window_;
  uint32_t window_capacity_ = 0, window_first_ = 1, window_count_ = 0;
  bool window_dirty_ = false;
  std::unique_ptr<WriteBehind> writer_;  // from the first full window of appends on
  std::vector<char> blank_;
  // Memo texts appended since the last flush, written in one go.
  uint64_t memo_size_ = 0;       // bytes on disk
  std::string memo_pending_;     // bytes after memo_size_
  std::vector<char> memo_read_;  // memo bytes read ahead, from memo_read_at_
  uint64_t memo_read_at_ = 0;
  Status last_error_;
};

}  // namespace engine
}  // namespace tovin
