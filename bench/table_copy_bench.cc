// Copies a wide table (the actual timesheet shape, 133 fields) field by field through the
// table-access interface into a new table, as the rebuild does, and prints the figures
// next to two reference points: a plain copy of the file's bytes, and SQLite copying the
// same rows with INSERT INTO ... SELECT. The engine and plain copies run in interleaved
// rounds (TOVIN_BENCH_ROUNDS, default 5); medians and fastest rounds are compared.
// usage: table_copy_bench [records (default 1000000)] [folder (default $TMPDIR, else /tmp)]
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "engine/table.h"
#include "platform/fs.h"
#include "update/schema/structures.h"
#include "update/tables/dbserver.h"

namespace tovin {
namespace {

using bench::Now;

// Processor time of this process so far, threads included: user and kernel seconds.
void CpuSeconds(double& user, double& kernel) {
  // Reads rusage directly, so this version builds only where getrusage exists; RUSAGE_SELF counts
  // the time of every thread of the process.
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  user = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6;
  kernel = u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

void Die(const std::string& what) { bench::Die("table_copy_bench", what); }

// Joins the rows as "name,type,length,decimals" separated by ';' and parses them the same way the
// engine does; a parse error ends the program with its message.
std::vector<engine::FieldDesc> Fields(const StructureArray& s) {
  std::string defs;
  for (const FieldRow& r : s) {
    if (!defs.empty()) defs += ';';
    defs +=
        r.name + "," + r.type + "," + std::to_string(r.length) + "," + std::to_string(r.decimals);
  }
  std::vector<engine::FieldDesc> fields;
  std::string message;
  if (!engine::ParseFieldDefinitions(defs, fields, message)) Die(message);
  return fields;
}

// Deterministic, varied content: texts of part of their width, hours with cents, a note
// in every tenth record.
void Fill(const std::string& path, const std::vector<engine::FieldDesc>& fields, uint32_t n) {
  // Creates the file and then fills it through the server interface, whose field positions are
  // 1-based, hence p+1 below.
  FileSystem& fs = *FileSystem::Default();
  if (Status e = engine::Table::Create(fs, path, fields); !e.ok()) Die(e.text());
  KW_DbServer db(path, false, fs);
  if (!db.IsOpen()) Die(db.OpenFailure().text());
  FieldValue v;
  for (uint32_t i = 1; i <= n; ++i) {
    if (!db.Append()) Die("append failed");
    for (size_t p = 0; p < fields.size(); ++p) {
      const engine::FieldDesc& f = fields[p];
      switch (f.type) {
        case engine::FieldType::kCharacter:
          v.kind = FieldValue::Kind::kText;
          // The text is 1 to 8 repeats of one letter, cut to the field's width: i=1, p=0 gives
          // "BB".
          v.text.assign(std::min<size_t>(f.width, 1 + (i + p) % 8), char('A' + (i + p) % 26));
          break;
        case engine::FieldType::kMemo:
          v.kind = FieldValue::Kind::kText;
          // v is reused for every field, so the text is cleared or records without a note would
          // repeat the previous text.
          v.text.clear();
          if (i % 10 == 0) v.text = "Note for record " + std::to_string(i);
          break;
        case engine::FieldType::kDouble:
          // Quarters from 0 to 249.75: i=1, p=3 gives 10/4 = 2.5.
          v.SetNumber(double((i * 7 + p) % 1000) / 4.0);
          break;
        default:
          // Every other type gets whole numbers from 0 to 99.
          v.SetNumber(double((i + p) % 100));
      }
      if (!db.FieldPut(int(p + 1), v)) Die("put failed in " + f.name);
    }
  }
  std::string message;
  // Nothing is written durably until this single commit at the end; a failure ends the program.
  if (!db.Commit(message)) Die(message);
}

// GoTop/Skip/FieldGet over every field, one value kept per field as a copy keeps them.
double Walk(const std::string& from) {
  // The timing includes opening the source.
  double t0 = Now();
  KW_DbServer src(from, true, *FileSystem::Default());
  if (!src.IsOpen()) Die(src.OpenFailure().text());
  const int n = src.FCount();
  // One slot more than the field count so that positions 1..n index it directly; slot 0 stays
  // unused.
  std::vector<FieldValue> values(n + 1);
  for (src.GoTop(); !src.EoF(); src.Skip(1))
    for (int p = 1; p <= n; ++p) src.FieldGet(p, values[p]);
  return Now() - t0;
}

// The rebuild's inner loop: create the target, walk the source, append to the target,
// copy every field, commit. commit gets the time of the final commit alone.
double EngineCopy(const std::string& from, const std::string& to,
                  const std::vector<engine::FieldDesc>& fields, double& commit) {
  FileSystem& fs = *FileSystem::Default();
  // The total covers creating the target, both opens, the copy, the commit and the close.
  double t0 = Now();
  if (Status e = engine::Table::Create(fs, to, fields); !e.ok()) Die(e.text());
  KW_DbServer src(from, false, fs), dst(to, false, fs);
  if (!src.IsOpen() || !dst.IsOpen()) Die("cannot open the tables");
  const int n = src.FCount();
  std::vector<FieldValue> values(n + 1);
  for (src.GoTop(); !src.EoF(); src.Skip(1)) {
    if (!dst.Append(false)) Die("append failed");
    for (int p = 1; p <= n; ++p) {
      src.FieldGet(p, values[p]);
      if (!dst.FieldPut(p, values[p])) Die("put failed");
    }
  }
  std::string message;
  // commit is measured across both Commit and Close, so it includes whatever the close flushes.
  double t1 = Now();
  if (!dst.Commit(message)) Die(message);
  dst.Close();
  commit = Now() - t1;
  return Now() - t0;
}

void Exec(sqlite3* db, const std::string& sql) {
  // Any failure ends the program with SQLite's error text, or "?" when none is given.
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
    Die(std::string("sqlite: ") + (err ? err : "?"));
}

// The same rows in SQLite (built untimed), then the timed INSERT INTO ... SELECT.
double SqliteCopy(const std::string& path, const std::string& table_path,
                  const std::vector<engine::FieldDesc>& fields, double& fill_time) {
  // Drops any earlier database so that CREATE TABLE meets no existing tables; a missing file is
  // not an error here.
  unlink(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) Die("sqlite open");
  std::string cols, marks;
  for (const auto& f : fields) {
    if (!cols.empty()) cols += ',', marks += ',';
    // Character and memo columns map to TEXT, double to REAL, and every other type to INTEGER; the
    // names are quoted as identifiers.
    cols += "\"" + f.name + "\" " +
            (f.type == engine::FieldType::kCharacter || f.type == engine::FieldType::kMemo ? "TEXT"
             : f.type == engine::FieldType::kDouble                                        ? "REAL"
                                                    : "INTEGER");
    marks += '?';
  }
  // FULL makes SQLite sync at each commit, as the engine's commit does, so the two are compared on
  // the same durability.
  Exec(db, "PRAGMA synchronous=FULL");
  Exec(db, "CREATE TABLE src(" + cols + ")");
  Exec(db, "CREATE TABLE dst(" + cols + ")");
  // fill_time covers reading the source through the interface and loading every row inside one
  // transaction.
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
      else sqlite3_bind_double(ins, p, v.number);
    }
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  fill_time = Now() - t0;
  // At 1,000,000 records of 133 fields this is 2 × 1e6 × 133 × 8 ≈ 2.1 GB, and Settle touches a
  // quarter more.
  bench::Settle(2 * uint64_t(src.LastRec()) * fields.size() * 8);  // rows and journal, roughly
  t0 = Now();
  // Only this one statement is timed; outside BEGIN it runs as a single transaction of its own.
  Exec(db, "INSERT INTO dst SELECT * FROM src");
  double copy = Now() - t0;
  sqlite3_close(db);
  return copy;
}

void Erase(const std::string& path) {
  // A file that is already absent is fine, but a failed erase ends the program.
  FileSystem& fs = *FileSystem::Default();
  if (!fs.FileExists(path)) return;
  Status s = fs.Erase(path);
  if (!s.ok()) Die(s.text());
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  // A non-numeric argument gives strtoul's 0, meaning an empty table.
  uint32_t n = argc > 1 ? uint32_t(strtoul(argv[1], nullptr, 10)) : 1000000;
  const char* tmp = getenv("TMPDIR");
  // The folder argument takes precedence over TMPDIR, and an empty TMPDIR falls back to /tmp; the
  // process id keeps concurrent runs apart.
  std::string dir = argc > 2 ? argv[2] : tmp && *tmp ? tmp : "/tmp";
  dir += "/table_copy_bench." + std::to_string(getpid());
  std::string message;
  if (Status s = FileSystem::Default()->MakeDir(dir); !s.ok()) Die(s.text());
  auto fields = Fields(ArrayStructureActualTs());
  // The record length is taken as the point where the last field ends.
  uint32_t record_length = fields.back().offset + fields.back().width;
  const std::string src = dir + "/ActualTs.adt", dst = dir + "/ZzTmpNew.adt",
                    dst_memo = dir + "/ZzTmpNew.adm", plain_to = dir + "/plain.copy";

  double t0 = Now();
  Fill(src, fields, n);
  double fill = Now() - t0;
  uint64_t bytes = 0, memo_bytes = 0;
  FileSystem::Default()->FileSize(src, bytes);
  FileSystem::Default()->FileSize(dir + "/ActualTs.adm", memo_bytes);
  // Read before the rounds, so the later figure can be told apart from what the fill alone needed.
  double rss_after_fill = bench::PeakMb();

  std::vector<double> plain, copy, commit, walk;
  // Processor time of each piece, user and kernel: where the time goes besides the disk.
  std::vector<double> plain_user, plain_kernel, copy_user, copy_kernel;
  double u0, k0, u1, k1;
  // Plain copy, engine copy and walk alternate within each round, so a slow stretch of the disk or
  // host hits all three rather than one.
  for (int round = 0; round < bench::Rounds(); ++round) {
    // Sized by both files, although the plain copy below moves only the table file and not its
    // memo.
    bench::Settle(bytes + memo_bytes);
    CpuSeconds(u0, k0);
    t0 = Now();
    if (Status s = bench::PlainCopy(src, plain_to); !s.ok()) Die(s.text());
    plain.push_back(Now() - t0);
    CpuSeconds(u1, k1);
    plain_user.push_back(u1 - u0), plain_kernel.push_back(k1 - k0);
    Erase(plain_to);
    bench::Settle(bytes + memo_bytes);
    double c = 0;
    CpuSeconds(u0, k0);
    copy.push_back(EngineCopy(src, dst, fields, c));
    CpuSeconds(u1, k1);
    copy_user.push_back(u1 - u0), copy_kernel.push_back(k1 - k0);
    commit.push_back(c);
    // The target and its memo file are both removed so that the next round's Create starts from
    // nothing.
    Erase(dst);
    Erase(dst_memo);
    // The walk writes nothing, so this only syncs the disk before it.
    bench::Settle(0);
    walk.push_back(Walk(src));
  }
  // Read before SQLite runs, so this figure is the engine's; the final line adds SQLite's share.
  double rss_after_copy = bench::PeakMb();
  double sqlite_fill = 0;
  double sqlite = SqliteCopy(dir + "/bench.sqlite", src, fields, sqlite_fill);

  // mb counts only the table file, so every MB/s figure leaves out the memo.
  const double mb = double(bytes) / (1 << 20), p = bench::Median(plain), e = bench::Median(copy);
  printf(
      "table_copy_bench: %u records of %zu fields, %u bytes each, table file %.1f MB (memo %.1f "
      "MB)\n",
      n, fields.size(), record_length, mb, double(memo_bytes) / (1 << 20));
  printf("  medians of %d rounds, (fastest .. slowest)\n", bench::Rounds());
  printf("  fill through the interface       %8.3f s\n", fill);
  printf("  walk only (GoTop/Skip/FieldGet)  %8.3f s  %7.1f MB/s  %s\n", bench::Median(walk),
         mb / bench::Median(walk), bench::Spread(walk).c_str());
  printf("  engine copy, field by field      %8.3f s  %7.1f MB/s  %s  (create + copy + commit)\n",
         e, mb / e, bench::Spread(copy).c_str());
  printf("    of which the final commit (sync) %6.3f s\n", bench::Median(commit));
  printf("    processor time: user %.3f s, kernel %.3f s\n", bench::Median(copy_user),
         bench::Median(copy_kernel));
  printf("  plain file copy (synced)         %8.3f s  %7.1f MB/s  %s\n", p, mb / p,
         bench::Spread(plain).c_str());
  printf("    processor time: user %.3f s, kernel %.3f s\n", bench::Median(plain_user),
         bench::Median(plain_kernel));
  printf("  SQLite INSERT INTO ... SELECT    %8.3f s  (its own fill: %.3f s)\n", sqlite,
         sqlite_fill);
  printf("  engine copy / plain copy       %s  (goal: at most 1.5)\n",
         bench::Ratio(copy, plain).c_str());
  // Compares the engine median against SQLite's single run.
  printf("  engine copy / SQLite             %8.2f  (goal: below 1)\n", e / sqlite);
  printf(
      "  peak memory                      %8.1f MB after the engine copies (%.1f MB after the "
      "fill; goal: under 64)\n",
      rss_after_copy, rss_after_fill);
  printf("  peak memory with SQLite          %8.1f MB\n", bench::PeakMb());
  system(("rm -rf " + dir).c_str());
  return 0;
}
