/*
 * Keeps each fake table as a shared TableData in Store::files_, keyed by path, and hands out Table
 * views over it. Open makes a Table only when the path exists, is not already open and is not the
 * locked path, and that Table marks the data open for as long as it lives. Records are read and
 * written through a 1-based record number and 1-based field positions, and each put is checked
 * against the field's type and length. Faults live in TableData and are consulted on each put and
 * append; UpdCreateOpenFile copies the Store's next_* settings onto the table it creates, and a
 * rename whose source ends with fail_rename_from fails once.
 */
#include "convert_fake.h"

#include <cstdlib>
#include <iostream>

#include "shared/numbers.h"

namespace tovin {
namespace fake {

// Shorthand that builds a text FieldValue for test records; N below does the same for a number.
FieldValue T(const std::string& text) {
  FieldValue v;
  v.SetText(text);
  return v;
}

FieldValue N(double number) {
  FieldValue v;
  v.SetNumber(number);
  return v;
}

namespace {

// The value a freshly appended record gets in a field: a CHARACTER field of length 5 gets five
// blanks, a MEMO field gets empty text and any other type gets the number 0. Because of this, Read
// reports every field even when a test never set it.
FieldValue Blank(const FieldRow& r) {
  if (r.type == "CHARACTER") return T(std::string(r.length, ' '));
  if (r.type == "MEMO") return T("");
  return N(0);
}

// A view over shared TableData. Constructing it sets open and destroying it clears it, which is
// what makes Store::Open exclusive. The record number starts at 1 even without a GoTop.
class Table : public ConvertTable {
 public:
  explicit Table(std::shared_ptr<TableData> d) : d_(std::move(d)) { d_->open = true; }
  ~Table() override { d_->open = false; }
  bool IsOpen() override { return true; }
  int FCount() override { return static_cast<int>(d_->structure.size()); }
  std::string FieldName(int pos) override {
    return pos >= 1 && pos <= FCount() ? d_->structure[pos - 1].name : "";
  }
  // Compares names through Upper on both sides and returns the first match as a 1-based position,
  // or 0 when no field has the name; Store::Add treats 0 as an unknown field.
  int FieldPos(const std::string& name) override {
    for (int i = 0; i < FCount(); ++i)
      if (Upper(d_->structure[i].name) == Upper(name)) return i + 1;
    return 0;
  }
  StructureArray Structure() override { return d_->structure; }
  void GoTop() override { recno_ = 1; }
  void Skip(int count) override { recno_ += count; }
  // A record number out of range on either side counts as end of file, so on a table with no rows
  // GoTop leaves EoF true.
  bool EoF() override { return recno_ < 1 || recno_ > LastRec(); }
  uint32_t RecNo() override { return recno_; }
  uint32_t LastRec() override { return static_cast<uint32_t>(d_->rows.size()); }
  void FieldGet(int pos, FieldValue& out) override {
    // A bad position or a record past the end yields an empty value instead of indexing rows.
    if (pos < 1 || pos > FCount() || EoF()) {
      out.kind = FieldValue::Kind::kEmpty;
      return;
    }
    out = d_->rows[recno_ - 1][pos - 1];
  }
  bool FieldPut(int pos, const FieldValue& v) override {
    if (pos < 1 || pos > FCount() || EoF()) return false;
    // Fault hook: every put into the record numbered put_fails_at is refused, whatever the field.
    if (d_->put_fails_at && recno_ == d_->put_fails_at) return false;
    const FieldRow& r = d_->structure[pos - 1];
    FieldValue& slot = d_->rows[recno_ - 1][pos - 1];
    if (r.type == "CHARACTER") {
      if (v.kind != FieldValue::Kind::kText) return false;
      std::string t = v.text;
      // Overlong text is accepted only when TrimRight brings it within the length, and is then
      // cut; with length 5, 'F3' followed by six blanks is stored as 'F3   ', while 'F3xxxx' is
      // refused. Shorter text is padded with blanks, so 'F3' also becomes 'F3   '.
      if (t.size() > static_cast<size_t>(r.length)) {
        if (TrimRight(t).size() > static_cast<size_t>(r.length)) return false;
        t.resize(r.length);
      }
      t.resize(r.length, ' ');
      slot = T(t);
    } else if (r.type == "MEMO") {
      if (v.kind != FieldValue::Kind::kText) return false;
      slot = v;
    } else {
      if (v.kind != FieldValue::Kind::kNumber) return false;
      slot = v;
    }
    // Any accepted change marks the table unsynced until CloseDurably finds it closed.
    d_->synced = false;
    return true;
  }
  bool Append() override {
    // appends counts only while a fault is set. With append_fails_at 2 the second append fails and
    // later ones succeed again, because the counter keeps rising past the mark. A refused append
    // adds no row.
    if (d_->append_fails_at && ++d_->appends == d_->append_fails_at) return false;
    std::vector<FieldValue> row;
    for (const FieldRow& r : d_->structure) row.push_back(Blank(r));
    d_->rows.push_back(row);
    // The new row becomes the current record, so the puts that follow fill it.
    recno_ = LastRec();
    d_->synced = false;
    return true;
  }
  bool Commit() override { return true; }

