// What the conversions need from the tables and the window, as three small interfaces: one
// open table (the table-access operations by position), the folder's table files (create,
// move aside, put back, delete) and the file progress of the update window. The conversion
// code sees only these; the engine and the dialog each provide an implementation, the tests
// an in-memory one. Owned by the convert module.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/field_value.h"
#include "engine/table.h"
#include "shared/numbers.h"
#include "update/structure.h"
#include "update/tables/intent.h"

namespace tovin {

// One open table. Positions are 1-based; 0 reads empty and refuses writes. Not thread-safe.
class ConvertTable {
 public:
  virtual ~ConvertTable() = default;
  virtual bool IsOpen() = 0;
  virtual int FCount() = 0;
  virtual std::string FieldName(int pos) = 0;
  virtual int FieldPos(const std::string& name) = 0;  // without regard to case
  // The fields as the table holds them: name, type word, length and decimals.
  virtual StructureArray Structure() = 0;
  virtual void GoTop() = 0;
  virtual void Skip(int count) = 0;
  virtual bool EoF() = 0;
  virtual uint32_t RecNo() = 0;
  virtual uint32_t LastRec() = 0;
  virtual uint32_t DeletedRows() { return 0; }  // of LastRec's rows, those a walk skips
  // Fills out in place (its text keeps its capacity); CHARACTER text comes back padded.
  virtual void FieldGet(int pos, FieldValue& out) = 0;
  virtual bool FieldPut(int pos, const FieldValue& value) = 0;
  virtual bool Append() = 0;        // a blank record, made current
  void Reserve(uint32_t records) {  // a hint: records appends follow
    if (engine::Table* t = Engine()) t->Reserve(records);
  }
  virtual bool Commit() = 0;
  // The engine's reason for the last failure (an open that failed, an append refused);
  // empty when the table layer gives none.
  virtual std::string ErrorText() { return ""; }

  // The copy of a pass: from's field i goes to position map[i] here (0: not copied).
  // PrepareCopy resolves it once; CopyFields then copies from's current record into this
  // table's current record as FieldGet and FieldPut of each field would, and returns 0 when
  // every value was stored, else the position here of the first value refused. Tables of
  // one kind override both to copy without a call per field.
  virtual void PrepareCopy(ConvertTable& from, const std::vector<int>& map);
  virtual int CopyFields(ConvertTable& from);

  // Typed helpers over FieldGet/FieldPut for the record rules; over the engine's tables they
  // take the engine's shorter way to the same result.
  double GetNumber(int pos) {  // 0 for text or a missing field
    engine::Table* t = Engine();
    return t ? t->GetNumber(pos) : GetNumberByField(pos);
  }
  std::string GetText(int pos);  // "" for numbers or a missing field
  // GetText without the copy: valid until the next call on this table.
  const std::string& Text(int pos);
  bool PutNumber(int pos, double n) {
    engine::Table* t = Engine();
    return t ? t->PutNumber(pos, n) : PutNumberByField(pos, n);
  }
  bool PutText(int pos, const std::string& t) { return PutChars(pos, t.data(), t.size()); }
  bool PutText(int pos, const char* t) { return PutChars(pos, t, std::strlen(t)); }
  bool PutChars(int pos, const char* text, size_t n) {
    engine::Table* t = Engine();
    return t ? t->PutChars(pos, text, n) : PutCharsByField(pos, text, n);
  }
  // IsEmptyText of the field's text (a number or a missing field has none: blank).
  bool IsBlank(int pos) {
    engine::Table* t = Engine();
    const char* text;
    size_t n;
    return t && t->CharsOf(pos, text, n) ? IsEmptyText(text, n) : IsEmptyText(Text(pos));
  }

 protected:
  // A table over the engine's points here at where its engine table is held (null while
  // closed), so that the rules' few dozen fields a record reach it without a virtual call.
  // Must outlive this.
  std::unique_ptr<engine::Table>* engine_ = nullptr;
  engine::Table* Engine() { return engine_ ? engine_->get() : nullptr; }
  std::vector<int> copy_map_;
  std::vector<FieldValue> copy_values_;  // one slot per field of from, kept between records

