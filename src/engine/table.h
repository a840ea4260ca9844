// One table of the engine: a ".adt" file of fixed-length records and, when the table has
// MEMO fields, its ".adm" memo file, in the genuine engine's layout (adt_format.h,
// docs/table-format.md). A Table owns its files while open; reads and writes go through one
// record window so walks are sequential, and a run of appends has its full windows written
// by a thread of its own (write_behind.h). Deleted rows are never visited; NULL values read
// as the empty value of their type and travel as NULL through a byte-level copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/adt_format.h"
#include "engine/field_value.h"
#include "engine/table_files.h"
#include "platform/fs.h"

namespace tovin {
namespace engine {

class WriteBehind;

// Not thread-safe; one owner. Positions are 1-based, 0 reads empty and refuses writes.
class Table {
 public:
  // Releases the files without making anything durable: what is still buffered is dropped,
  // the record count on disk stays as of the last Commit, records appended since are cut
  // off the file again (unsynced), nothing is synced. Records rewritten in place that
  // already reached the file stay there, unsynced. Only Commit and Close write a table for
  // good, and they report whether they could. (A process that dies instead leaves what it
  // appended beyond the count: the next open refuses that table, 5027.)
  ~Table();

  // A failure's code() is the engine's (errors.h), its text() ErrorText(code) plus the
  // detail where one helps, its kind() KindOfCode(code), or the file system's for 5012 and
  // 5030.
  //
  // Creates the table (and memo file when a field is MEMO) and makes both durable,
  // directory entries included. Fails when the table file exists. Only the five writable
  // types are created.
  // durable false: nothing is synced. Only for a caller whose own durable record has a
  // table left by a crash removed, and that makes the table durable itself before it
  // counts on it (the first Commit or Close syncs both files; the folder is the caller's).
  static Status Create(FileSystem& fs, const std::string& path,
                       const std::vector<FieldDesc>& fields, bool durable = true);
  // Opens an existing table. Exclusive opens write; shared opens only read, so two
  // programs can look at one table without either tearing it. Never waits for a lock.
  // Refuses a table it cannot trust (docs/table-format.md, "Checks on open"): the code
  // says why (5020 missing, 5021 in use, 5022 to 5029 refused or damaged in their ways,
  // 5030 I/O) and the kind what kind of failure it is. Writes nothing.
  static Status Open(FileSystem& fs, const std::string& path, bool exclusive,
                     std::unique_ptr<Table>& table);

  const std::string& Path() const { return path_; }
  bool Writable() const { return exclusive_; }
  const std::vector<FieldDesc>& Fields() const { return fields_; }
  uint32_t FCount() const { return static_cast<uint32_t>(fields_.size()); }
  int FieldPos(const std::string& name) const;  // without regard to case; 0 when none

  // Rows are numbered as the file holds them, deleted ones included: LastRec is the highest
  // number. Moving skips deleted rows (GoTop, Skip); GoTo a deleted row stands on it, where
  // every field reads empty and nothing is stored. A row found damaged while the rows are
  // read (its status, a memo reference) ends every walk there: the table is at EoF from
  // then on and ReadFailure says what and where.
  uint32_t LastRec() const { return count_; }
  uint32_t RecNo() const { return recno_; }
  bool EoF() const { return recno_ == 0 || recno_ > count_; }
  void GoTop();
  void GoTo(uint32_t recno);  // beyond the last record: EoF
  void Skip(int64_t count) {
    // A walk's step to a live row of the window: a rebuild takes it for every record.
    const uint32_t next = recno_ + 1;
    if (count == 1 && next <= count_ && next - window_first_ < window_count_ &&
        next >= window_first_ && damage_.ok() &&
        window_[size_t(next - window_first_) * record_length_] != char(kRowDeleted)) {
      recno_ = next;
      SetCurrent();
      return;
    }
    SkipSlow(count);
  }
  // Deleted rows among the rows the table held when it was opened. Free after a walk to the
  // end; otherwise the rest of the file is read for it. What a damaged table counted so far.
  uint32_t DeletedRows();
  // Ok, or why the rows could not all be read (5032, 5033, 5030 with their detail).
  const Status& ReadFailure() const { return damage_; }

