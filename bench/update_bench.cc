// The actual timesheet step over a large table in the previous layout, against a plain copy
// of the same table file and SQLite's INSERT INTO ... SELECT of the same rows, in one run.
//   update_bench [--records N] [--dir D]     (default 1,000,000 records in $TMPDIR)
// Prints the seconds of each, the ratio to the plain copy and the peak memory.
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
#include "shared/paths.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"
#include "update/tables/rebuild.h"

namespace tovin {
namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The progress as the console face draws it when it writes to a file: one line per redraw.
class FileLinesProgress : public FileProgress {
 public:
  explicit FileLinesProgress(FILE* out) : out_(out) {}
  void SetFileStartTime(const std::string& label) override {
    std::fprintf(out_, "File: %s\n", label.c_str());
  }
  void SetFileRange(uint32_t maximum) override { max_ = maximum; }
  uint32_t FileRangeMax() override { return max_; }
  void IncrementFileTask(const std::string& label, uint32_t& counter) override {
    if (counter < max_) ++counter;
    std::fprintf(out_, "%s  (Processing: %u  of  %u)\n", label.c_str(), counter, max_);
  }
  void SetFileRemainingTime(int now, uint32_t record, uint32_t last) override {
    std::fprintf(out_, "Remaining at %d: %u of %u\n", now, record, last);
  }
  int SecondsOfDay() override {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count() %
                            86400);
  }
  void Pump() override {}

 private:
  FILE* out_;
  uint32_t max_ = 0;
};

bool MakeOldTable(FileSystem& fs, const std::string& path, uint32_t records) {
  std::vector<engine::FieldDesc> fields;
  std::string msg;
  engine::Error e;
  if (!engine::ParseFieldDefinitions(FieldDefinitionText(PreviousStructureActualTs()), fields,
                                     msg))
    return false;
  std::unique_ptr<engine::Table> t;
  if (!engine::Table::Create(fs, path, fields, e) || !engine::Table::Open(fs, path, true, t, e))
    return false;
  const int std_mon = t->FieldPos("Ts_StdHrsMon"), week = t->FieldPos("Ts_WeekEnd"),
            fa = t->FieldPos("Ts_FaCode"), ccb = t->FieldPos("Ts_CcbStdAmt"),
            est = t->FieldPos("Ts_TotEstSubAmt"), act = t->FieldPos("Ts_TotActSubAmt"),
            conf = t->FieldPos("Ts_SubsidyConfirmed"), jfa = t->FieldPos("Ts_JfaMaxHrs"),
            note = t->FieldPos("Ts_Note");
  FieldValue v;
  char buf[16];
  for (uint32_t i = 0; i < records; ++i) {
    t->Append();
    for (int d = 0; d < 5; ++d) {
      v.SetNumber((i + d) % 3 ? 8.0 + (i % 5) * 0.25 : 0);
      t->FieldPut(std_mon + d, v);
    }
    std::snprintf(buf, sizeof buf, "2014%02u%02u", 1 + i % 12, 1 + i % 28);
    v.SetText(buf);
    t->FieldPut(week, v);
    std::snprintf(buf, sizeof buf, "%05u", i % 99999);
    v.SetText(buf);
    t->FieldPut(fa, v);
    v.SetNumber(31.2 + i % 7);
    t->FieldPut(ccb, v);
    t->FieldPut(est, v);
    t->FieldPut(act, v);
    v.SetText(i % 3 ? "Y" : "N");
    t->FieldPut(conf, v);
    v.SetNumber(i % 5 ? 0 : 30);
    t->FieldPut(jfa, v);
    if (i % 50 == 0) {
      v.SetText("Collect from school at 3:15.");
      t->FieldPut(note, v);
    }
  }
  return t->Close(e);
}

bool PlainCopy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!in || !out) return false;
  std::vector<char> buf(1 << 20);
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0) std::fwrite(buf.data(), 1, n, out);
  std::fclose(in);
  std::fflush(out);
  fsync(fileno(out));
  std::fclose(out);
  return true;
}

std::string SqlType(const FieldRow& r) {
  return r.type == "DOUBLE" ? "REAL" : r.type == "INTEGER" || r.type == "SHORTINT" ? "INTEGER"
                                                                                     : "TEXT";
}

std::string Columns(const StructureArray& s, bool with_types) {
  std::string out;
  for (const FieldRow& r : s) {
    if (!out.empty()) out += ",";
    out += r.name + (with_types ? " " + SqlType(r) : "");
  }
  return out;
}

