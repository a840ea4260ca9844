// The engine's table files as the genuine engine lays them out (docs/table-format.md): the
// 400-byte header and 200-byte field descriptors of a ".adt" file, the 5-byte row prefix,
// how each field type stores its value and its NULL, the 1,024-byte header of the ".adm"
// memo file and the 9-byte memo reference. Every byte position of those files is known here
// and nowhere else; table.cc works on records, fields and memos through these calls.
// Engine-internal apart from FieldType, FieldDesc, TypeWord and ParseFieldDefinitions,
// which table.h hands on to every user of the engine.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fs.h"

namespace tovin {
namespace engine {

// The type codes as a descriptor holds them. CHARACTER, MEMO, DOUBLE, INTEGER and SHORTINT
// are this system's own and are read and written; the others are read only (their values
// come out of FieldGet, FieldPut refuses them). A code not listed is refused at the open:
// its storage is not known well enough to read, let alone to copy.
enum class FieldType : uint8_t {
  kLogical = 1,
  kDate = 3,
  kCharacter = 4,
  kMemo = 5,
  kBinary = 6,
  kImage = 7,
  kDouble = 10,
  kInteger = 11,
  kShortInt = 12,
  kTime = 13,
  kTimestamp = 14,
  kAutoInc = 15,
  kCurDouble = 17,
  kMoney = 18,
  kCiCharacter = 20,
};

struct FieldDesc {
  std::string name;  // as stored, up to 128 bytes (code page 1252)
  FieldType type = FieldType::kCharacter;
  uint16_t length = 0;    // bytes in the record, as the descriptor gives it
  uint16_t decimals = 0;  // as the descriptor gives it (DOUBLE and MONEY only)
  uint32_t offset = 0;    // within the record, counting the row prefix
  uint32_t width = 0;     // bytes in the record: the length
};

// "CHARACTER", "DOUBLE", "LOGICAL" ... for a type.
const char* TypeWord(FieldType type);
// Field names match without regard to the case of ASCII letters, as the engine's do.
bool SameNameNoCaseAscii(const std::string& a, const std::string& b);
// The five types this system creates and writes.
inline bool IsWritable(FieldType t) {
  return t == FieldType::kCharacter || t == FieldType::kMemo || t == FieldType::kDouble ||
         t == FieldType::kInteger || t == FieldType::kShortInt;
}
// MEMO, BINARY and IMAGE: a reference in the record, the value in the memo file.
inline bool InMemoFile(FieldType t) {
  return t == FieldType::kMemo || t == FieldType::kBinary || t == FieldType::kImage;
}

// Parses "Name,CHARACTER,10,0;Amt,DOUBLE,8,2" (the five type words, in any case) into
// descriptors laid out as Create lays them out. False with the reason for an empty,
// malformed or duplicate definition.
bool ParseFieldDefinitions(const std::string& text, std::vector<FieldDesc>& fields,
                           std::string& message);
// Checks a field list of the five types and lays it out: offsets contiguous from the row
// prefix, fixed types at their width, decimals kept for DOUBLE only. Shared by Create.
bool LayOutFields(std::vector<FieldDesc>& fields, std::string& message);

// ---- The table file ---------------------------------------------------------------------

constexpr uint32_t kHeaderSize = 400;
constexpr uint32_t kDescriptorSize = 200;
constexpr uint32_t kRowPrefix = 5;  // the status byte and four bytes that are 0
constexpr uint32_t kNameMax = 128;
constexpr uint32_t kMaxFields = 4096;
constexpr uint32_t kMaxRecordLength = 1u << 20;
constexpr uint32_t kCountAt = 24;  // the record count, the one header field a commit writes

// The row's status byte: live rows carry 0x04 (0x00 in older files); 0x05 is a deleted row.
constexpr uint8_t kRowLive = 0x04, kRowLiveOld = 0x00, kRowDeleted = 0x05;

struct TableHeader {
  char raw[kHeaderSize] = {};  // as read
  uint32_t count = 0;          // rows, deleted ones included
  uint32_t data_offset = 0;    // where row 1 starts
  uint32_t record_length = 0;  // the row prefix included
  bool has_memo = false;       // a field lives in the memo file
  bool has_autoinc = false;
  std::vector<FieldDesc> fields;
  // The size of a file holding exactly count rows.
  uint64_t SizeFor(uint64_t rows) const { return data_offset + rows * record_length; }
};

// Reads the header and descriptors from the start of file and checks them against each
// other (not against the file's size, nor the memo file). Ok with header filled; else the
// refusal: kErrNotATable (no signature), kErrDictionary, kErrEncrypted, kErrFieldType (a
// type code not read, the field named), kErrDamaged (header or descriptors disagree, or the
// file ends inside them; the detail says where), each with its kind and text, or kErrIo
// with the file system's kind and text. Reads only.
Status ReadTableHeader(File& file, TableHeader& header);

// The header and descriptors of a new, empty table of fields (laid out by LayOutFields),
// byte for byte what the genuine engine writes: every byte the layout does not explain is 0.
std::string EncodeNewTable(const std::vector<FieldDesc>& fields);

// The data offset of a table of nfields fields.
inline uint64_t DataOffsetFor(size_t nfields) {
  return kHeaderSize + uint64_t(kDescriptorSize) * nfields;
}

// ---- The memo file ----------------------------------------------------------------------

constexpr uint32_t kMemoHeaderSize = 1024;
constexpr uint32_t kMemoBlock = 8;
constexpr uint32_t kMemoFirstBlock = kMemoHeaderSize / kMemoBlock;  // 128
constexpr uint32_t kMemoRefSize = 9;

// The header of a new memo file: next free block 128, block size 8, the rest 0.
std::string EncodeMemoHeader();
// The next-free field (bytes 0-3, big-endian), the one field a commit writes.
constexpr uint32_t kNextFreeAt = 0;
void EncodeNextFree(char* out, uint32_t next_free);

// Checks the first bytes of a memo file (got of them read) against its size. Ok with
// next_free set; else the reason, worded for kErrMemoDamaged: a header cut short, a block
// size other than 8 (the layout of any other is not known), header bytes 8-1023 not 0, or a
// next free block before 128 or beyond the file. A file longer than next free blocks is
// accepted: its tail is memo blocks that no committed record refers to.
bool CheckMemoHeader(const char* raw, size_t got, uint64_t size, uint32_t& next_free,
                     std::string& why);

// A memo reference: starting block, length in bytes, and a last byte that is always 0.
struct MemoRef {
  uint32_t block = 0, length = 0;
  uint8_t last = 0;
  bool Empty() const { return block == 0 && length == 0 && last == 0; }  // also NULL
  uint32_t Blocks() const { return uint32_t((uint64_t(length) + kMemoBlock - 1) / kMemoBlock); }
};
inline MemoRef DecodeMemoRef(const char* p);
void EncodeMemoRef(char* p, uint32_t block, uint32_t length);

// ---- Values -----------------------------------------------------------------------------

inline uint16_t Get16(const char* p) { return uint16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8)); }
inline uint32_t Get32(const char* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
inline uint64_t Get64(const char* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return v;
}
inline void Put16(char* p, uint16_t v) { memcpy(p, &v, 2); }
inline void Put32(char* p, uint32_t v) { memcpy(p, &v, 4); }
inline void Put64(char* p, uint64_t v) { memcpy(p, &v, 8); }
// The host is little-endian on every platform we build for, as the files are.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the table format is little-endian and so are the inline field reads"
#endif

inline MemoRef DecodeMemoRef(const char* p) {
  MemoRef r;
  r.block = Get32(p);
  r.length = Get32(p + 4);
  r.last = uint8_t(p[8]);
  return r;
}

// The NULL markers of the number types: DOUBLE and CURDOUBLE, INTEGER, SHORTINT, MONEY.
constexpr uint64_t kNullDouble = 0x8000000000000020ull;
constexpr uint32_t kNullInteger = 0x80000000u;
constexpr uint16_t kNullShortInt = 0x8000u;
constexpr uint64_t kNullMoney = 0x8000000000000000ull;

inline bool AllZero(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i]) return false;
  return true;
}

