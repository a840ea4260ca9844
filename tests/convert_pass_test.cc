// The table conversion pass and the table creation step over an in-memory folder: the swap,
// the failure life (the old table always back under its name with every record) and the
// address step with its numbering and the scheme's own address.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "convert_fake.h"
#include "shared/numbers.h"
#include "thread_scan.h"
#include "update/convert/conversion_pass.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

using fake::N;
using fake::Record;
using fake::T;

// Builds n records with only Fa_Code set, 'F1' to 'Fn'. The table pads them to the field's length,
// hence 'F3   ' in the checks below.
std::vector<Record> Families(int n) {
  std::vector<Record> out;
  for (int i = 1; i <= n; ++i) out.push_back({{"Fa_Code", T("F" + std::to_string(i))}});
  return out;
}

// store_ and progress_ are declared before ctx_, so both exist when ctx_ is built from them. Cases
// reset the folder by assigning a fresh Store to store_ rather than making a new one.
class ConvertPassTest : public ::testing::Test {
 protected:
  fake::Store store_;
  NullProgress progress_;
  ConvertContext ctx_{store_, progress_};
};

TEST_F(ConvertPassTest, SwapsInTheNewStructureAndLeavesNoTemporary) {
  store_.Add("/d/Family.adt", PreviousStructureFamily(), Families(3));
  std::string message = "untouched";
  ASSERT_TRUE(UpdateFamilyFile(ctx_, "/d", message)) << message;
  // One file left means that neither the temporary new table nor the moved-aside old one remains.
  EXPECT_EQ(1u, store_.files_.size());
  auto rows = store_.Read("/d/Family.adt");
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ("F3   ", rows[2].at("Fa_Code").text);
  // The table now carries the 29 fields of the new structure.
  EXPECT_EQ(29u, store_.FieldNames("/d/Family.adt").size());
}

TEST_F(ConvertPassTest, EmptyTableIsRebuilt) {
  store_.Add("/d/FeeLevy.adt", PreviousStructureFeeLevy(), {});
  std::string message;
  ASSERT_TRUE(UpdateFeeLevyFile(ctx_, "/d", message)) << message;
  // A table with no records is still rebuilt: it stays empty but takes the new structure's 14
  // fields.
  EXPECT_TRUE(store_.Read("/d/FeeLevy.adt").empty());
  EXPECT_EQ(14u, store_.FieldNames("/d/FeeLevy.adt").size());
}

