// The actual timesheet table of the previous release, filled with records shaped like real
// ones, for the benchmarks that convert it. Header-only: each benchmark is one file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/table.h"
#include "update/schema/previous.h"
#include "update/schema/structures.h"
#include "update/tables/rebuild.h"

namespace tovin {
namespace bench {

// Creates the table in the previous release's actual timesheet structure, opens it and appends
// records rows; it returns false only when the definitions fail to parse, the create or open
// fails, or the close fails, because the results of Append and FieldPut are not checked.
inline bool MakeOldActualTimesheets(FileSystem& fs, const std::string& path, uint32_t records) {
  std::vector<engine::FieldDesc> fields;
  std::string msg;
  if (!engine::ParseFieldDefinitions(FieldDefinitionText(PreviousStructureActualTs()), fields, msg))
    return false;
  std::unique_ptr<engine::Table> t;
  if (!engine::Table::Create(fs, path, fields).ok() || !engine::Table::Open(fs, path, true, t).ok())
    return false;
  // Each position is looked up once by name; std_mon also serves as a base, so the five values
  // below go to the five fields that follow it.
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
      // One day in three is zero, and the rest run from 8.0 to 9.0 hours in quarters: i=0 with d=0
      // gives 0, and i=1 with d=0 gives 8.25.
      v.SetNumber((i + d) % 3 ? 8.0 + (i % 5) * 0.25 : 0);
      t->FieldPut(std_mon + d, v);
    }
    // Days stop at 28, so every month/day pair is a valid date: i=13 gives "20140214".
    std::snprintf(buf, sizeof buf, "2014%02u%02u", 1 + i % 12, 1 + i % 28);
    v.SetText(buf);
    t->FieldPut(week, v);
    // The remainder runs from 0 to 99998, always five digits with zero padding, so it fits buf.
    std::snprintf(buf, sizeof buf, "%05u", i % 99999);
    v.SetText(buf);
    t->FieldPut(fa, v);
    // The same value, from 31.2 to 37.2, fills all three amount fields.
    v.SetNumber(31.2 + i % 7);
    t->FieldPut(ccb, v);
    t->FieldPut(est, v);
    t->FieldPut(act, v);
    v.SetText(i % 3 ? "Y" : "N");
    t->FieldPut(conf, v);
    v.SetNumber(i % 5 ? 0 : 30);
    t->FieldPut(jfa, v);
    // Only every fiftieth record, starting with the first, writes a memo.
    if (i % 50 == 0) {
      v.SetText("Collect from school at 3:15.");
      t->FieldPut(note, v);
    }
  }
  return t->Close().ok();
}

}  // namespace bench
}  // namespace tovin
