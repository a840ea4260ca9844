// Tables in the genuine engine's file layout (.adt and its .adm memo file), written for
// tests from the collected facts about that layout and apart from src/engine: a second
// writer, so that what the engine reads is checked against what was meant. It also damages
// tables in the ways the engine has to refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {
namespace genuine {

// The type codes as a descriptor holds them (bytes 129-130).
enum TypeCode : uint16_t {
  kLogical = 1,
  kNumeric = 2,
  kDate = 3,
  kCharacter = 4,
  kMemo = 5,
  kBinary = 6,
  kImage = 7,
  kCompactDate = 9,
  kDouble = 10,
  kInteger = 11,
  kShortInt = 12,
  kTime = 13,
  kTimestamp = 14,
  kAutoInc = 15,
  kRaw = 16,
  kCurDouble = 17,
  kMoney = 18,
  kLongLong = 19,
  kCiCharacter = 20,
};

// Bytes a field of the type takes in a record; 0 where the length is the table's choice.
uint32_t FixedWidth(uint16_t type);
// MEMO, BINARY and IMAGE: a 9-byte reference in the record, the value in the .adm.
bool InMemoFile(uint16_t type);

struct Field {
  std::string name;  // bytes as stored: up to 128, no NUL
  uint16_t type = kCharacter;
  uint32_t length = 0;  // 0: the type's fixed width
  int decimals = -1;    // -1: 4 for MONEY (as genuine tables have it), else 0
};

// One value of a row. A number is what the field holds: the integer of INTEGER, SHORTINT,
// AUTOINC and LONGLONG, the Julian day of a DATE, milliseconds of a TIME, day x 86,400,000
// + milliseconds of a TIMESTAMP, the amount of DOUBLE, CURDOUBLE and MONEY, a LOGICAL's
// truth (non-zero: "T"). Text goes to CHARACTER and CICHARACTER (padded with blanks), to
// LOGICAL (its one byte) and, like Memo, to MEMO, BINARY and IMAGE fields.
struct Cell {
  enum class Kind { kNull, kText, kNumber, kRaw, kMemo };
  Kind kind = Kind::kNull;
  std::string bytes;
  double number = 0;

  static Cell Null() { return Cell(); }
  static Cell Text(const std::string& text) { return Cell{Kind::kText, text, 0}; }
  static Cell Number(double n) { return Cell{Kind::kNumber, std::string(), n}; }
  // Exactly the field's bytes, for any type: a value the writer has no words for, or a
  // memo reference made by hand (MemoRef).
  static Cell Raw(const std::string& bytes) { return Cell{Kind::kRaw, bytes, 0}; }
  static Cell Memo(const std::string& text) { return Cell{Kind::kMemo, text, 0}; }
};

struct Row {
  uint8_t status = 0x04;    // 0x04 as newer tables have it, 0x00 as older ones, 0x05 deleted
  std::vector<Cell> cells;  // in field order; cells left out are NULL
};

// What the engine has to refuse. Each default leaves the table as the genuine engine
// would have written it.
struct Damage {
  // The table file.
  std::string dictionary_path;  // at byte 92: bound to a data dictionary
  bool password_check = false;  // bytes 56-75 set, as in a table that may be encrypted
  int offset_skew = 0;          // added to the last field's offset in its descriptor
  int record_length_skew = 0;   // added to the header's record length (rows take that length)
  int field_count_skew = 0;     // added to the field count at byte 358
  uint16_t bytes_137 = 0;       // in the first descriptor, where the length's upper half is
  int64_t count_skew = 0;       // added to the header's record count
  std::string after_rows;       // bytes after the last row
  uint32_t cut = 0;             // bytes cut off the end of the file
  // The memo file.
  bool no_memo_file = false;
  int64_t next_free = -1;       // the header's next free block instead of the true one
  uint32_t header_byte_at = 0;  // a byte of 8-1023 set to 1 (0: none)
  uint32_t first_block = 0;     // where the first memo starts (0: right after the header)
  uint32_t gap_blocks = 0;      // free blocks before each memo after the first
  char slack = 0;               // what fills each memo's last block after its data
  bool pad_last_block = false;  // the file's last block padded out, the genuine one is not
  bool reverse = false;         // memos stored in reverse record order
  uint8_t ninth_byte = 0;       // the memo references' last byte
};

struct Options {
  uint32_t block_size = 8;    // of the .adm
  uint8_t extra_flags = 0;    // or'ed into byte 88: 0x10 as two newer genuine tables have
  int64_t autoinc_next = -1;  // -1: the largest stored AUTOINC + 1 (0 without such a field)
  bool memo_file = false;     // an .adm also for a table without MEMO, BINARY or IMAGE field
  Damage damage;
};

struct Files {
  std::string adt, adm;
  bool has_adm = false;
};

// The files' bytes. False with the reason for what the layout cannot hold (a name or text
// too long, a number the type cannot store, a value of the wrong kind).
bool BuildGenuineTable(const std::vector<Field>& fields, const std::vector<Row>& rows,
                       const Options& options, Files& files, std::string& message);
// Writes path and, when the table has one, its .adm (MemoPath), replacing what is there.
bool WriteGenuineTable(const std::string& path, const std::vector<Field>& fields,
                       const std::vector<Row>& rows, const Options& options, std::string& message);

// "T.adt" -> "T.adm", "T.ADT" -> "T.ADM"; any other name gets ".adm" added.
std::string MemoPath(const std::string& adt_path);
// The 9 bytes of a memo reference.
std::string MemoRef(uint32_t block, uint32_t length, uint8_t ninth = 0);
// The Julian day number of a date of the Gregorian calendar (1970-01-01: 2440588).
int32_t JulianDay(int year, int month, int day);

}  // namespace genuine
}  // namespace tovin
