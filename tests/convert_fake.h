// An in-memory folder of tables for the conversion tests: tables are kept as rows of field
// values, opened exclusively like the engine's, and faults can be arranged on the next table
// a pass creates (a refused put or append) or on a rename.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "update/convert/table_io.h"

namespace tovin {
namespace fake {

using Record = std::map<std::string, FieldValue>;  // field name -> value

FieldValue T(const std::string& text);
FieldValue N(double number);

struct TableData {
  StructureArray structure;
  std::vector<std::vector<FieldValue>> rows;  // [record][position - 1]
  bool open = false;
  bool synced = true;
  // Faults: the nth append (1 = first) is refused; every put into record put_fails_at is.
  int append_fails_at = 0, appends = 0;
  uint32_t put_fails_at = 0;
};

class Store : public TableStore {
 public:
  // Creates a table at path with the structure and the records (unknown names are a bug
  // of the test and abort it).
  void Add(const std::string& path, const StructureArray& structure,
           const std::vector<Record>& records);
  // The records of the table at path, every field by name; empty when there is none.
  std::vector<Record> Read(const std::string& path);
  std::vector<std::string> FieldNames(const std::string& path);
  bool Has(const std::string& path) const { return files_.count(path) > 0; }
  // Faults for the next table a pass creates under "ZzTmpNew.adt".
  int next_append_fails_at = 0;
  uint32_t next_put_fails_at = 0;
  // A rename whose source ends with this text fails once.
  std::string fail_rename_from;
  // Locked tables: Open of this path fails.
  std::string locked;
  // Every change of the intent record: "<phase> <table>" or "removed".
  std::vector<std::string> intents;

  bool FileExists(const std::string& path) override { return Has(path); }
  std::unique_ptr<ConvertTable> Open(const std::string& path) override;
  bool AdsCreateTable(const StructureArray& structure, const std::string& path,
                      std::string& message);
  bool UpdCreateOpenFile(const std::string& path, const StructureArray& structure,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override;
  bool UpdRenameOpenFile(const std::string& path, const std::string& new_path,
                         std::unique_ptr<ConvertTable>& table, std::string& message) override;
  bool CloseDurably(std::unique_ptr<ConvertTable>& table, std::string& message) override;
  bool RenameFileAndMemo(const std::string& from, const std::string& to,
                         std::string& message) override;
  bool DeleteFileAndMemo(const std::string& path, std::string& message) override;
  bool WriteIntent(const std::string&, const PassIntent& intent, std::string&) override {
    intents.push_back(std::string(PhaseName(intent.phase)) + " " + intent.table_file);
    return true;
  }
  bool RemoveIntent(const std::string&, std::string&) override {
    intents.push_back("removed");
    return true;
  }

  std::map<std::string, std::shared_ptr<TableData>> files_;
};

}  // namespace fake
}  // namespace tovin
