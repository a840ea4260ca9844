// The intent record of a table pass: one small file, "ZzTmpIntent", beside the tables of
// the folder a pass works in, saying which table the pass is rebuilding (or creating) and how
// far it has come. The pass writes it durably at each phase boundary and removes it once the
// folder is consistent again; recovery (recovery.h) reads it after an interruption. The
// format and the file's name are owned here; docs/table-format.md ("Recovery") describes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {

// The record's file name inside the folder, and the prefix of the temporaries an atomic
// write of it leaves when interrupted.
constexpr const char kIntentFile[] = "ZzTmpIntent";
// The two temporary names of every pass.
constexpr const char kTmpNewTable[] = "ZzTmpNew.adt";
constexpr const char kTmpOldTable[] = "ZzTmpOld.adt";

// Whether a folder entry is one a pass leaves while it works: its two temporaries, its
// record and the record's own temporaries all begin with "ZzTmp" (in any case).
bool IsPassFile(const std::string& name);

// The tables this release rebuilds in a data folder, in the order its steps rebuild them
// (the address table twice), and the one of the system folder. A pass's leftovers without a
// record can only belong to one of these.
const std::vector<std::string>& DataFolderRebuildOrder();
const std::vector<std::string>& SystemFolderRebuilds();

// Where a pass stands. Each value is written before the work it names begins.
enum class PassPhase {
  kCreate,  // a creation step's new table is being made as "ZzTmpNew.adt"
  kCopy,    // a rebuild: "ZzTmpNew.adt" is made, the table moves to "ZzTmpOld.adt" (table
            // and memo) and is copied into the new one
  kSwap,    // the new table is complete and durable; it takes the name, the old one goes
};

struct PassIntent {
  std::string table_file;  // the table's own name in the folder, e.g. "Family.adt"
  PassPhase phase = PassPhase::kCreate;
  bool creation = false;  // a table creation step: there is no old table
  uint32_t records = 0;   // kSwap: the records the new table holds
};

// The record's bytes: a version line, the fields, and a CRC-32 of everything before it.
//   TovinIntent 1 / table Family.adt / phase swap / kind convert / records 2000 / crc 89abcdef
std::string EncodeIntent(const PassIntent& intent);
// False with the reason when the text is torn, altered, or of a version this program does
// not know.
bool DecodeIntent(const std::string& text, PassIntent& intent, std::string& message);
const char* PhaseName(PassPhase phase);

}  // namespace tovin
