// The actual timesheet step over a large table in the previous layout, against a plain copy
// of the same table files and SQLite's INSERT INTO ... SELECT of the same rows, in one run.
//   update_bench [--records N] [--dir D] [--no-sqlite] [--table T] [--each]
//                [--windows BUILD]
// (default 1,000,000 records in $TMPDIR). Each round copies the table plainly into a work
// folder (the reference figure) and runs the step over that copy; rounds are interleaved
// (TOVIN_BENCH_ROUNDS, default 5) and the medians and fastest rounds compared. Prints the
// seconds and processor time of each, the ratios to the plain copy and to SQLite, and the
// peak memory.
//   --table T    the table (and its memo file beside it) instead of a new one; kept.
//   --each       one line a round ("round <copy> <step> <user> <system>", seconds) and
//                nothing else: for a driver that interleaves this program with another.
//   --windows B  (Linux) each round also runs the Windows build's update_bench.exe of the
//                cross build B under Wine over the same table, and compares the two.
//   --hold       does nothing until its standard input ends: under Wine it keeps Wine's
//                server and desktop up for another benchmark's rounds.
// SQLite takes part where the build has it (not in the Windows build).
#ifdef TOVIN_BENCH_SQLITE
#include <sqlite3.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/old_timesheets.h"
#include "engine/table.h"
#include "platform/fs.h"
#include "platform/late_close.h"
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

using bench::CpuSeconds;

#ifdef TOVIN_BENCH_SQLITE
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
#endif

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
// The same round of the Windows build's benchmark, under Wine over the same table (Linux,
// --windows): its figures from the line it prints. False when it could not run.
#ifndef _WIN32
std::string WinePath(const std::string& linux_path) {
  std::string p = "Z:" + linux_path;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

bool WineRound(const std::string& build, const std::string& table, const std::string& dir,
               Round& r) {
  const std::string command = "TOVIN_BENCH_ROUNDS=1 '" TOVIN_SOURCE_DIR "/scripts/wine-run.sh' '" +
                              build + "/bin/update_bench.exe' --each --table '" + WinePath(table) +
                              "' --dir '" + WinePath(dir) + "' 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool got = false;
  while (fgets(line, sizeof line, p)) {
    got = got ||
          std::sscanf(line, "round %lf %lf %lf %lf", &r.copy, &r.step, &r.user, &r.system) == 4;
    if (!got) std::fputs(line, stderr);  // whatever it says when it fails
  }
  return pclose(p) == 0 && got;
}
#else
bool WineRound(const std::string&, const std::string&, const std::string&, Round&) { return false; }
#endif

}  // namespace tovin

int main(int argc, char** argv) {
  using namespace tovin;
  uint32_t records = 1000000;
  bool sqlite = true, each = false;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp", given_table, windows;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hold") {
      while (std::fgetc(stdin) != EOF) {
      }
      return 0;
    }
    if (arg == "--no-sqlite") sqlite = false;
    else if (arg == "--each") each = true;
    else if (arg == "--records" && i + 1 < argc) records = uint32_t(std::atol(argv[++i]));
    else if (arg == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (arg == "--table" && i + 1 < argc) given_table = argv[++i];
    else if (arg == "--windows" && i + 1 < argc) windows = argv[++i];
    else
      Die("usage: update_bench [--records N] [--dir D] [--no-sqlite] [--table T] [--each]"
          " [--windows BUILD]");
  }
#ifndef TOVIN_BENCH_SQLITE
  sqlite = false;
#endif
#ifdef _WIN32
  if (!windows.empty()) Die("--windows runs from the Linux build");