// Whether the field's bytes are its type's NULL marker. Inline: a copy asks it of every
// value it converts.
inline bool IsNullValue(FieldType type, const char* p, uint32_t width) {
  switch (type) {
    case FieldType::kCharacter:
    case FieldType::kCiCharacter:
    case FieldType::kMemo:
    case FieldType::kBinary:
    case FieldType::kImage:
      return *p == '\0' && AllZero(p, width);
    case FieldType::kDouble:
    case FieldType::kCurDouble:
      return p[7] == '\x80' && Get64(p) == kNullDouble;
    case FieldType::kInteger:
      return Get32(p) == kNullInteger;
    case FieldType::kShortInt:
      return Get16(p) == kNullShortInt;
    case FieldType::kMoney:
      return Get64(p) == kNullMoney;
    case FieldType::kLogical:
      return *p == ' ';
    case FieldType::kDate:
      return Get32(p) == 0;
    case FieldType::kTime:
      return Get32(p) == 0xFFFFFFFFu;
    case FieldType::kTimestamp:
      // Genuine tables hold day 0 with milliseconds -1; one reader writes all zeros.
      return Get32(p) == 0 && (Get32(p + 4) == 0xFFFFFFFFu || Get32(p + 4) == 0);
    case FieldType::kAutoInc:
      return false;
  }
  return false;
}
// Writes the type's NULL marker (the five writable types).
void PutNullValue(FieldType type, char* p, uint32_t width);
// What a new record holds: blanks in CHARACTER, 0 in numbers, an empty memo; the read-only
// types NULL.
void PutBlankValue(FieldType type, char* p, uint32_t width);

// "YYYYMMDD" of a Julian day number (2440588 is 1970-01-01); any number gives a text.
std::string DateText(int32_t julian_day);
// "hh:mm:ss.mmm" of milliseconds since midnight.
std::string TimeText(uint32_t ms);

}  // namespace engine
}  // namespace tovin