 private:
  std::shared_ptr<TableData> d_;
  uint32_t recno_ = 1;
};

}  // namespace

// Replaces any table already at path, then fills it through a temporary Table so the records pass
// the same type and length checks as a pass's puts. synced is set last because the fills cleared
// it, and the Table's destruction at the end leaves the data closed.
void Store::Add(const std::string& path, const StructureArray& structure,
                const std::vector<Record>& records) {
  auto d = std::make_shared<TableData>();
  d->structure = structure;
  files_[path] = d;
  Table t(d);
  for (const Record& rec : records) {
    t.Append();
    for (const auto& kv : rec) {
      const int pos = t.FieldPos(kv.first);
      // An unknown field name or a refused value aborts the whole process.
      if (pos == 0 || !t.FieldPut(pos, kv.second)) {
        std::cerr << "fake table " << path << ": cannot store " << kv.first << "\n";
        std::abort();
      }
    }
  }
  d->synced = true;
}

// Names each value by the field at its position. A missing path gives an empty vector, and so does
// a table without rows.
std::vector<Record> Store::Read(const std::string& path) {
  std::vector<Record> out;
  auto it = files_.find(path);
  if (it == files_.end()) return out;
  for (const auto& row : it->second->rows) {
    Record r;
    for (size_t i = 0; i < row.size(); ++i) r[it->second->structure[i].name] = row[i];
    out.push_back(r);
  }
  return out;
}

std::vector<std::string> Store::FieldNames(const std::string& path) {
  std::vector<std::string> out;
  auto it = files_.find(path);
  if (it != files_.end())
    for (const FieldRow& r : it->second->structure) out.push_back(r.name);
  return out;
}

std::unique_ptr<ConvertTable> Store::Open(const std::string& path) {
  auto it = files_.find(path);
  // Refuses a missing path, a table already open through another Table, and the path held in
  // locked. The returned Table shares the data, so its puts are seen by Read.
  if (it == files_.end() || it->second->open || path == locked) return nullptr;
  return std::unique_ptr<ConvertTable>(new Table(it->second));
}

bool Store::AdsCreateTable(const StructureArray& structure, const std::string& path,
                           std::string& message) {
  // Clearing first leaves message empty on success. An existing path is refused with the path in
  // the message, which the pass carries on as '... already exists: /d/ZzTmpNew.adt'.
  message.clear();
  if (Has(path)) {
    message = "The file to create already exists: " + path;
    return false;
  }
  Add(path, structure, {});
  return true;
}

bool Store::UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                              std::unique_ptr<ConvertTable>& table, std::string& message) {
  if (!AdsCreateTable(structure, path, message)) return false;
  // Fault settings are copied from the Store onto the table just created and are not reset, so
  // every table created this way gets them.
  files_[path]->append_fails_at = next_append_fails_at;
  files_[path]->put_fails_at = next_put_fails_at;
  table = Open(path);
  if (!table) {
    message = "Unable to obtain exclusive access to the file " + path;
    return false;
  }
  return true;
}

bool Store::UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                              std::unique_ptr<ConvertTable>& table, std::string& message) {
  // The data object moves with the name and is then opened under the new name; this fails if the
  // data is still open through another Table.
  if (!RenameFileAndMemo(path, new_path, message)) return false;
  table = Open(new_path);
  if (!table) {
    message = "Unable to obtain exclusive access to the file " + new_path;
    return false;
  }
  return true;
}

bool Store::CloseDurably(std::unique_ptr<ConvertTable>& table, std::string&) {
  // Dropping the table clears its open flag first, so the loop counts it among the closed tables
  // and marks it synced; tables still open elsewhere keep their flag.
  table.reset();
  for (auto& kv : files_) kv.second->synced = kv.second->open ? kv.second->synced : true;
  return true;
}

bool Store::RenameFileAndMemo(const std::string& from, const std::string& to,
                              std::string& message) {
  if (!Has(from)) {
    message = "The file to rename from does not exist.";
    return false;
  }
  if (Has(to)) {
    message = "The file to rename to already exists.";
    return false;
  }
  // Matched as a suffix of from and cleared on the first match, so only one rename fails. The
  // existence checks above come first and take precedence.
  if (!fail_rename_from.empty() && from.size() >= fail_rename_from.size() &&
      from.compare(from.size() - fail_rename_from.size(), std::string::npos, fail_rename_from) ==
          0) {
    fail_rename_from.clear();
    message = "Unable to rename the file.";
    return false;
  }
  // The shared data moves under the new key, so a Table already open over it keeps working on the
  // same rows.
  files_[to] = files_[from];
  files_.erase(from);
  return true;
}

bool Store::DeleteFileAndMemo(const std::string& path, std::string&) {
  // Erasing an absent path still reports success.
  files_.erase(path);
  return true;
}

}  // namespace fake
}  // namespace tovin