  // At EoF a field reads blank (blanks, 0 or ""); a NULL reads as its type's empty value,
  // an unreadable memo as "" (and ReadFailure says why).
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
      // NULL's marker is a negative subnormal: its top byte alone rules out nearly every value.
      if (p[7] == '\x80') ZeroIfNull(p, out.number);
    } else if (f.type == FieldType::kCharacter) {
      out.kind = FieldValue::Kind::kText;
      // A value kept per field from the record before has the size already: a plain copy.
      if (out.text.size() == f.width) CopyBytes(&out.text[0], p, f.width);
      else out.text.assign(p, f.width);
      if (*p == '\0') BlankIfNull(p, f.width, out.text);
    } else {
      GetOther(i, p, out);
    }
  }
  // False (nothing stored) when the value does not fit the field as it is, at EoF, on a
  // deleted row, for position 0, for a type this engine only reads, on a shared handle or
  // when the write fails.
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
  // Whether the field of the current record holds its type's NULL marker (never at EoF for
  // the five writable types, whose blank record holds values).
  bool IsNull(int pos) const {
    const uint32_t i = uint32_t(pos) - 1;
    return i < nslots_ && IsNullValue(slots_[i].type, read_ + slots_[i].offset, slots_[i].width);
  }
  // Stores NULL into a field of one of the five writable types; false as FieldPut is.
  bool PutNull(int pos);
  // FieldGet and FieldPut of a number without a FieldValue in between: the record rules of
  // a conversion read and write a few dozen amounts in every record. GetNumber gives 0
  // where FieldGet gives no number.
  double GetNumber(int pos) {
    const uint32_t i = uint32_t(pos) - 1;
    if (i < nslots_ && slots_[i].type == FieldType::kDouble) {
      const char* p = read_ + slots_[i].offset;
      double n;
      memcpy(&n, p, 8);
      return p[7] == '\x80' && Get64(p) == kNullDouble ? 0 : n;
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
  // field in the current record (blanks for a NULL; false for any other field), and
  // FieldPut of a text.
  bool CharsOf(int pos, const char*& text, size_t& n) const {
    const uint32_t i = uint32_t(pos) - 1;
    if (i >= nslots_ || slots_[i].type != FieldType::kCharacter) return false;
    text = read_ + slots_[i].offset;
    n = slots_[i].width;
    if (*text == '\0' && AllZero(text, n)) text = blank_.data() + slots_[i].offset;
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
  // A blank record (blanks, 0, empty memos; the read-only types NULL), made current. Refused
  // on a table with an AUTOINC field, whose next value this engine does not keep.
  bool Append();
  // A hint before a long run of appends: the file will hold records more records.
  void Reserve(uint32_t records) {
    if (exclusive_) file_->Reserve(data_offset_ + (uint64_t(count_) + records) * record_length_);
  }

  // Writes everything changed and syncs it: the records and memos first, with the memo
  // file's next free block, then the record count. On success the file's size is exactly
  // data offset + count x record length. A shared handle has nothing to commit. A failure
  // (kind kNoSpace for a full disk) when anything failed.
  Status Commit();
  // Commit, then releases the files (also when Commit failed, after cutting off what it
  // appended since the last commit that succeeded).
  Status Close();
  // For a table made by Create without durability and opened here: both files count as
  // written since their last sync, so that the next Commit syncs them once each, after the
  // count (a crash before leaves the table to its creator).
  void AssumeUnsynced() { file_unsynced_ = memo_unsynced_ = never_synced_ = true; }

  // The failure of the last call that answers only true or false (FieldPut, Append ...).
  const Status& LastError() const { return last_error_; }

 private:
  friend class RecordCopy;  // moves bytes between the current records of two tables
  // What the field calls need of each field, packed so a record's fields share few cache lines.
  struct Slot {
    uint32_t offset;
    uint16_t width;  // a descriptor's length is 16 bits
    FieldType type;
  };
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
  // Points the field calls at the current record (or the blank one at EoF and on a deleted
  // row, which is never read).
  void SetCurrent() {
    char* record = EoF() ? nullptr : &window_[size_t(recno_ - window_first_) * record_length_];
    if (record && *record == char(kRowDeleted)) record = nullptr;
    read_ = record ? record : blank_.data();
    write_ = exclusive_ ? record : nullptr;
  }
  bool InWindow(uint32_t recno) const {
    return recno >= window_first_ && recno < window_first_ + window_count_;
  }
  void SkipSlow(int64_t count);
  uint32_t NextLive(uint32_t recno);  // the first live row from recno on; count_ + 1: none
  uint32_t PrevLive(uint32_t recno);  // the last live row up to recno; 0: none
  bool LoadWindow(uint32_t recno);
  bool CheckWindow();  // the rows just read: status, prefix, memo references
  // One reference that is not empty, of field (0-based) in row recno.
  bool CheckMemoRef(uint32_t recno, uint32_t field, const char* ref, bool first_visit);
  bool Damaged(const Status& why);  // ends every walk (see ReadFailure)
  bool FlushWindow();               // written here, after what the writer holds
  bool HandOverWindow();            // written by the writer while the next window fills
  bool PutSlow(int pos, const FieldValue& value);
  bool ReadMemo(const char* slot, std::string& out);
  void GetMemo(const char* slot, FieldValue& out);
  // The field by its index, not its slot: a slot passed on would have to be taken apart or
  // kept in memory, where FieldGet keeps it in a register.
  void GetOther(uint32_t i, const char* p, FieldValue& out);
  void GetReadOnly(FieldType type, uint32_t width, const char* p, FieldValue& out);
  // The rare halves of FieldGet's NULL tests, out of its way.
  static void BlankIfNull(const char* p, uint32_t width, std::string& text);
  static void ZeroIfNull(const char* p, double& number);
  static void SetEmpty(FieldValue& out);
  bool WriteMemo(const std::string& text, char* slot);
  bool FlushMemo();
  void DropUncommittedRows();  // the file cut back to the committed count (not synced)
  bool Fail(uint32_t code, const std::string& detail, ErrorKind kind = ErrorKind::kNone);
  bool Fail(uint32_t code, const Status& status);  // the file system's failure as code

  FileSystem* fs_ = nullptr;
  std::string path_;
  bool exclusive_ = false;
  std::unique_ptr<File> file_, memo_;
  std::vector<FieldDesc> fields_;
  std::vector<Slot> slots_;
  uint32_t nslots_ = 0;
  std::vector<uint32_t> memo_slots_;  // positions (0-based) of the fields in the memo file
  bool has_autoinc_ = false;
  uint32_t data_offset_ = 0, record_length_ = 0;
  uint32_t count_ = 0, stored_count_ = 0;
  uint32_t opened_count_ = 0;  // rows as the file held them at the open
  // Written since their last sync: a commit syncs only these, and a close after a commit
  // has nothing left to sync.
  bool file_unsynced_ = false, memo_unsynced_ = false;
  bool never_synced_ = false;  // AssumeUnsynced, until the first Commit
  uint32_t recno_ = 0;
  // The current record in the window: read_ is the blank record at EoF and on a deleted
  // row, write_ is null then and on a shared handle.
  const char* read_ = nullptr;
  char* write_ = nullptr;
  // The record window: records [window_first_, window_first_ + window_count_) in memory.
  std::vector<char> window_;
  uint32_t window_capacity_ = 0, window_first_ = 1, window_count_ = 0;
  bool window_dirty_ = false;
  std::unique_ptr<WriteBehind> writer_;  // from the first full window of appends on
  std::vector<char> blank_;
  // Rows of the opened ones whose status was counted, in order from row 1 (deleted_ of them
  // deleted), and whose memo references were checked for overlaps, in order too.
  uint32_t deleted_counted_to_ = 0, deleted_ = 0;
  uint32_t refs_checked_to_ = 0;
  Status damage_;  // the walk's end, once a row could not be read (sticky)
  // The memo file. Blocks below memo_next_free_ are taken; references may reach up to
  // memo_limit_ bytes (the data written, not the slack of a last block nor a crash's tail).
  uint32_t memo_next_free_ = 0, memo_stored_next_free_ = 0, memo_opened_next_free_ = 0;
  uint64_t memo_limit_ = 0;
  uint64_t memo_file_size_ = 0;  // bytes on disk
  bool memo_written_ = false;    // a memo was written through this handle
  // Blocks the references checked so far take, from block 128 (one bit each), so that two
  // references to the same bytes are found.
  std::vector<uint64_t> memo_used_;
  // Memo texts written since the last flush, in one go from memo_pending_at_ (a block).
  uint64_t memo_pending_at_ = 0;
  std::string memo_pending_;
  std::vector<char> memo_read_;  // memo bytes read ahead, from memo_read_at_
  uint64_t memo_read_at_ = 0;
  Status last_error_;
};

}  // namespace engine
}  // namespace tovin
