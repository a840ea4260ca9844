// One table of the engine: a ".adt" file of fixed-length records and, when the table has
// MEMO fields, its ".adm" memo file (format in docs/table-format.md). A Table owns its
// files while open; reads and writes go through one record window so walks are sequential.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_value.h"
#include "platform/fs.h"

namespace tovin {
namespace engine {

enum class FieldType : uint8_t { kCharacter = 1, kDouble = 2, kInteger = 3, kShortInt = 4, kMemo = 5 };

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

// The memo file beside a table path: everything before the last "." plus ".adm".
std::string MemoPathFor(const std::string& table_path);

struct Error {
  uint32_t code = 0;
  std::string text;  // ErrorText(code), plus the detail where one helps
};

// Not thread-safe; one owner. Positions are 1-based, 0 reads empty and refuses writes.
class Table {
 public:
  ~Table();  // closes quietly, committing what was written

  // Creates the table (and memo file when a field is MEMO) and makes both durable,
  // directory entries included. Fails when the table file exists.
  static bool Create(FileSystem& fs, const std::string& path,
                     const std::vector<FieldDesc>& fields, Error& error);
  // Opens an existing table. Exclusive opens write; shared opens only read, so two
  // programs can look at one table without either tearing it. Never waits for a lock.
  static bool Open(FileSystem& fs, const std::string& path, bool exclusive,
                   std::unique_ptr<Table>& table, Error& error);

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
  // Inline: the copy loop of a rebuild calls it for every field of every record.
  void FieldGet(int pos, FieldValue& out) {
    if (pos < 1 || size_t(pos) > fields_.size()) return SetEmpty(out);
    const FieldDesc& f = fields_[pos - 1];
    const char* p = (EoF() ? blank_.data() : &window_[size_t(recno_ - window_first_) * record_length_]) + f.offset;
    switch (f.type) {
      case FieldType::kCharacter:
        out.kind = FieldValue::Kind::kText;
        // A slot reused from the record before usually has the size already: a plain copy.
        if (out.text.size() == f.width) memcpy(&out.text[0], p, f.width);
        else out.text.assign(p, f.width);
        return;
      case FieldType::kDouble:
        out.kind = FieldValue::Kind::kNumber;
        memcpy(&out.number, p, 8);
        return;
      case FieldType::kInteger: {
        int32_t i;
        memcpy(&i, p, 4);  // little-endian hosts only, as the file
        out.kind = FieldValue::Kind::kNumber;
        out.number = double(i);
        return;
      }
      case FieldType::kShortInt: {
        int16_t i;
        memcpy(&i, p, 2);
        out.kind = FieldValue::Kind::kNumber;
        out.number = double(i);
        return;
      }
      case FieldType::kMemo:
        return GetMemo(p, out);
    }
  }
  // False (nothing stored) when the value does not fit the field as it is, at EoF, for
  // position 0, on a shared handle or when the write fails.
  bool FieldPut(int pos, const FieldValue& value) {
    // Inline for what a copy puts most: texts that fit and doubles; the rest out of line.
    if (pos >= 1 && size_t(pos) <= fields_.size() && exclusive_ && !EoF()) {
      const FieldDesc& f = fields_[pos - 1];
      char* p = &window_[size_t(recno_ - window_first_) * record_length_] + f.offset;
      if (f.type == FieldType::kCharacter && value.kind == FieldValue::Kind::kText &&
          value.text.size() <= f.width) {
        memcpy(p, value.text.data(), value.text.size());
        memset(p + value.text.size(), ' ', f.width - value.text.size());
        window_dirty_ = true;
        return true;
      }
      if (f.type == FieldType::kDouble && value.kind == FieldValue::Kind::kNumber) {
        memcpy(p, &value.number, 8);
        window_dirty_ = true;
        return true;
      }
    }
    return PutSlow(pos, value);
  }
  // Whether FieldPut would take the value (the conversion rules alone).
  bool CanStore(int pos, const FieldValue& value) const;
  bool Append();  // a blank record, made current

  // Writes everything changed and the record count, and syncs both files.
  bool Commit(Error& error);
  bool Close(Error& error);  // Commit, then releases the files

  const Error& LastError() const { return last_error_; }

 private:
  Table() = default;
  bool LoadWindow(uint32_t recno);
  bool FlushWindow();
  char* Current();  // the current record's bytes, or nullptr at EoF
  bool PutSlow(int pos, const FieldValue& value);
  bool ReadMemo(const char* slot, std::string& out);
  void GetMemo(const char* slot, FieldValue& out);
  static void SetEmpty(FieldValue& out);
  bool WriteMemo(const std::string& text, char* slot);
  bool FlushMemo();
  bool Fail(uint32_t code, const std::string& detail);

  FileSystem* fs_ = nullptr;
  std::string path_;
  bool exclusive_ = false;
  std::unique_ptr<File> file_, memo_;
  std::vector<FieldDesc> fields_;
  uint32_t header_length_ = 0, record_length_ = 0;
  uint32_t count_ = 0, stored_count_ = 0;
  uint32_t recno_ = 0;
  // The record window: records [window_first_, window_first_ + window_count_) in memory.
  std::vector<char> window_;
  uint32_t window_capacity_ = 0, window_first_ = 1, window_count_ = 0;
  bool window_dirty_ = false;
  std::vector<char> blank_;
  // Memo texts appended since the last flush, written in one go.
  uint64_t memo_size_ = 0;          // bytes on disk
  std::string memo_pending_;        // bytes after memo_size_
  Error last_error_;
};

}  // namespace engine
}  // namespace tovin
