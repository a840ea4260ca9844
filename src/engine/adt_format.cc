// The genuine table and memo file layout: the header map, the descriptor map, the type
// table, the checks a header must pass, the encoders of a new table, and the values. What
// each byte is, and how sure that is, is in docs/table-format.md.
#include "engine/adt_format.h"

#include <cstdio>

#include "engine/errors.h"

namespace tovin {
namespace engine {
namespace {

// Header bytes.
constexpr char kSignature[16] = "Advantage Table";  // 15 letters and their NUL
// EncodeNewTable writes 1 here; ReadTableHeader does not read or check it.
constexpr uint32_t kOneAt = 20;                     // always 1
// ReadTableHeader accepts only DataOffsetFor(the field count), so the descriptors fill exactly the
// space between the header and the first record.
constexpr uint32_t kDataOffsetAt = 32;
constexpr uint32_t kRecordLengthAt = 36;
// ReadTableHeader refuses the table as encrypted if any byte from 56 up to 75 is nonzero.
constexpr uint32_t kPasswordFrom = 56,
                   kPasswordTo = 76;  // set only in a table that may be encrypted
// EncodeNewTable sets only kFlagMemo here, and only when some field's values live in the memo
// file.
constexpr uint32_t kFlagsAt = 88;
// Any nonzero byte here makes ReadTableHeader refuse the table. It reports the path up to the
// first NUL or 260 bytes.
constexpr uint32_t kDictionaryFrom = 92, kDictionaryTo = 352;  // a data dictionary's path
constexpr uint32_t kFourAt = 356;                              // always 4
// This is a 16-bit count, and ReadTableHeader accepts only 1 to kMaxFields.
constexpr uint32_t kFieldCountAt = 358;
constexpr uint8_t kFlagMemo = 0x01;

// Descriptor bytes.
constexpr uint32_t kTypeAt = 129;
// These positions are inside each kDescriptorSize-byte descriptor, and the descriptors follow the
// kHeaderSize-byte header in field order.
constexpr uint32_t kOffsetAt = 131;
constexpr uint32_t kLengthAt = 135;  // 2 bytes; 137-138, its upper half, are 0
constexpr uint32_t kDecimalsAt = 139;

// A nonzero width fixes the length. LayOutFields overwrites a given length with it, and
// ReadTableHeader refuses a descriptor whose length differs.
struct TypeInfo {
  FieldType type;
  const char* word;
  uint32_t width;  // 0: the descriptor's length, at least 1
};
// Lookups scan this array, so its order does not matter. A stored code that matches no entry is
// refused as kErrFieldType.
const TypeInfo kTypes[] = {
    {FieldType::kCharacter, "CHARACTER", 0},
    {FieldType::kMemo, "MEMO", kMemoRefSize},
    {FieldType::kDouble, "DOUBLE", 8},
    {FieldType::kInteger, "INTEGER", 4},
    {FieldType::kShortInt, "SHORTINT", 2},
    {FieldType::kLogical, "LOGICAL", 1},
    {FieldType::kDate, "DATE", 4},
    {FieldType::kBinary, "BINARY", kMemoRefSize},
    {FieldType::kImage, "IMAGE", kMemoRefSize},
    {FieldType::kTime, "TIME", 4},
    {FieldType::kTimestamp, "TIMESTAMP", 8},
    {FieldType::kAutoInc, "AUTOINC", 4},
    {FieldType::kCurDouble, "CURDOUBLE", 8},
    {FieldType::kMoney, "MONEY", 8},
    {FieldType::kCiCharacter, "CICHARACTER", 0},
};

// Compares the raw 16-bit code from a descriptor with each enum value; nullptr when none matches.
const TypeInfo* InfoOf(uint32_t code) {
  for (const TypeInfo& t : kTypes)
    if (uint32_t(t.type) == code) return &t;
  return nullptr;
}

// Most significant byte first: the bytes 00 00 00 08 give 8. Only the memo header is read this
// way.
uint32_t GetBE32(const char* p) {
  return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 |
         uint32_t(uint8_t(p[2])) << 8 | uint32_t(uint8_t(p[3]));
}

// Only a is folded to upper case, so b must already be upper case, as the words in kTypes are:
// "double" matches "DOUBLE".
bool SameWord(const std::string& a, const char* b) {
  if (a.size() != strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (x != b[i]) return false;
  }
  return true;
}

// Five digits at most keep v at or below 99999, so it cannot overflow. Signs, blanks and empty
// text are refused.
bool ParseNumber(const std::string& s, uint32_t& v) {
  if (s.empty() || s.size() > 5) return false;
  v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint32_t(c - '0');
  }
  return true;
}

// Control bytes become '?' so that a damaged name cannot break a message. Bytes of 0x80 and above
// pass unchanged.
std::string Printable(const std::string& name) {
  std::string out;
  for (char c : name) out += (uint8_t(c) < 0x20) ? '?' : c;
  return out;
}

}  // namespace

// Folds only ASCII a to z: "Name" equals "NAME", but other bytes must match exactly.
bool SameNameNoCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

// An unknown type gives the empty text, never null.
const char* TypeWord(FieldType type) {
  const TypeInfo* t = InfoOf(uint32_t(type));
  return t ? t->word : "";
}

// Checks the fields and lays them out in order from kRowPrefix, with no gaps. For example,
// CHARACTER 10 then INTEGER gives offsets kRowPrefix and kRowPrefix+10, and a record of
// kRowPrefix+14. It changes lengths and decimals in place.
bool LayOutFields(std::vector<FieldDesc>& fields, std::string& message) {
  if (fields.empty()) return (message = "A table needs at least one field.", false);
  if (fields.size() > kMaxFields) return (message = "A table has at most 4096 fields.", false);
  uint32_t offset = kRowPrefix;
  for (size_t i = 0; i < fields.size(); ++i) {
    FieldDesc& f = fields[i];
    // Commas and semicolons would split a definition in ParseFieldDefinitions. A NUL would cut the
    // name short, because names are read back with strnlen.
    if (f.name.empty() || f.name.size() > kNameMax ||
        f.name.find_first_of(std::string(",;\0", 3)) != std::string::npos)
      return (message = "Invalid field name \"" + f.name + "\".", false);
    // Each name is compared with all earlier ones, ignoring ASCII case, so "Code" after "CODE"
    // fails.
    for (size_t j = 0; j < i; ++j)
      if (SameNameNoCaseAscii(fields[j].name, f.name))
        return (message = "The field \"" + f.name + "\" is defined twice.", false);
    if (!IsWritable(f.type))
      return (message = "The field \"" + f.name + "\" is of a type this engine does not create.",
              false);
    if (f.type == FieldType::kCharacter && f.length == 0)
      return (message = "The field \"" + f.name + "\" needs a length.", false);
    // The descriptor holds one length, the bytes in the record: a fixed type's own width.
    const uint32_t width = InfoOf(uint32_t(f.type))->width;
    // A length given for a fixed type is ignored: an INTEGER given 10 becomes 4.
    if (width) f.length = uint16_t(width);
    // Decimals are kept only for DOUBLE; every other type stores 0.
    if (f.type != FieldType::kDouble) f.decimals = 0;
    f.offset = offset;
    f.width = f.length;
    offset += f.width;
    // This is checked after each field, so the sum stops growing once it passes the limit.
    if (offset > kMaxRecordLength)
      return (message = "The record would be longer than 1048576 bytes.", false);
  }
  return true;
}

// Reads rows of "name,TYPE,length,decimals" separated by ';', such as
// "Code,CHARACTER,10,0;Amount,DOUBLE,8,2". Empty text, or a trailing ';', gives an empty row,
// which is refused.
bool ParseFieldDefinitions(const std::string& text, std::vector<FieldDesc>& fields,
                           std::string& message) {
  fields.clear();
  size_t start = 0;
  // Uses <= so the row after the last ';' (or the only row) is read too.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    std::vector<std::string> parts;
    size_t p = 0;
    // Empty pieces are kept, so "a,,1,0" still has four parts, with an empty type that matches
    // nothing.
    while (true) {
      size_t comma = row.find(',', p);
      parts.push_back(row.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
      if (comma == std::string::npos) break;
      p = comma + 1;
    }
    FieldDesc f;
    uint32_t length = 0, decimals = 0;
    bool known = false;
    // Without exactly four parts, known stays false. The || in the next check then stops before
    // parts[2] or parts[3] is indexed.
    if (parts.size() == 4)
      for (const TypeInfo& t : kTypes)
        if (IsWritable(t.type) && SameWord(parts[1], t.word)) f.type = t.type, known = true;
    // The limit of 65535 keeps the uint16_t casts below exact.
    if (!known || !ParseNumber(parts[2], length) || !ParseNumber(parts[3], decimals) ||
        length > 65535 || decimals > 65535) {
      message = "Invalid field definition \"" + row + "\".";
      return false;
    }
    f.name = parts[0];
    f.length = uint16_t(length);
    f.decimals = uint16_t(decimals);
    fields.push_back(f);
    start = end + 1;
  }
  // The names, duplicates, CHARACTER lengths, widths and the record length are all checked here.
  return LayOutFields(fields, message);
}

// ---- The table file ---------------------------------------------------------------------

Status ReadTableHeader(File& file, TableHeader& th) {
  // Resets th so that a failed read leaves no fields from an earlier call.
  th = TableHeader();
  auto fail = [](uint32_t code, const std::string& detail = std::string()) {
    return EngineError(code, detail);
  };
  // A read failure keeps its kind and text but takes the code kErrIo.
  auto io = [](const Status& s) { return Status::Error(s.kind(), kErrIo, s.text()); };
  char* h = th.raw;
  size_t got = 0;
  Status s = file.Read(0, kHeaderSize, h, got);
  if (!s.ok()) return io(s);
  // The signature is checked before the length, so a short file that is not a table gets
  // kErrNotATable rather than kErrDamaged.
  if (got < sizeof kSignature || memcmp(h, kSignature, sizeof kSignature) != 0)
    return fail(kErrNotATable);
  if (got < kHeaderSize) return fail(kErrDamaged, "Its header is cut short.");
  // What the genuine engine refuses to open without more than the file (a dictionary, a
  // password) is refused here too, before anything else of it is believed.
  if (!AllZero(h + kDictionaryFrom, kDictionaryTo - kDictionaryFrom)) {
    std::string path(h + kDictionaryFrom, strnlen(h + kDictionaryFrom, 260));
    return fail(kErrDictionary, "The dictionary named in it: " + Printable(path) + ".");
  }
  if (!AllZero(h + kPasswordFrom, kPasswordTo - kPasswordFrom)) return fail(kErrEncrypted);
  // The record count is taken as stored, without a check here.
  th.count = Get32(h + kCountAt);
  th.data_offset = Get32(h + kDataOffsetAt);
  th.record_length = Get32(h + kRecordLengthAt);
  const uint32_t nfields = Get16(h + kFieldCountAt);
  if (nfields == 0 || nfields > kMaxFields)
    return fail(kErrDamaged, "It counts " + std::to_string(nfields) + " fields.");
  if (th.data_offset != DataOffsetFor(nfields))
    return fail(kErrDamaged, "Its data offset " + std::to_string(th.data_offset) +
                                 " does not agree with its " + std::to_string(nfields) +
                                 " fields.");
  // A record must hold more than its prefix: at least one field byte.
  if (th.record_length <= kRowPrefix || th.record_length > kMaxRecordLength)
    return fail(kErrDamaged,
                "Its record length " + std::to_string(th.record_length) + " is not possible.");
  std::string desc(size_t(nfields) * kDescriptorSize, '\0');
  s = file.Read(kHeaderSize, desc.size(), &desc[0], got);
  if (!s.ok()) return io(s);
  if (got != desc.size()) return fail(kErrDamaged, "Its field descriptors are cut short.");
  // offset is where the next field must start: each field begins right after the one before it.
  uint32_t offset = kRowPrefix;
  for (uint32_t i = 0; i < nfields; ++i) {
    const char* d = &desc[size_t(kDescriptorSize) * i];
    FieldDesc f;
    // Names are NUL-padded; a name of the full kNameMax bytes has no NUL.
    f.name.assign(d, strnlen(d, kNameMax));
    const std::string which = "The field " + std::to_string(i + 1) +
                              (f.name.empty() ? std::string() : " (" + Printable(f.name) + ")");
    if (f.name.empty()) return fail(kErrDamaged, which + " has no name.");
    const uint32_t code = Get16(d + kTypeAt);
    const TypeInfo* type = InfoOf(code);
    if (!type) return fail(kErrFieldType, which + " has type code " + std::to_string(code) + ".");
    f.type = type->type;
    const uint32_t at = Get32(d + kOffsetAt);
    f.length = Get16(d + kLengthAt);
    f.decimals = Get16(d + kDecimalsAt);
    f.width = f.length;
    f.offset = at;
    // The length is stored in 32 bits, but only 16 are used, so bytes 137 and 138 must be 0.
    if (Get16(d + kLengthAt + 2) != 0)
      return fail(kErrDamaged, which + " has bytes set in the upper half of its length.");
    if (at != offset)
      return fail(kErrDamaged, which + " starts at " + std::to_string(at) + ", not at " +
                                   std::to_string(offset) + " after the fields before it.");
    // Zero is never valid; fixed types must match their width, so an INTEGER of 8 bytes is
    // refused.
    if (f.length == 0 || (type->width && f.length != type->width))
      return fail(kErrDamaged, which + " is " + std::to_string(f.length) + " bytes long, which a " +
                                   type->word + " field cannot be.");
    offset += f.width;
    // The field is not kept. Because offset now exceeds the record length, the check after the
    // loop reports it.
    if (offset > th.record_length) break;  // told below, with the lengths
    th.has_memo = th.has_memo || InMemoFile(f.type);
    th.has_autoinc = th.has_autoinc || f.type == FieldType::kAutoInc;
    th.fields.push_back(std::move(f));
  }
  // Also catches a record length larger than the fields need.
  if (offset != th.record_length)
    return fail(kErrDamaged, "Its record length " + std::to_string(th.record_length) +
                                 " does not agree with its fields, which need " +
                                 std::to_string(offset) + " bytes.");
  return Status();
}

// Uses the offset and width that LayOutFields assigned. The zero-filled result is the header plus
// the descriptors, with a record count of 0 and no rows.
std::string EncodeNewTable(const std::vector<FieldDesc>& fields) {
  std::string out(size_t(DataOffsetFor(fields.size())), '\0');
  char* h = &out[0];
  bool memo = false;
  uint32_t length = kRowPrefix;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    char* d = h + kHeaderSize + kDescriptorSize * i;
    // Names longer than kNameMax are cut; shorter ones keep the zero padding from the string's
    // initial fill.
    memcpy(d, f.name.data(), std::min<size_t>(f.name.size(), kNameMax));
    Put16(d + kTypeAt, uint16_t(f.type));
    Put32(d + kOffsetAt, f.offset);
    Put16(d + kLengthAt, f.length);
    Put16(d + kDecimalsAt, f.decimals);
    length += f.width;
    memo = memo || InMemoFile(f.type);
  }
  // Copies 16 bytes, the terminating NUL included, which is what ReadTableHeader compares.
  memcpy(h, kSignature, sizeof kSignature);
  Put32(h + kOneAt, 1);
  Put32(h + kCountAt, 0);
  Put32(h + kDataOffsetAt, uint32_t(out.size()));
  Put32(h + kRecordLengthAt, length);
  h[kFlagsAt] = memo ? char(kFlagMemo) : 0;
  Put16(h + kFourAt, 4);
  Put16(h + kFieldCountAt, uint16_t(fields.size()));
  return out;
}

