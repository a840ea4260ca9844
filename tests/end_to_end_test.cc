// The whole update over an installation of the previous release made by tovin-mkinstall:
// every folder converted, every table in this release's structure with its records, 7.04
// stamped; and a second run over the result changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/table.h"
#include "platform/fs.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "status_assert.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

// Runs a shell command, feeding it input; returns its exit code and output.
int Shell(const std::string& command, const std::string& input, std::string& output) {
  // The input reaches the command through a file and "<" redirection, since popen opens only one
  // direction. The 2>&1 puts error messages into output, so a failed assertion shows them.
  const std::string in = ::testing::TempDir() + "h7_e2e_input";
  FILE* f = std::fopen(in.c_str(), "w");
  std::fputs(input.c_str(), f);
  std::fclose(f);
  FILE* p = ::popen((command + " < " + in + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  output.clear();
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
  const int status = ::pclose(p);
  // A command ended by a signal gives -1, which can never satisfy an ASSERT_EQ against 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One table as its StructureArray rows, its LastRec count and a text image of every value, so two
// runs can be compared.
struct TableDump {
  StructureArray fields;
  uint32_t records = 0;
  std::string text;  // every value of every record
};

// Collects name, type word, length and decimals per field, then walks GoTop to EoF writing each
// value followed by '|', one line per record. Text values go in as they are and numbers through
// std::to_string, so a record holding "7.04    " and 3 gives "7.04    |3.000000|". Returns false
// only when Open fails.
bool Dump(const std::string& path, TableDump& out) {
  std::unique_ptr<engine::Table> t;
  Status e;
  if (!(e = engine::Table::Open(*FileSystem::Default(), path, false, t)).ok()) return false;
  for (const engine::FieldDesc& f : t->Fields())
    out.fields.push_back({f.name, engine::TypeWord(f.type), f.length, f.decimals});
  out.records = t->LastRec();
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    // Field positions run from 1 to FCount inclusive.
    for (uint32_t i = 1; i <= t->FCount(); ++i) {
      t->FieldGet(static_cast<int>(i), v);
      out.text += v.kind == FieldValue::Kind::kText ? v.text : std::to_string(v.number);
      out.text += '|';
    }
    out.text += '\n';
  }
  return true;
}

// One field of every record, as numbers, and the text of another.
std::vector<double> Numbers(const std::string& path, const std::string& field) {
  std::unique_ptr<engine::Table> t;
  Status e;
  std::vector<double> out;
  EXPECT_TRUE(Ok(engine::Table::Open(*FileSystem::Default(), path, false, t)));
  if (!t) return out;
  const int pos = t->FieldPos(field);
  EXPECT_GT(pos, 0) << field;
  // Records come in table order, so vectors from two calls line up record by record.
  for (t->GoTop(); !t->EoF(); t->Skip(1)) out.push_back(t->GetNumber(pos));
  return out;
}

std::vector<std::string> Texts(const std::string& path, const std::string& field) {
  std::unique_ptr<engine::Table> t;
  Status e;
  std::vector<std::string> out;
  EXPECT_TRUE(Ok(engine::Table::Open(*FileSystem::Default(), path, false, t)));
  if (!t) return out;
  const int pos = t->FieldPos(field);
  EXPECT_GT(pos, 0) << field;
  FieldValue v;
  // The comma expression runs FieldGet to fill v first, then yields v.text for push_back.
  for (t->GoTop(); !t->EoF(); t->Skip(1)) out.push_back((t->FieldGet(pos, v), v.text));
  return out;
}

using FolderDump = std::map<std::string, TableDump>;  // file name -> dump

// Keys each *.adt file by name. A table that fails to open leaves an empty entry and a test
// failure, and the rest are still dumped.
FolderDump DumpFolder(const std::string& folder) {
  FolderDump out;
  for (const DirEntry& e : FileSystem::Default()->List(folder, "*.adt", ListOptions()))
    EXPECT_TRUE(Dump(KW_FullPath(folder, e.name), out[e.name])) << e.name;
  return out;
}

// Rows must match in count and order. Names are compared case-insensitively through Upper; type,
// length and decimals must match exactly.
bool SameRows(const StructureArray& a, const StructureArray& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i].name) != Upper(b[i].name) || a[i].type != b[i].type ||
        a[i].length != b[i].length || a[i].decimals != b[i].decimals)
      return false;
  return true;
}