#endif
  if (each || !windows.empty()) sqlite = false;
  dir = KW_FullPath(dir, "tovin_update_bench_" + std::to_string(bench::ProcessId()));
  const std::string work = KW_FullPath(dir, "work"), wine_work = KW_FullPath(dir, "wine");
  FileSystem& fs = *FileSystem::Default();
  std::string msg;
  for (const std::string& folder : {dir, work, wine_work})
    if (Status s = fs.MakeDir(folder); !s.ok()) Die(s.text());
  const std::string table = given_table.empty() ? KW_FullPath(dir, "ActualTs.adt") : given_table;
  // The work folder's copy is named as the table: the step finds it by its own name.
  const size_t cut = table.find_last_of("/\\");
  const std::string table_dir = cut == std::string::npos ? "." : table.substr(0, cut);
  if (table.substr(cut + 1) != "ActualTs.adt") Die("the table must be named ActualTs.adt");
  if (given_table.empty()) {
    std::printf("update_bench: %u actual timesheets in the previous layout, in %s\n", records,
                dir.c_str());
    std::fflush(stdout);
    if (!bench::MakeOldActualTimesheets(fs, table, records)) Die("cannot make the table");
  } else if (!each) {
    std::printf("update_bench: the actual timesheets of %s, in %s\n", table.c_str(), dir.c_str());
  }
  uint64_t size = 0, memo = 0;
  fs.FileSize(table, size);
  fs.FileSize(MemoFileName(table), memo);
  const double mb_before = bench::PeakMb();
  const std::string load_before = bench::LoadAverages();

  std::vector<double> copy, step, user, system, copy_user, copy_system;
  std::vector<double> wcopy, wstep, wuser, wsystem;
  uint64_t converted = 0;
  for (int round = 0; round < bench::Rounds(); ++round) {
    Round r, w;
    // With the Windows build, which of the two goes first alternates: the first meets a
    // colder disk and memory.
    const bool wine_first = !windows.empty() && round % 2 == 1;
    if (wine_first && !WineRound(windows, table, wine_work, w)) Die("the Windows build failed");
    r = RunRound(fs, table_dir, work, size + memo);
    if (!windows.empty() && !wine_first && !WineRound(windows, table, wine_work, w))
      Die("the Windows build failed");
    if (each) std::printf("round %.4f %.4f %.4f %.4f\n", r.copy, r.step, r.user, r.system);
    copy.push_back(r.copy);
    step.push_back(r.step);
    user.push_back(r.user);
    system.push_back(r.system);
    copy_user.push_back(r.copy_user);
    copy_system.push_back(r.copy_system);
    converted = r.converted;
    if (!windows.empty()) {
      wcopy.push_back(w.copy);
      wstep.push_back(w.step);
      wuser.push_back(w.user);
      wsystem.push_back(w.system);
    }
  }
  std::error_code gone;
  if (each) {
    // Removed tables still being let go of are gone first: a listing must not meet them.
    WaitLateCloses();
    std::filesystem::remove_all(dir, gone);
    return 0;
  }
  const double mb_after = bench::PeakMb();
  std::vector<double> intent;
  for (int round = 0; round < bench::Rounds(); ++round) intent.push_back(IntentCost(fs, dir));

  bool sql_ok = false;
  double sql_s = 0;
#ifdef TOVIN_BENCH_SQLITE
  if (sqlite) sql_s = SqliteCopy(KW_FullPath(dir, "bench.sqlite"), table, sql_ok);
#endif

  const double c = bench::Median(copy), st = bench::Median(step);
  std::printf("table file %.1f MB (+ memo %.1f MB), converted %.1f MB\n", size / 1e6, memo / 1e6,
              converted / 1e6);
  std::printf("  medians of %d rounds, (fastest .. slowest); load average %s before, %s after\n",
              bench::Rounds(), load_before.c_str(), bench::LoadAverages().c_str());
  std::printf("  plain copy of the table files       %8.2f s  %s\n", c,
              bench::Spread(copy).c_str());
  std::printf("    processor time of the copy        %6.2f s user, %.2f s system\n",
              bench::Median(copy_user), bench::Median(copy_system));
  std::printf("  UpdateActualTimesheetFile           %8.2f s  %s\n", st,
              bench::Spread(step).c_str());
  std::printf("    processor time of the step        %6.2f s user, %.2f s system\n",
              bench::Median(user), bench::Median(system));
  if (windows.empty()) {
    std::printf(
        "    of which the intent record and the    %6.1f ms  (%.2f%% of the step; goal: at "
        "most 1%%)\n"
        "    opening of the table by its name\n",
        bench::Median(intent) * 1e3, 100 * bench::Median(intent) / st);
  }
  if (sqlite)
    std::printf("  SQLite INSERT INTO ... SELECT       %8.2f s%s\n", sql_s,
                sql_ok ? "" : "  (failed)");
  std::printf("  step / plain copy                 %s  (goal: at most 1.5)\n",
              bench::Ratio(step, copy).c_str());
  if (sqlite && sql_ok)
    std::printf("  step / SQLite                       %8.2f  (goal: below 1)\n", st / sql_s);
  if (!windows.empty()) {
    std::printf("  Windows build under Wine, the same table, rounds interleaved with the above:\n");
    std::printf("  plain copy of the table files       %8.2f s  %s\n", bench::Median(wcopy),
                bench::Spread(wcopy).c_str());
    std::printf("  UpdateActualTimesheetFile           %8.2f s  %s\n", bench::Median(wstep),
                bench::Spread(wstep).c_str());
    std::printf("    processor time of the step        %6.2f s user, %.2f s system\n",
                bench::Median(wuser), bench::Median(wsystem));
    std::printf("  step, Wine / Linux                %s  (goal: at most 1.5)\n",
                bench::Ratio(wstep, step).c_str());
    std::printf("  step / plain copy, under Wine     %s\n", bench::Ratio(wstep, wcopy).c_str());
  }
  std::printf(
      "  peak memory                         %8.1f MB before the steps, %.1f MB after them\n",
      mb_before, mb_after);
  // Removed tables still being let go of are gone first: a listing must not meet them.
  WaitLateCloses();
  std::filesystem::remove_all(dir, gone);
  return 0;
}
