// Copies a wide table (the actual timesheet shape, 133 fields) field by field through the
// table-access interface into a new table, as the rebuild does, and prints the figures
// next to two reference points: a plain copy of the file's bytes, and SQLite copying the
// same rows with INSERT INTO ... SELECT.
// usage: table_copy_bench [records (default 1000000)] [folder (default /tmp)]
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/fs.h"
#include "update/schema/structures.h"
#include "update/tables/dbserver.h"

namespace tovin {
namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double PeakMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void Die(const std::string& what) {
  fprintf(stderr, "table_copy_bench: %s\n", what.c_str());
  exit(1);
}

std::vector<engine::FieldDesc> Fields(const StructureArray& s) {
  std::string defs;
  for (const FieldRow& r : s) {
    if (!defs.empty()) defs += ';';
    defs += r.name + "," + r.type + "," + std::to_string(r.length) + "," + std::to_string(r.decimals);
  }
  std::vector<engine::FieldDesc> fields;
  std::string message;
  if (!engine::ParseFieldDefinitions(defs, fields, message)) Die(message);
  return fields;
}

// Deterministic, varied content: texts of part of their width, hours with cents, a note
// in every tenth record.
void Fill(const std::string& path, const std::vector<engine::FieldDesc>& fields, uint32_t n) {
  FileSystem& fs = *FileSystem::Default();
  engine::Error e;
  if (!engine::Table::Create(fs, path, fields, e)) Die(e.text);
  KW_DbServer db(path, false, fs);
  if (!db.IsOpen()) Die(db.OpenErrorText());
  FieldValue v;
  for (uint32_t i = 1; i <= n; ++i) {
    if (!db.Append()) Die("append failed");
    for (size_t p = 0; p < fields.size(); ++p) {
      const engine::FieldDesc& f = fields[p];
      switch (f.type) {
        case engine::FieldType::kCharacter:
          v.kind = FieldValue::Kind::kText;
          v.text.assign(std::min<size_t>(f.width, 1 + (i + p) % 8), char('A' + (i + p) % 26));
          break;
        case engine::FieldType::kMemo:
          v.kind = FieldValue::Kind::kText;
          v.text.clear();
          if (i % 10 == 0) v.text = "Note for record " + std::to_string(i);
          break;
        case engine::FieldType::kDouble:
          v.SetNumber(double((i * 7 + p) % 1000) / 4.0);
          break;
        default:
          v.SetNumber(double((i + p) % 100));
      }
      if (!db.FieldPut(int(p + 1), v)) Die("put failed in " + f.name);
    }
  }
  std::string message;
  if (!db.CommitChecked(message)) Die(message);
}

struct Split {
  double walk = 0, copy = 0, commit = 0;
};

// The rebuild's inner loop: walk the source, append to the target, copy every field.
Split EngineCopy(const std::string& from, const std::string& to,
                 const std::vector<engine::FieldDesc>& fields) {
  FileSystem& fs = *FileSystem::Default();
  Split s;
  {
    double t0 = Now();
    KW_DbServer src(from, false, fs);
    int n = src.FCount();
    std::vector<FieldValue> values(n + 1);
    for (src.GoTop(); !src.EoF(); src.Skip(1))
      for (int p = 1; p <= n; ++p) src.FieldGet(p, values[p]);
    s.walk = Now() - t0;
  }
  double t0 = Now();
  engine::Error e;
  if (!engine::Table::Create(fs, to, fields, e)) Die(e.text);
  KW_DbServer src(from, false, fs), dst(to, false, fs);
  if (!src.IsOpen() || !dst.IsOpen()) Die("cannot open the tables");
  // One value slot per field, reused record after record, as the conversion pass keeps them.
  int n = src.FCount();
  std::vector<FieldValue> values(n + 1);
  for (src.GoTop(); !src.EoF(); src.Skip(1)) {
    if (!dst.Append(false)) Die("append failed");
    for (int p = 1; p <= n; ++p) {
      src.FieldGet(p, values[p]);
      if (!dst.FieldPut(p, values[p])) Die("put failed");
    }
  }
  std::string message;
  double t1 = Now();
  if (!dst.CommitChecked(message)) Die(message);
  dst.Close();
  s.commit = Now() - t1;
  s.copy = Now() - t0;
  return s;
}

double PlainCopy(const std::string& from, const std::string& to) {
  FileSystem& fs = *FileSystem::Default();
  double t0 = Now();
  std::unique_ptr<File> in, out;
  std::string message;
  if (!fs.Open(from, OpenMode::kRead, Share::kAny, in, message) ||
      !fs.Open(to, OpenMode::kCreateTruncate, Share::kAny, out, message))
    Die(message);
  std::vector<char> buf(1 << 20);
  uint64_t at = 0;
  while (true) {
    size_t got = 0;
    if (!in->Read(at, buf.size(), buf.data(), got, message)) Die(message);
    if (got == 0) break;
    if (!out->Write(at, buf.data(), got, message)) Die(message);
    at += got;
  }
  if (!out->Close(message)) Die(message);
  return Now() - t0;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
    Die(std::string("sqlite: ") + (err ? err : "?"));
}

// The same rows in SQLite (built untimed), then the timed INSERT INTO ... SELECT.
double SqliteCopy(const std::string& path, const std::string& table_path,
                  const std::vector<engine::FieldDesc>& fields, double& fill_time) {
  unlink(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  std::string cols, marks;
  for (const auto& f : fields) {
    if (!cols.empty()) cols += ',', marks += ',';
    cols += "\"" + f.name + "\" " +
            (f.type == engine::FieldType::kCharacter || f.type == engine::FieldType::kMemo
                 ? "TEXT"
                 : f.type == engine::FieldType::kDouble ? "REAL" : "INTEGER");
    marks += '?';
  }
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE src(" + cols + ")");
  Exec(db, "CREATE TABLE dst(" + cols + ")");
  double t0 = Now();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, ("INSERT INTO src VALUES(" + marks + ")").c_str(), -1, &ins, nullptr);
  Exec(db, "BEGIN");
  KW_DbServer src(table_path, true, *FileSystem::Default());
  FieldValue v;
  for (src.GoTop(); !src.EoF(); src.Skip(1)) {
    for (int p = 1; p <= src.FCount(); ++p) {
      src.FieldGet(p, v);
      if (v.kind == FieldValue::Kind::kText)
        sqlite3_bind_text(ins, p, v.text.data(), int(v.text.size()), SQLITE_TRANSIENT);
      else
        sqlite3_bind_double(ins, p, v.number);
    }
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  fill_time = Now() - t0;
  t0 = Now();
  Exec(db, "INSERT INTO dst SELECT * FROM src");
  double copy = Now() - t0;
  sqlite3_close(db);
  return copy;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  uint32_t n = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 10)) : 1000000;
  std::string dir = argc > 2 ? argv[2] : "/tmp";
  dir += "/table_copy_bench." + std::to_string(getpid());
  std::string message;
  int err = 0;
  if (!FileSystem::Default()->MakeDir(dir, err, message)) Die(message);
  auto fields = Fields(ArrayStructureActualTs());
  uint32_t record_length = fields.back().offset + fields.back().width;
  std::string src = dir + "/ActualTs.adt", dst = dir + "/ZzTmpNew.adt";