TEST(EndToEndTest, UpdatesAPreviousInstallationAndARepeatChangesNothing) {
  // The process id keeps concurrent runs from sharing one installation folder.
  const std::string dir = ::testing::TempDir() + "h7_e2e_" + std::to_string(::getpid());
  std::string out;
  ASSERT_EQ(0,
            Shell(std::string(TOVIN_MKINSTALL) + " " + dir + " --folders 3 --records 300 --seed 11",
                  "", out))
      << out;
  const std::string dat = KW_FullPath(dir, "Dat");
  const char* const kFolders[] = {"Scheme01", "Scheme02", "Scheme03"};
  std::map<std::string, FolderDump> before;
  for (const char* f : kFolders) before[f] = DumpFolder(KW_FullPath(dat, f));
  // The amounts are read under the old field names now, so they can be compared with the renamed
  // fields after the update.
  const std::string timesheets = KW_FullPath(dat, "Scheme01/ActualTs.adt");
  const std::vector<double> old_actual = Numbers(timesheets, "Ts_TotActSubAmt"),
                            old_estimate = Numbers(timesheets, "Ts_TotEstSubAmt");

  // TOVIN_REGISTRY is set for this one command only, pointing the updater at the registry file
  // inside the test folder.
  const std::string update =
      "TOVIN_REGISTRY=" + KW_FullPath(dir, "registry.reg") + " " + TOVIN_UPD + " --console AUTO";
  ASSERT_EQ(0, Shell(update, "", out)) << out;

  // Each file the update must leave in every folder, paired with the function returning this
  // release's structure for it.
  static const struct {
    const char* file;
    StructureArray (*structure)();
  } kTables[] = {
      {"System.adt", ArrayStructureSystem},
      {"Family.adt", ArrayStructureFamily},
      {"Address.adt", ArrayStructureAddress},
      {"Child.adt", ArrayStructureChild},
      {"FeeLevy.adt", ArrayStructureFeeLevy},
      {"ActualTs.adt", ArrayStructureActualTs},
      {"CldBoTs.adt", ArrayStructureCldBoTs},
      {"Email.adt", ArrayStructureEmail},
      {"EmailAddress.adt", ArrayStructureEmailAddress},
      {"CldPreschool.adt", ArrayStructureChildPreschool},
      {"RecurringTran.adt", ArrayStructureRecurringTransaction},
  };
  std::map<std::string, FolderDump> after;
  for (const char* f : kFolders) {
    SCOPED_TRACE(f);
    const std::string folder = KW_FullPath(dat, f);
    FolderDump& now = after[f] = DumpFolder(folder);
    // Neither temporary table may remain once the update has finished.
    EXPECT_EQ(0u, now.count("ZzTmpNew.adt") + now.count("ZzTmpOld.adt"));
    for (const auto& t : kTables) {
      SCOPED_TRACE(t.file);
      ASSERT_EQ(1u, now.count(t.file));
      EXPECT_TRUE(SameRows(t.structure(), now[t.file].fields));
      // Every record kept; the address book gains the scheme's own address.
      const uint32_t old = before[f].count(t.file) ? before[f][t.file].records : 0;
      EXPECT_EQ(old + (std::string(t.file) == "Address.adt" ? 1 : 0), now[t.file].records);
    }
    // Dump ends each value with '|', so this finds a field of Carer.adt holding 7.04 followed by
    // blanks.
    EXPECT_NE(std::string::npos, now["Carer.adt"].text.find("|7.04    |"));
    EXPECT_TRUE(FileSystem::Default()->FileExists(KW_FullPath(folder, "KT-Data.ini")));
  }
  {
    // The record rules' values, as the conversion wrote them through the engine's tables.
    SCOPED_TRACE("Scheme01/ActualTs.adt");
    EXPECT_EQ(old_actual, Numbers(timesheets, "Ts_ActTotSubAmt"));
    EXPECT_EQ(old_estimate, Numbers(timesheets, "Ts_EstTotSubAmt"));
    // If every old amount were zero, the two equality checks above would pass without proving
    // anything was carried.
    EXPECT_NE(old_actual, std::vector<double>(old_actual.size(), 0.0)) << "amounts to carry";
    std::vector<double> total(old_actual.size(), 0.0);
    // Days 1 to 7, through KW_ShortDayStr, name the seven daily hour fields. Their per-record sum
    // must equal Ts_JfaHrsTot exactly, since EXPECT_EQ compares the doubles without tolerance.
    for (int d = 1; d <= 7; ++d) {
      const std::vector<double> day = Numbers(timesheets, "Ts_JfaHrs" + KW_ShortDayStr(d));
      ASSERT_EQ(total.size(), day.size());
      for (size_t i = 0; i < day.size(); ++i) total[i] += day[i];
    }
    EXPECT_EQ(total, Numbers(timesheets, "Ts_JfaHrsTot"));
    for (const std::string& codes : Texts(timesheets, "Ts_JfaIndicator"))
      EXPECT_EQ(std::string::npos, codes.find_first_not_of("DSN")) << "'" << codes << "'";
    for (const std::string& flag : Texts(timesheets, "Ts_24HrOverride"))
      EXPECT_FALSE(IsEmptyText(flag));
  }
  TableDump version;
  ASSERT_TRUE(Dump(KW_FullPath(dat, "System/Version.adt"), version));
  EXPECT_TRUE(SameRows(ArrayStructureVersion(), version.fields));
  // Position 0 means the first value of the first record is the version text.
  EXPECT_EQ(0u, version.text.find("7.04    |"));
  EXPECT_NE(std::string::npos, version.text.find("Educator"));

  // A repeat asks whether to go on; with Yes every table comes out as it went in.
  ASSERT_EQ(0, Shell(update, "y\n", out)) << out;
  EXPECT_NE(std::string::npos, out.find("has already been installed.")) << out;
  for (const char* f : kFolders) {
    SCOPED_TRACE(f);
    FolderDump again = DumpFolder(KW_FullPath(dat, f));
    // Requires the same set of files, then equal record counts and identical value text per file;
    // structures are not compared again.
    ASSERT_EQ(after[f].size(), again.size());
    for (const auto& kv : again) {
      SCOPED_TRACE(kv.first);
      EXPECT_EQ(after[f][kv.first].records, kv.second.records);
      EXPECT_TRUE(after[f][kv.first].text == kv.second.text);
    }
  }
  std::string ignored;
  // Reached only when no ASSERT stopped the test, so a failed run leaves its folder in place for
  // inspection.
  Shell("rm -rf '" + dir + "'", "", ignored);
}

}  // namespace
}  // namespace tovin
