// Opens arbitrary bytes as a table and its memo file (the genuine layout: header,
// descriptors, rows, memo header and blocks) and walks every field of every record; looks at
// them without a lock first.
// Input: a 4-byte little-endian length of the table part, the table bytes, the memo bytes.
#include <cstdint>
#include <cstring>

#include "engine/table.h"
#include "engine/table_peek.h"
#include "platform/memfs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t n = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
               uint32_t(data[3]) << 24;
  data += 4;
  size -= 4;
  if (n > size) n = uint32_t(size);
  tovin::MemFileSystem fs;
  fs.AddFile("/d/T.adt", std::string(reinterpret_cast<const char*>(data), n));
  fs.AddFile("/d/T.adm", std::string(reinterpret_cast<const char*>(data) + n, size - n));
  std::unique_ptr<tovin::engine::Table> t;
  tovin::Status e;
  // The look without a lock reads whatever another program left half written.
  tovin::engine::TableSummary summary;
  e = tovin::engine::PeekTable(fs, "/d/T.adt", summary);
  std::vector<std::vector<std::string>> rows;
  e = tovin::engine::PeekTexts(fs, "/d/T.adt", {"A", "B", "Name"}, 50, rows);
  e = tovin::engine::PeekOpenable(fs, "/d/T.adt", summary);
  uint32_t deleted = 0;
  e = tovin::engine::PeekDeletedRows(fs, "/d/T.adt", deleted);
  for (bool exclusive : {false, true}) {
    if (!(e = tovin::engine::Table::Open(fs, "/d/T.adt", exclusive, t)).ok()) return 0;
    tovin::FieldValue v;
    for (t->GoTop(); !t->EoF(); t->Skip(1))
      for (uint32_t p = 0; p <= t->FCount() + 1; ++p) {
        t->FieldGet(int(p), v);
        (void)t->IsNull(int(p));
      }
    (void)t->DeletedRows();
    t->Skip(-3);
    if (exclusive && t->LastRec() > 0) {
      // Writing into a damaged table must stay in bounds too.
      t->GoTo(1);
      v.SetText("fuzz");
      for (uint32_t p = 1; p <= t->FCount(); ++p) t->FieldPut(int(p), v);
      for (uint32_t p = 1; p <= t->FCount(); p += 2) t->PutNull(int(p));
      t->Append();
      (void)t->Commit();
    }
    t.reset();
  }
  return 0;
}