// ---- The memo file ----------------------------------------------------------------------

void EncodeNextFree(char* out, uint32_t next_free) {
  // Most significant byte first, the inverse of GetBE32: 0x00000080 becomes 00 00 00 80.
  out[0] = char(next_free >> 24);
  out[1] = char(next_free >> 16);
  out[2] = char(next_free >> 8);
  out[3] = char(next_free);
}

// A new memo file's header is all zeros except the first free block (kMemoFirstBlock) and the
// block size at byte 4; CheckMemoHeader accepts it.
std::string EncodeMemoHeader() {
  std::string out(kMemoHeaderSize, '\0');
  EncodeNextFree(&out[kNextFreeAt], kMemoFirstBlock);
  EncodeNextFree(&out[4], kMemoBlock);  // the block size, big-endian like the next free block
  return out;
}

bool CheckMemoHeader(const char* raw, size_t got, uint64_t size, uint32_t& next_free,
                     std::string& why) {
  // Both the bytes read and the file's size must cover the header.
  if (got < kMemoHeaderSize || size < kMemoHeaderSize)
    return (why = "Its header is cut short.", false);
  const uint32_t block = GetBE32(raw + 4);
  if (block != kMemoBlock)
    return (why = "Its block size is " + std::to_string(block) + "; only 8 is read.", false);
  // A list of freed blocks or a mark of another memo layout would be here: neither is known.
  if (!AllZero(raw + 8, kMemoHeaderSize - 8))
    return (why = "Its header holds data this engine does not know (bytes 8 to 1023).", false);
  next_free = GetBE32(raw + kNextFreeAt);
  // Rounds up: a file of 1030 bytes with blocks of 8 has 129 blocks. next_free may equal that
  // count (the next write appends) but not exceed it.
  const uint64_t blocks_in_file = (size + kMemoBlock - 1) / kMemoBlock;
  if (next_free < kMemoFirstBlock || next_free > blocks_in_file)
    return (why = "Its next free block " + std::to_string(next_free) + " lies " +
                  (next_free < kMemoFirstBlock ? "inside its header." : "beyond its end (") +
                  (next_free < kMemoFirstBlock
                       ? std::string()
                       : std::to_string(blocks_in_file) + " blocks of 8 bytes)."),
            false);
  return true;
}