// Each failure leaves the old table under its name with every record, and says so with the
// step's label.
TEST_F(ConvertPassTest, FailuresKeepTheOldTable) {
  // Each case arranges one fault. put_fails_at refuses every put into that record of the new
  // table, append_fails_at refuses that append, leftover_new places a ZzTmpNew.adt before the
  // pass, and rename_fails names the suffix of the one rename that fails.
  static const struct {
    const char* label;
    int append_fails_at;
    uint32_t put_fails_at;
    bool leftover_new;
    const char* rename_fails;
    const char* message;
    bool new_left;  // a temporary new table stays behind
  } cases[] = {
      {"refused put", 0, 2, false, nullptr,
       "(Family File Update) Unable to update field: 1 - Del_Status", false},
      {"refused append", 2, 0, false, nullptr,
       "(Family File Update) Unable to append a record to the file.", false},
      {"leftover new table", 0, 0, true, nullptr,
       "(Family File Update) The file to create already exists: /d/ZzTmpNew.adt", true},
      {"moving the table aside", 0, 0, false, "/Family.adt",
       "(Family File Update) Unable to rename the file.", false},
      {"renaming the new table into place", 0, 0, false, "/ZzTmpNew.adt",
       "(Family File Update) Unable to rename the file.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh store per case clears the files, faults and intents left by the previous case.
    store_ = fake::Store();
    store_.Add("/d/Family.adt", PreviousStructureFamily(), Families(4));
    // The temporary table placed here was not made by the pass, and the new_left column expects it
    // to remain afterwards.
    if (c.leftover_new) store_.Add("/d/ZzTmpNew.adt", ArrayStructureFamily(), Families(1));
    store_.next_append_fails_at = c.append_fails_at;
    store_.next_put_fails_at = c.put_fails_at;
    if (c.rename_fails) store_.fail_rename_from = c.rename_fails;
    std::string message;
    EXPECT_FALSE(UpdateFamilyFile(ctx_, "/d", message));
    EXPECT_EQ(c.message, message);
    auto rows = store_.Read("/d/Family.adt");
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ("F4   ", rows[3].at("Fa_Code").text);
    // The restored table keeps the previous structure, so the new Fa_Email field is absent.
    EXPECT_EQ(0u, rows[0].count("Fa_Email")) << "the old structure";
    EXPECT_FALSE(store_.Has("/d/ZzTmpOld.adt"));
    EXPECT_EQ(c.new_left, store_.Has("/d/ZzTmpNew.adt"));
  }
}

TEST_F(ConvertPassTest, FailedRestoreAppendsItsMessageAndKeepsTheRecordsAside) {
  store_.Add("/d/Family.adt", PreviousStructureFamily(), Families(2));
  // The first append into the new table is refused, and then moving ZzTmpOld.adt back fails, so
  // the old table cannot return to its name.
  store_.next_append_fails_at = 1;
  store_.fail_rename_from = "/ZzTmpOld.adt";
  std::string message;
  EXPECT_FALSE(UpdateFamilyFile(ctx_, "/d", message));
  // The rename message follows the step message after two blanks.
  EXPECT_EQ(
      "(Family File Update) Unable to append a record to the file.  Unable to rename the file.",
      message);
  // The two records survive under the temporary old name.
  EXPECT_EQ(2u, store_.Read("/d/ZzTmpOld.adt").size());
}

// The intent record changes at each phase boundary and goes once the folder is whole; a
// pass that cannot put the old table back leaves it for recovery.
TEST_F(ConvertPassTest, IntentRecordFollowsThePhases) {
  using V = std::vector<std::string>;
  // Each case lists every intent change in order, as WriteIntent and RemoveIntent record them.
  const struct {
    const char* label;
    int append_fails_at;
    const char* rename_fails;
    V intents;
  } cases[] = {
      // The new table is made under the "copy" record: recovery treats both phases alike
      // while nothing has moved.
      {"success", 0, nullptr, {"copy Family.adt", "swap Family.adt", "removed"}},
      {"refused append", 1, nullptr, {"copy Family.adt", "removed"}},
      {"new table cannot take the name",
       0,
       "/ZzTmpNew.adt",
       {"copy Family.adt", "swap Family.adt", "removed"}},
      {"old table cannot go back", 1, "/ZzTmpOld.adt", {"copy Family.adt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    store_.Add("/d/Family.adt", PreviousStructureFamily(), Families(3));
    store_.next_append_fails_at = c.append_fails_at;
    if (c.rename_fails) store_.fail_rename_from = c.rename_fails;
    std::string message;
    // The result is not checked here; only the trail of intent records matters.
    UpdateFamilyFile(ctx_, "/d", message);
    EXPECT_EQ(c.intents, store_.intents);
  }
  store_ = fake::Store();
  std::string message;
  // On an empty store the creation step writes 'create' and then removes the record, leaving no
  // temporary table.
  ASSERT_TRUE(CreateEmailFile(ctx_, "/d", message)) << message;
  // An empty table needs no "swap" record: recovery of "create" removes what is left.
  EXPECT_EQ((V{"create Email.adt", "removed"}), store_.intents);
  EXPECT_FALSE(store_.Has("/d/ZzTmpNew.adt"));
  store_.intents.clear();
  // A ZzTmpNew.adt the pass did not make now sits in the folder; the pass then fails without
  // writing any intent record.
  store_.Add("/d/ZzTmpNew.adt", ArrayStructureFamily(), {});
  EXPECT_FALSE(UpdateFamilyFile(ctx_, "/d", message));
  EXPECT_TRUE(store_.intents.empty()) << "a leftover that is not ours is never taken on";
}

TEST_F(ConvertPassTest, CreationStepMakesMissingTablesOnly) {
  // RecurringTran.adt already exists with one record. The creation steps must leave it as it is
  // and make the three missing tables, empty, with 13, 16 and 6 fields.
  store_.Add("/d/RecurringTran.adt", ArrayStructureRecurringTransaction(),
             {{{"Tr_Name", T("Levy")}}});
  std::string message;
  ASSERT_TRUE(CreateRecurringTransactionFile(ctx_, "/d", message)) << message;
  ASSERT_TRUE(CreateChildPreschoolFile(ctx_, "/d", message)) << message;
  ASSERT_TRUE(CreateEmailFile(ctx_, "/d", message)) << message;
  ASSERT_TRUE(CreateEmailAddressFile(ctx_, "/d", message)) << message;
  EXPECT_EQ(1u, store_.Read("/d/RecurringTran.adt").size());
  EXPECT_EQ(13u, store_.FieldNames("/d/CldPreschool.adt").size());
  EXPECT_EQ(16u, store_.FieldNames("/d/Email.adt").size());
  EXPECT_EQ(6u, store_.FieldNames("/d/EmailAddress.adt").size());
  EXPECT_TRUE(store_.Read("/d/Email.adt").empty());
}

// The durable close of a big table and the removal of the old one take a good part of a
// second on a real disk: the window's events must keep coming meanwhile.
TEST(ConvertPassPumpTest, TheWindowIsPumpedWhileTheNewTableIsClosedAndTheOldRemoved) {
  // Static and atomic because the local store class cannot capture it, and Pump reads it while a
  // slow call is under way; it is 0 outside the slow calls.
  static std::atomic<int> slow_call{0};  // 1 during the close, 2 during the removal
  struct SlowStore : fake::Store {
    bool CloseDurably(std::unique_ptr<ConvertTable>& table, std::string& message) override {
      Slow(1);
      return fake::Store::CloseDurably(table, message);
    }
    bool DeleteFileAndMemo(const std::string& path, std::string& message) override {
      Slow(2);
      return fake::Store::DeleteFileAndMemo(path, message);
    }
    // Each slow call holds for 200 ms, so the three or more pumps expected for each phase can only
    // come while that call runs.
    static void Slow(int which) {
      slow_call = which;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      slow_call = 0;
    }
  } store;
  struct Pumps : NullProgress {
    void Pump() override {
      // during[0] counts pumps outside the slow calls, and during[1] and during[2] count those
      // within the close and the removal. ScanThreads is consulted only within the slow calls.
      ++during[slow_call];
      if (slow_call) taking += testing_fixture::ScanThreads().taking;
    }
    int during[3] = {0, 0, 0};
    int taking = 0;  // workers seen that would take a stop signal
  } progress;
  store.Add("/d/Family.adt", PreviousStructureFamily(), Families(3));
  ConvertContext ctx{store, progress};
  std::string message;
  ASSERT_TRUE(UpdateFamilyFile(ctx, "/d", message)) << message;
  EXPECT_EQ(3u, store.Read("/d/Family.adt").size());
  EXPECT_GE(progress.during[1], 3) << "pumped while the new table was closed";
  EXPECT_GE(progress.during[2], 3) << "pumped while the old table was removed";
  EXPECT_EQ(0, progress.taking) << "the pass's worker takes stop signals";
}

TEST(StepFailureTest, Wording) {
  // StepFailure puts the label, verbatim, before ' File Update' in brackets, even when the label
  // already ends in 'File'. FieldPutFailure groups thousands with a comma, so 1234 gives '1,234'.
  EXPECT_EQ("(Updating Version File File Update) x", StepFailure("Updating Version File", "x"));
  EXPECT_EQ("Unable to update field: 1,234 - Ts_X", FieldPutFailure(1234, "Ts_X"));
  EXPECT_EQ("Unable to update field: 12 - Ts_X", FieldPutFailure(12, "Ts_X"));
}

// --- the address step --------------------------------------------------------------------

Record Scheme(const char* name, const char* email) {
  // A System record with fixed address details; the address step copies these into the scheme's
  // own address record, as the two-run test checks.
  return {{"Sy_Name", T(name)},          {"Sy_Street", T("1 Main St")},
          {"Sy_Town", T("Dubbo")},       {"Sy_State", T("NSW")},
          {"Sy_Pcode", T("2830")},       {"Sy_Phone", T("02 5550 1000")},
          {"Sy_Fax", T("02 5550 1001")}, {"Sy_Email", T(email)}};
}

// A null code leaves Ad_Code unset. The previous layout without the field needs this, because the
// fake aborts on unknown names.
Record Address(const char* code, const char* name, const char* del = "N") {
  Record r{{"Ad_Name", T(name)}, {"Del_Status", T(del)}};
  if (code) r["Ad_Code"] = T(code);
  return r;
}

// In the first case the old table has no Ad_Code, so the records are numbered from 00001 in order,
// the deleted B included, and the table ends with a fourth record coded 00004. In the second case
// 00003 and 00010 keep their codes, and X9 is kept padded but is not counted. The two blank codes
// then get 00011 and 00012 after the highest numeric code, 10, and the appended scheme address
// gets 00013.
TEST_F(ConvertPassTest, AddressNumberingAndTheSchemeAddress) {
  static const struct {
    const char* label;
    const char* scheme;
    const char* email;
    bool with_code;
    std::vector<Record> old;
    std::vector<std::string> codes;  // every code afterwards, in record order
  } cases[] = {
      {"no Ad_Code: numbered from 1, deleted ones too",
       "Northside FDC",
       "",
       false,
       {Address(nullptr, "A"), Address(nullptr, "B", "Y"), Address(nullptr, "Northside FDC")},
       {"00001", "00002", "00003", "00004"}},
      {"continues after the highest code",
       "Northside FDC",
       "x@y.au",
       true,
       {Address("00003", "A"), Address("00010", "B"), Address("X9", "C"), Address("", "D"),
        Address("", "E")},
       {"00003", "00010", "X9   ", "00011", "00012", "00013"}},
      {"scheme name in other capitals prevents the scheme address",
       "Northside FDC",
       "",
       true,
       {Address("00001", "NORTHSIDE fdc")},
       {"00001"}},
      {"a deleted record of the name does not",
       "Northside FDC",
       "",
       true,
       {Address("00001", "Northside FDC", "Y")},
       {"00001", "00002"}},
      {"empty scheme name adds nothing", "", "", true, {Address("", "A")}, {"00001"}},
      {"a blank inside the e-mail adds nothing",
       "Northside FDC",
       "a b@c.au",
       true,
       {Address("", "A")},
       {"00001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    store_ = fake::Store();
    store_.Add("/d/System.adt", ArrayStructureSystem(), {Scheme(c.scheme, c.email)});
    store_.Add("/d/Address.adt", PreviousStructureAddress(c.with_code), c.old);
    std::string message;
    ASSERT_TRUE(UpdateAddressFile(ctx_, "/d", message)) << message;
    auto rows = store_.Read("/d/Address.adt");
    std::vector<std::string> codes;
    // at() would throw if the converted table lacked Ad_Code.
    for (const Record& r : rows) codes.push_back(r.at("Ad_Code").text);
    EXPECT_EQ(c.codes, codes);
  }
}

TEST_F(ConvertPassTest, SchemeAddressIsAddedOnceOverTwoRuns) {
  // A name longer than Ad_Name is stored cut, and recognised cut on the second run.
  static const char* const kNames[] = {"Northside Family Day Care",
                                       "The Northside and Western Plains Family Day Care"};
  // The second name has 48 characters. The expected Ad_Name is its first 40 with the trailing
  // blank trimmed, 'The Northside and Western Plains Family', and the second run must find that
  // cut name and add no third record.
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    store_ = fake::Store();
    store_.Add("/d/System.adt", ArrayStructureSystem(), {Scheme(name, "office@nfdc.org.au")});
    store_.Add("/d/Address.adt", PreviousStructureAddress(false), {Address(nullptr, "Dr Lee")});
    std::string message;
    ASSERT_TRUE(UpdateAddressFile(ctx_, "/d", message)) << message;
    ASSERT_TRUE(UpdateAddressFile(ctx_, "/d", message)) << message;
    auto rows = store_.Read("/d/Address.adt");
    ASSERT_EQ(2u, rows.size());
    // rows[1] is the scheme record appended after Dr Lee, coded 00002 after Dr Lee's 00001.
    const Record& s = rows[1];
    EXPECT_EQ("00002", s.at("Ad_Code").text);
    EXPECT_EQ(TrimRight(std::string(name).substr(0, 40)), TrimRight(s.at("Ad_Name").text));
    EXPECT_EQ("1 Main St", TrimRight(s.at("Ad_Street").text));
    EXPECT_EQ("NSW", s.at("Ad_State").text);
    // Sy_Phone is copied to Ad_WorkPhone, while Ad_HomePhone is left empty.
    EXPECT_EQ("02 5550 1000", TrimRight(s.at("Ad_WorkPhone").text));
    EXPECT_EQ("02 5550 1001", TrimRight(s.at("Ad_Fax").text));
    EXPECT_EQ("office@nfdc.org.au", TrimRight(s.at("Ad_Email").text));
    EXPECT_EQ("N", s.at("Del_Status").text);
    EXPECT_TRUE(IsEmptyText(s.at("Ad_HomePhone").text));
  }
}

TEST_F(ConvertPassTest, AddressFailures) {
  // The system table held elsewhere: nothing of the address book is touched.
  store_.Add("/d/System.adt", ArrayStructureSystem(), {Scheme("N", "")});
  store_.Add("/d/Address.adt", PreviousStructureAddress(false), {Address(nullptr, "A")});
  // Open refuses the locked path, so the step stops before touching Address.adt and creates no
  // temporary table; two files remain.
  store_.locked = "/d/System.adt";
  std::string message;
  EXPECT_FALSE(UpdateAddressFile(ctx_, "/d", message));
  EXPECT_EQ(
      "(Diary Address File Update) Unable to obtain exclusive access to the System file "
      "to obtain the scheme details.",
      message);
  EXPECT_EQ(1u, store_.files_.count("/d/Address.adt"));
  EXPECT_EQ(2u, store_.files_.size());

  // An append refused in the third record ends the loop; the old table is put back.
  store_.locked.clear();
  // Add replaces the address table with four old-layout records, and next_append_fails_at will
  // apply to the table the pass creates.
  store_.Add(
      "/d/Address.adt", PreviousStructureAddress(false),
      {Address(nullptr, "A"), Address(nullptr, "B"), Address(nullptr, "C"), Address(nullptr, "D")});
  store_.next_append_fails_at = 3;
  EXPECT_FALSE(UpdateAddressFile(ctx_, "/d", message));
  // message holds only the new failure, with nothing left from the first call.
  EXPECT_EQ("(Diary Address File Update) Unable to append a record to the file.", message);
  auto rows = store_.Read("/d/Address.adt");
  ASSERT_EQ(4u, rows.size());
  // The restored records are in the old layout, without Ad_Code.
  EXPECT_EQ(0u, rows[0].count("Ad_Code"));
  EXPECT_FALSE(store_.Has("/d/ZzTmpOld.adt"));
}

}  // namespace
}  // namespace tovin