  double t0 = Now();
  Fill(src, fields, n);
  double fill = Now() - t0;
  uint64_t bytes = 0;
  FileSystem::Default()->FileSize(src, bytes);
  double rss_after_fill = PeakMb();
  Split engine_copy = EngineCopy(src, dst, fields);
  double rss_after_copy = PeakMb();
  double plain = PlainCopy(src, dir + "/plain.copy");
  double sqlite_fill = 0;
  double sqlite = SqliteCopy(dir + "/bench.sqlite", src, fields, sqlite_fill);

  double mb = double(bytes) / (1 << 20);
  printf("table_copy_bench: %u records of %zu fields, %u bytes each, table file %.1f MB\n", n,
         fields.size(), record_length, mb);
  printf("  fill through the interface       %8.3f s\n", fill);
  printf("  walk only (GoTop/Skip/FieldGet)  %8.3f s  %7.1f MB/s\n", engine_copy.walk,
         mb / engine_copy.walk);
  printf("  engine copy, field by field      %8.3f s  %7.1f MB/s  (create + copy + commit)\n",
         engine_copy.copy, mb / engine_copy.copy);
  printf("    of which the final commit (sync) %6.3f s\n", engine_copy.commit);
  printf("  plain file copy (synced)         %8.3f s  %7.1f MB/s\n", plain, mb / plain);
  printf("  SQLite INSERT INTO ... SELECT    %8.3f s  (its own fill: %.3f s)\n", sqlite, sqlite_fill);
  printf("  engine copy / plain copy         %8.2f  (goal: at most 1.5)\n", engine_copy.copy / plain);
  printf("  engine copy / SQLite             %8.2f  (goal: below 1)\n", engine_copy.copy / sqlite);
  printf("  peak memory                      %8.1f MB after the engine copy (%.1f MB after the fill; goal: under 64)\n",
         rss_after_copy, rss_after_fill);
  printf("  peak memory with SQLite          %8.1f MB\n", PeakMb());
  system(("rm -rf " + dir).c_str());
  return 0;
}