 private:
  double GetNumberByField(int pos);
  bool PutNumberByField(int pos, double n);
  bool PutCharsByField(int pos, const char* text, size_t n);
  FieldValue scratch_;
};

// The table files of the folders being converted, and opening them exclusively.
// Messages are the system's texts of the rebuild engine and the file helpers.
class TableStore {
 public:
  virtual ~TableStore() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Opens the table exclusively; the result is never null, test IsOpen.
  virtual std::unique_ptr<ConvertTable> Open(const std::string& path) = 0;
  // Creates the table and opens it exclusively ("The file to create already exists:" ...);
  // table may be set even on failure. Nothing is durable until CloseDurably.
  virtual bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                                 std::unique_ptr<ConvertTable>& table, std::string& message) = 0;
  // Moves the table (and memo) to new_path and opens it there exclusively.
  virtual bool UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                                 std::unique_ptr<ConvertTable>& table, std::string& message) = 0;
  // Closes the table so that what it holds is durable: table file and memo file are on
  // disk when this returns true; their folder entries only once the caller syncs the
  // folder (the next intent record, or the move that follows). table becomes null either
  // way.
  virtual bool CloseDurably(std::unique_ptr<ConvertTable>& table, std::string& message) = 0;
  // The memo-aware rename and delete of the file helpers; the rename is made durable in
  // the folder before it returns true.
  virtual bool RenameFileAndMemo(const std::string& from, const std::string& to,
                                 std::string& message) = 0;
  virtual bool DeleteFileAndMemo(const std::string& path, std::string& message) = 0;
  // The pass's swap under its "swap" record: the new table takes the table's name. It may
  // leave the folder unsynced when the removal of the old table (DeleteFileAndMemo), which
  // follows at once, syncs it.
  virtual bool SwapIn(const std::string& new_path, const std::string& table_path,
                      std::string& message) {
    return RenameFileAndMemo(new_path, table_path, message);
  }
  // The pass's intent record in folder (update/tables/intent.h), written durably before
  // each phase and removed once the folder is consistent again. Stores that cannot be
  // interrupted (the tests' in-memory one) keep none.
  virtual bool WriteIntent(const std::string& folder, const PassIntent& intent,
                           std::string& message) {
    (void)folder, (void)intent, (void)message;
    return true;
  }
  virtual bool RemoveIntent(const std::string& folder, std::string& message) {
    (void)folder, (void)message;
    return true;
  }
  // Undoes a pass that failed where intent says it stood: the old table back under its
  // name, the new one removed, the record removed. A pass whose swap went half way is
  // finished instead. False with the reason when the folder could not be made whole (the
  // record then stays for recovery).
  virtual bool UndoPass(const std::string& folder, const PassIntent& intent, std::string& message);
};

// The file progress group of the update window and its event pump.
class FileProgress {
 public:
  virtual ~FileProgress() = default;
  virtual void SetFileStartTime(const std::string& label) = 0;
  virtual void SetFileRange(uint32_t maximum) = 0;  // 1 .. maximum
  virtual uint32_t FileRangeMax() = 0;
  // Advances counter (never past the maximum) and redraws the file texts.
  virtual void IncrementFileTask(const std::string& label, uint32_t& counter) = 0;
  // The remaining-time estimate; its state belongs to the table that SetFileStartTime began.
  virtual void SetFileRemainingTime(int now, uint32_t record, uint32_t last_record) = 0;
  virtual int SecondsOfDay() = 0;  // "now" of the remaining-time throttle
  virtual void Pump() = 0;         // lets pending window events through
  // One line for the run's log (what the copy by name adds and drops); shown nowhere else.
  virtual void Note(const std::string& text) { (void)text; }
};

// A progress that shows nothing, for tools and tests that only want the tables converted.
class NullProgress : public FileProgress {
 public:
  void SetFileStartTime(const std::string&) override {}
  void SetFileRange(uint32_t maximum) override { max_ = maximum; }
  uint32_t FileRangeMax() override { return max_; }
  void IncrementFileTask(const std::string&, uint32_t& counter) override {
    if (counter < max_) ++counter;
  }
  void SetFileRemainingTime(int, uint32_t, uint32_t) override {}
  int SecondsOfDay() override { return 0; }
  void Pump() override {}

 private:
  uint32_t max_ = 0;
};

}  // namespace tovin
