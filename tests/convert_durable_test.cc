// The swap on the real table layer over an in-memory file system: whichever rename, sync or
// write fails, and whatever was not yet synced is then lost as in a power cut, every record
// is under the table's name or in "ZzTmpOld.adt".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/table.h"
#include "platform/memfs.h"
#include "shared/numbers.h"
#include "status_assert.h"
#include "update/convert/db_store.h"
#include "update/convert/steps.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"

namespace tovin {
namespace {

// Enough for several record windows, so the writes of the append run go through the writer.
const int kFamilies = 2000;

void MakeFamilies(FileSystem& fs, const std::string& path) {
  std::vector<engine::FieldDesc> fields;
  std::string msg;
  Status e;
  ASSERT_TRUE(
      engine::ParseFieldDefinitions(FieldDefinitionText(PreviousStructureFamily()), fields, msg));
  std::unique_ptr<engine::Table> t;
  ASSERT_TRUE(Ok(engine::Table::Create(fs, path, fields)));
  ASSERT_TRUE(Ok(engine::Table::Open(fs, path, true, t)));
  FieldValue v;
  for (int i = 0; i < kFamilies; ++i) {
    t->Append();
    v.SetText(std::to_string(i));
    t->FieldPut(t->FieldPos("Fa_Code"), v);
    v.SetText("Note " + std::to_string(i));
    t->FieldPut(t->FieldPos("Fa_Note"), v);
  }
  ASSERT_TRUE(Ok(t->Close()));
}

// Records of the table at path that carry all their codes and notes; -1 when it cannot open.
int IntactRecords(FileSystem& fs, const std::string& path) {
  std::unique_ptr<engine::Table> t;
  Status e;
  if (!fs.FileExists(path) || !(e = engine::Table::Open(fs, path, false, t)).ok()) return -1;
  int n = 0;
  FieldValue code, note;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    t->FieldGet(t->FieldPos("Fa_Code"), code);
    t->FieldGet(t->FieldPos("Fa_Note"), note);
    if (TrimRight(code.text) == std::to_string(n) && note.text == "Note " + std::to_string(n)) ++n;
  }
  return n;
}

TEST(ConvertDurableTest, EveryRecordSurvivesAFailureAndAPowerCut) {
  static const struct {
    const char* label;
    FsOp op;
  } kOps[] = {{"rename", FsOp::kRename}, {"sync", FsOp::kSync},   {"sync dir", FsOp::kSyncDir},
              {"write", FsOp::kWrite},   {"erase", FsOp::kErase}, {"open", FsOp::kOpen}};
  for (const auto& op : kOps) {
    for (int nth = 1; nth <= 8; ++nth) {
      SCOPED_TRACE(std::string(op.label) + " #" + std::to_string(nth));
      MemFileSystem fs;
      fs.AddDir("/i/Dat/System");
      fs.AddDir("/i/Dat/S1");
      MakeFamilies(fs, "/i/Dat/S1/Family.adt");
      TableEngine engine(fs);
      std::string message;
      ASSERT_TRUE(engine.AdsConnectToServer("/i", "L", 0, message)) << message;
      EngineStore store(engine);
      NullProgress progress;
      ConvertContext ctx{store, progress};
      fs.FailNth(op.op, nth);
      const bool ok = UpdateFamilyFile(ctx, "/i/Dat/S1", message);
      fs.FailNth(op.op, 0);  // the checks below open and read on their own
      fs.DropUnsyncedData();
      const int named = IntactRecords(fs, "/i/Dat/S1/Family.adt");
      const int aside = IntactRecords(fs, "/i/Dat/S1/ZzTmpOld.adt");
      EXPECT_TRUE(named == kFamilies || aside == kFamilies)
          << "named " << named << ", aside " << aside << ", " << message;
      if (ok) {
        EXPECT_EQ(kFamilies, named);
      } else {
        EXPECT_EQ(0u, message.find("(Family File Update) ")) << message;
      }
    }
  }
}

}  // namespace
}  // namespace tovin