// Stores the first block, then the length in bytes, then a zero byte at 8.
void EncodeMemoRef(char* p, uint32_t block, uint32_t length) {
  Put32(p, block);
  Put32(p + 4, length);
  p[8] = 0;
}

// ---- Values -----------------------------------------------------------------------------

void PutNullValue(FieldType type, char* p, uint32_t width) {
  switch (type) {
    case FieldType::kDouble:
    case FieldType::kCurDouble:
      return Put64(p, kNullDouble);
    case FieldType::kInteger:
      return Put32(p, kNullInteger);
    case FieldType::kShortInt:
      return Put16(p, kNullShortInt);
    case FieldType::kMoney:
      return Put64(p, kNullMoney);
    case FieldType::kLogical:
      *p = ' ';
      return;
    case FieldType::kTime:
      return Put32(p, 0xFFFFFFFFu);
    case FieldType::kTimestamp:
      Put32(p, 0);
      return Put32(p + 4, 0xFFFFFFFFu);
    default:
      memset(p, 0, width);
  }
}

// Blank differs from null: CHARACTER is checked before IsWritable and gets spaces, other writable
// types and AUTOINC get zeros, and the rest get their null pattern.
void PutBlankValue(FieldType type, char* p, uint32_t width) {
  if (type == FieldType::kCharacter) return (void)memset(p, ' ', width);
  if (IsWritable(type)) return (void)memset(p, 0, width);
  if (type == FieldType::kAutoInc) return (void)memset(p, 0, width);
  PutNullValue(type, p, width);
}

