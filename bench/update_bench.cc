// The actual timesheet step over a large table in the previous layout, against a plain copy
// of the same table files and SQLite's INSERT INTO ... SELECT of the same rows, in one run.
//   update_bench [--records N] [--dir D] [--no-sqlite]  (default 1,000,000 records in $TMPDIR)
// Each round copies the table plainly into a work folder (the reference figure) and runs
// the step over that copy; rounds are interleaved (TOVIN_BENCH_ROUNDS, default 5) and the
// medians and fastest rounds compared. Prints the seconds and processor time of each, the
// ratios to the plain copy and to SQLite, and the peak memory.
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/old_timesheets.h"
#include "engine/table.h"
#include "platform/fs.h"
#include "shared/paths.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"
#include "update/tables/dbserver.h"
#include "update/tables/rebuild.h"
#include "update/tables/recovery.h"
#include "update/ui/console_view.h"
#include "update/window/app.h"
#include "update/window/update_dialog.h"
#include "update/window/update_steps.h"

namespace tovin {
namespace {

using bench::Now;

void Die(const std::string& what) { bench::Die("update_bench", what); }

// Processor seconds of this process so far: user and system.
void CpuSeconds(double& user, double& system) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  user = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6;
  system = u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

std::string SqlType(const FieldRow& r) {
  return r.type == "DOUBLE"                            ? "REAL"
         : r.type == "INTEGER" || r.type == "SHORTINT" ? "INTEGER"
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
  if (!engine::Table::Open(*FileSystem::Default(), old_table, false, t).ok()) return 0;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    for (uint32_t i = 1; i <= t->FCount(); ++i) {
      t->FieldGet(static_cast<int>(i), v);
      if (v.kind == FieldValue::Kind::kText)
        sqlite3_bind_text(st, static_cast<int>(i), v.text.data(), static_cast<int>(v.text.size()),
                          SQLITE_TRANSIENT);
      else sqlite3_bind_double(st, static_cast<int>(i), v.number);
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
  bench::Settle(2 * uint64_t(t->LastRec()) * t->FCount() * 8);  // rows and log, roughly
  const double start = Now();
  sql = "BEGIN; INSERT INTO new(" + shared + ") SELECT " + shared + " FROM old; COMMIT;";
  ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_exec(db, "PRAGMA wal_checkpoint(FULL)", nullptr, nullptr, nullptr);
  const double s = Now() - start;
  sqlite3_close(db);
  return s;
}

// One round: the plain copy of the table files into work (timed: the reference), then the
// step over that copy (timed, with its processor time). The work folder is emptied after.
struct Round {
  double copy = 0, step = 0, user = 0, system = 0;
  double copy_user = 0, copy_system = 0;
  uint64_t converted = 0;  // bytes of the converted table file
};

Round RunRound(FileSystem& fs, const std::string& dir, const std::string& work,
               uint64_t table_bytes) {
  Round r;
  std::string msg;
  bench::Settle(table_bytes);
  double u0, s0, u1, s1;
  CpuSeconds(u0, s0);
  double t0 = Now();
  for (const char* name : {"ActualTs.adt", "ActualTs.adm"})
    if (Status s = bench::PlainCopy(KW_FullPath(dir, name), KW_FullPath(work, name)); !s.ok())
      Die(s.text());
  r.copy = Now() - t0;
  CpuSeconds(u1, s1);
  r.copy_user = u1 - u0;
  r.copy_system = s1 - s0;

  // The step as the update window runs it, its progress drawn by the console face into a
  // file (plain lines, as when the program's output is redirected).
  std::unique_ptr<FILE, int (*)(FILE*)> log(
      std::fopen(KW_FullPath(dir, "console.txt").c_str(), "w"), &std::fclose);
  if (!log) Die("cannot write the console log");
  ConsoleView view(stdin, log.get(), 0);
  UpdateEnv env;
  env.fs = &fs;
  env.steps = ReleaseUpdateSteps();
  CM_App app(view, env);
  UpdateDialog dialog(app, view, env);
  TableEngine* engine = dialog.Tables().Engine();
  if (!engine || !engine->AdsConnectToServer(work, "L", 0, msg)) Die("cannot connect: " + msg);
  FolderStep step;
  for (const NamedFolderStep& s : env.steps.folder_steps)
    if (s.name == "UpdateActualTimesheetFile") step = s.run;
  if (!step) Die("the release has no actual timesheet step");
  dialog.ShowFileStatusControls(true);
  bench::Settle(table_bytes + table_bytes / 3);  // the new layout is wider
  CpuSeconds(u0, s0);
  t0 = Now();
  const bool ok = step(dialog, work, msg);
  r.step = Now() - t0;
  CpuSeconds(u1, s1);
  engine->AdsDisconnectConnection();
  if (!ok) Die(msg);
  r.user = u1 - u0;
  r.system = s1 - s0;
  fs.FileSize(KW_FullPath(work, "ActualTs.adt"), r.converted);
  for (const char* name : {"ActualTs.adt", "ActualTs.adm"})
    if (fs.FileExists(KW_FullPath(work, name)))
      if (Status s = fs.Erase(KW_FullPath(work, name)); !s.ok()) Die(s.text());
  return r;
}

// What the pass's recovery protocol adds to a table step, measured on its own: the two
// durable writes of the intent record ("copy", "swap"), its removal (not synced, as the
// pass does it), and the opening of the table under its own name before it is moved.
// Seconds per pass.
double IntentCost(FileSystem& fs, const std::string& dir) {
  std::string msg;
  PassIntent in;
  in.table_file = "ActualTs.adt";
  bench::Settle(0);
  const double t0 = Now();
  {
    KW_DbServer probe(KW_FullPath(dir, "ActualTs.adt"), false, fs);
    if (!probe.IsOpen()) Die("cannot open the table");
  }
  for (PassPhase phase : {PassPhase::kCopy, PassPhase::kSwap}) {
    in.phase = phase;
    if (!WriteIntentRecord(fs, dir, in, msg)) Die(msg);
  }
  if (!RemoveIntentRecord(fs, dir, msg, false)) Die(msg);
  return Now() - t0;
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  uint32_t records = 1000000;
  bool sqlite = true;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-sqlite") sqlite = false;
    else if (arg == "--records" && i + 1 < argc) records = uint32_t(std::atol(argv[++i]));
    else if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
    else Die("usage: update_bench [--records N] [--dir D] [--no-sqlite]");
  }
  dir = KW_FullPath(dir, "tovin_update_bench_" + std::to_string(getpid()));
  const std::string work = KW_FullPath(dir, "work");
  FileSystem& fs = *FileSystem::Default();
  std::string msg;
  for (const std::string& folder : {dir, work})
    if (Status s = fs.MakeDir(folder); !s.ok()) Die(s.text());
  const std::string table = KW_FullPath(dir, "ActualTs.adt");
  std::printf("update_bench: %u actual timesheets in the previous layout, in %s\n", records,
              dir.c_str());
  if (!bench::MakeOldActualTimesheets(fs, table, records)) Die("cannot make the table");
  uint64_t size = 0, memo = 0;
  fs.FileSize(table, size);
  fs.FileSize(KW_FullPath(dir, "ActualTs.adm"), memo);
  const double mb_before = bench::PeakMb();

  std::vector<double> copy, step, user, system, copy_user, copy_system;
  uint64_t converted = 0;
  for (int round = 0; round < bench::Rounds(); ++round) {
    const Round r = RunRound(fs, dir, work, size + memo);
    copy.push_back(r.copy);
    step.push_back(r.step);
    user.push_back(r.user);
    system.push_back(r.system);
    copy_user.push_back(r.copy_user);
    copy_system.push_back(r.copy_system);
    converted = r.converted;
  }
  const double mb_after = bench::PeakMb();
  std::vector<double> intent;
  for (int round = 0; round < bench::Rounds(); ++round) intent.push_back(IntentCost(fs, dir));

  bool sql_ok = false;
  const double sql_s = sqlite ? SqliteCopy(KW_FullPath(dir, "bench.sqlite"), table, sql_ok) : 0;

  const double c = bench::Median(copy), st = bench::Median(step);
  std::printf("table file %.1f MB (+ memo %.1f MB), converted %.1f MB\n", size / 1e6, memo / 1e6,
              converted / 1e6);
  std::printf("  medians of %d rounds, (fastest .. slowest)\n", bench::Rounds());
  std::printf("  plain copy of the table files       %8.2f s  %s\n", c,
              bench::Spread(copy).c_str());
  std::printf("    processor time of the copy        %6.2f s user, %.2f s system\n",
              bench::Median(copy_user), bench::Median(copy_system));
  std::printf("  UpdateActualTimesheetFile           %8.2f s  %s\n", st,
              bench::Spread(step).c_str());
  std::printf("    processor time of the step        %6.2f s user, %.2f s system\n",
              bench::Median(user), bench::Median(system));
  std::printf(
      "    of which the intent record and the    %6.1f ms  (%.2f%% of the step; goal: at most "
      "1%%)\n"
      "    opening of the table by its name\n",
      bench::Median(intent) * 1e3, 100 * bench::Median(intent) / st);
  if (sqlite)
    std::printf("  SQLite INSERT INTO ... SELECT       %8.2f s%s\n", sql_s,
                sql_ok ? "" : "  (failed)");
  std::printf("  step / plain copy                 %s  (goal: at most 1.5)\n",
              bench::Ratio(step, copy).c_str());
  if (sqlite && sql_ok)
    std::printf("  step / SQLite                       %8.2f  (goal: below 1)\n", st / sql_s);
  std::printf(
      "  peak memory                         %8.1f MB before the steps, %.1f MB after them\n",
      mb_before, mb_after);
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