// Loads the same rows into SQLite (not timed), then times the copy into the new structure.
double SqliteCopy(const std::string& db_path, const std::string& old_table, bool& ok) {
  ok = false;
  sqlite3* db = nullptr;
  if (sqlite3_open(db_path.c_str(), &db) != SQLITE_OK) return 0;
  const StructureArray old_s = PreviousStructureActualTs(), new_s = ArrayStructureActualTs();
  std::string sql = "PRAGMA journal_mode=WAL; CREATE TABLE old(" + Columns(old_s, true) +
                    "); CREATE TABLE new(" + Columns(new_s, true) + ");";
  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  std::string insert = "INSERT INTO old VALUES(";
  for (size_t i = 0; i < old_s.size(); ++i) insert += i ? ",?" : "?";
  insert += ")";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr);
  std::unique_ptr<engine::Table> t;
  engine::Error e;
  if (!engine::Table::Open(*FileSystem::Default(), old_table, false, t, e)) return 0;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    for (uint32_t i = 1; i <= t->FCount(); ++i) {
      t->FieldGet(static_cast<int>(i), v);
      if (v.kind == FieldValue::Kind::kText)
        sqlite3_bind_text(st, static_cast<int>(i), v.text.data(), static_cast<int>(v.text.size()),
                          SQLITE_TRANSIENT);
      else
        sqlite3_bind_double(st, static_cast<int>(i), v.number);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_finalize(st);
  // The columns both structures share, matched by name as the conversion matches them.
  std::string shared;
  for (const FieldRow& r : new_s)
    for (const FieldRow& o : old_s)
      if (o.name == r.name) shared += (shared.empty() ? "" : ",") + r.name;
  const auto start = std::chrono::steady_clock::now();
  sql = "BEGIN; INSERT INTO new(" + shared + ") SELECT " + shared + " FROM old; COMMIT;";
  ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_exec(db, "PRAGMA wal_checkpoint(FULL)", nullptr, nullptr, nullptr);
  const double s = Seconds(start);
  sqlite3_close(db);
  return s;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  uint32_t records = 1000000;
  bool sqlite = true;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--no-sqlite") sqlite = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--records") records = static_cast<uint32_t>(std::atol(argv[i + 1]));
    if (std::string(argv[i]) == "--dir") dir = argv[i + 1];
  }
  dir = KW_FullPath(dir, "tovin_update_bench_" + std::to_string(getpid()));
  FileSystem& fs = *FileSystem::Default();
  std::string msg;
  int err = 0;
  fs.MakeDir(dir, err, msg);
  const std::string table = KW_FullPath(dir, "ActualTs.adt");
  std::printf("update_bench: %u actual timesheets in the previous layout, in %s\n", records,
              dir.c_str());
  if (!MakeOldTable(fs, table, records)) {
    std::fprintf(stderr, "update_bench: cannot make the table\n");
    return 1;
  }
  uint64_t size = 0, memo = 0;
  fs.FileSize(table, size);
  fs.FileSize(KW_FullPath(dir, "ActualTs.adm"), memo);
  const long kb_before = PeakKb();

  auto start = std::chrono::steady_clock::now();
  PlainCopy(table, KW_FullPath(dir, "copy.adt"));
  PlainCopy(KW_FullPath(dir, "ActualTs.adm"), KW_FullPath(dir, "copy.adm"));
  const double copy_s = Seconds(start);
  fs.Erase(KW_FullPath(dir, "copy.adt"), msg);
  fs.Erase(KW_FullPath(dir, "copy.adm"), msg);

  FILE* log = std::fopen(KW_FullPath(dir, "console.txt").c_str(), "w");
  TableEngine engine(fs);
  if (!engine.AdsConnectToServer(dir, "L", 0, msg)) {
    std::fprintf(stderr, "update_bench: %s\n", msg.c_str());
    return 1;
  }
  EngineStore store(engine);
  FileLinesProgress progress(log);
  ConvertContext ctx{store, progress};
  start = std::chrono::steady_clock::now();
  const bool ok = UpdateActualTimesheetFile(ctx, dir, msg);
  const double step_s = Seconds(start);
  std::fclose(log);
  const long kb_after = PeakKb();
  if (!ok) {
    std::fprintf(stderr, "update_bench: %s\n", msg.c_str());
    return 1;
  }
  uint64_t new_size = 0;
  fs.FileSize(table, new_size);

  bool sql_ok = false;
  const double sql_s = sqlite ? SqliteCopy(KW_FullPath(dir, "bench.sqlite"), table, sql_ok) : 0;

  std::printf("table file %.1f MB (+ memo %.1f MB), converted %.1f MB\n", size / 1e6, memo / 1e6,
              new_size / 1e6);
  std::printf("plain copy of the table files       %8.2f s\n", copy_s);
  std::printf("UpdateActualTimesheetFile           %8.2f s  (%.2f x the plain copy)\n", step_s,
              step_s / copy_s);
  if (sqlite)
    std::printf("SQLite INSERT INTO ... SELECT       %8.2f s%s\n", sql_s,
                sql_ok ? "" : "  (failed)");
  std::printf("peak memory: %ld KB before the step, %ld KB after it\n", kb_before, kb_after);
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