// Turns a Julian day number into YYYYMMDD. For 2456479, n=69, i=13, j=5 and l3=0, giving day 5,
// month 7, year 2013: "20130705".
std::string DateText(int32_t julian_day) {
  // Fliegel and Van Flandern's conversion, in 64 bits so that no stored number overflows.
  const int64_t l0 = int64_t(julian_day) + 68569;
  const int64_t n = 4 * l0 / 146097;
  const int64_t l1 = l0 - (146097 * n + 3) / 4;
  const int64_t i = 4000 * (l1 + 1) / 1461001;
  const int64_t l2 = l1 - 1461 * i / 4 + 31;
  const int64_t j = 80 * l2 / 2447;
  const int64_t day = l2 - 2447 * j / 80;
  const int64_t l3 = j / 11;
  const int64_t month = j + 2 - 12 * l3;
  const int64_t year = 100 * (n - 49) + i + l3;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04lld%02lld%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return buf;
}

// Milliseconds become hh:mm:ss.mmm: 45296789 gives "12:34:56.789". Hours are not wrapped at 24.
std::string TimeText(uint32_t ms) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", unsigned(ms / 3600000),
                unsigned(ms / 60000 % 60), unsigned(ms / 1000 % 60), unsigned(ms % 1000));
  return buf;
}

}  // namespace engine
}  // namespace tovin
