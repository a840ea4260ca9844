/*
 * Builds the bytes of an Advantage-style table (.adt) and its memo file (.adm) from field and row
 * descriptions, and writes them to disk. BuildGenuineTable lays out a 400-byte header, one
 * 200-byte descriptor per field, then fixed-width records. Memo values are queued while records
 * are built, and their references are patched into the table once their blocks in the memo file
 * are placed. Options.damage can skew counts, offsets and memo layout away from a well-formed
 * file. WriteGenuineTable writes both files, or deletes a memo file beside the table when none is
 * built.
 */
#include "genuine_table_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tovin {
namespace genuine {
namespace {

constexpr uint32_t kHeaderSize = 400;
constexpr uint32_t kDescriptorSize = 200;
// Field offsets start here, so the first field always sits at offset 5 of a record.
constexpr uint32_t kPrefix = 5;  // status byte and four zero bytes before the fields
constexpr uint32_t kMemoHeaderSize = 1024;

// Overwrites in place rather than appending, so the string must already hold at least at + bytes
// bytes.
void PutLE(std::string& to, size_t at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) to[at + i] = char((value >> (8 * i)) & 0xFF);
}
// Big-endian, unlike everything else here; only the memo file header uses it.
void PutBE(std::string& to, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) to[at + i] = char((value >> (8 * (3 - i))) & 0xFF);
}
std::string LE(uint64_t value, int bytes) {
  std::string s(size_t(bytes), '\0');
  PutLE(s, 0, value, bytes);
  return s;
}

// A length of 0 falls back to the type's fixed width; a character field with no length therefore
// gets 0 and is rejected by BuildGenuineTable.
uint32_t WidthOf(const Field& f) { return f.length ? f.length : FixedWidth(f.type); }

// The in-field marker of a NULL value.
std::string NullOf(uint16_t type, uint32_t width) {
  switch (type) {
    case kLogical:
      return " ";
    case kDouble:
    case kCurDouble:
      return LE(0x8000000000000020ull, 8);
    case kInteger:
      return LE(0x80000000u, 4);
    case kShortInt:
      return LE(0x8000u, 2);
    case kTime:
      return LE(0xFFFFFFFFu, 4);
    case kTimestamp:
      return LE(0xFFFFFFFF00000000ull, 8);  // day 0, milliseconds -1
    case kMoney:
    case kLongLong:
      return LE(0x8000000000000000ull, 8);
    // Types without a marker of their own, such as CHARACTER or DATE, get all NUL bytes across
    // their width.
    default:
      return std::string(width, '\0');
  }
}

bool Whole(double n, double lo, double hi, int64_t& out) {
  // The negated range test also rejects NaN. For example, 3.0 gives 3, while 2.5 or a value out of
  // range gives false.
  if (!(n >= lo && n <= hi) || n != std::trunc(n)) return false;
  out = int64_t(n);
  return true;
}

// The field's bytes for a number; false when the type cannot hold it.
bool NumberBytes(uint16_t type, double n, std::string& out) {
  int64_t v;
  switch (type) {
    case kDouble:
    case kCurDouble: {
      uint64_t bits;
      // The bit pattern is copied unchanged, so every double, NaN included, is accepted.
      std::memcpy(&bits, &n, 8);
      out = LE(bits, 8);
      return true;
    }
    case kInteger:
    case kDate:
      if (!Whole(n, -2147483648.0, 2147483647.0, v)) return false;
      out = LE(uint64_t(v), 4);
      return true;
    case kShortInt:
      if (!Whole(n, -32768, 32767, v)) return false;
      out = LE(uint64_t(v), 2);
      return true;
    case kAutoInc:
    case kTime:
      if (!Whole(n, 0, 4294967295.0, v)) return false;
      out = LE(uint64_t(v), 4);
      return true;
    case kTimestamp: {
      if (!Whole(n, -9.0e15, 9.0e15, v)) return false;
      // Floor division, so negative stamps land on the previous day. For v = -1: day = -((1 +
      // 86399999) / 86400000) = -1, and the millisecond part is -1 + 86400000 = 86399999.
      const int64_t day = v >= 0 ? v / 86400000 : -((-v + 86399999) / 86400000);
      out = LE(uint64_t(day), 4) + LE(uint64_t(v - day * 86400000), 4);
      return true;
    }
    case kMoney:
      // Money is stored scaled by 10000 and rounded: 1.23456 becomes 12346.
      if (!Whole(std::round(n * 10000), -9.2e18, 9.2e18, v)) return false;
      out = LE(uint64_t(v), 8);
      return true;
    case kLongLong:
      if (!Whole(n, -9.2e18, 9.2e18, v)) return false;
      out = LE(uint64_t(v), 8);
      return true;
    case kLogical:
      // Every nonzero number reads as true.
      out = n != 0 ? "T" : "F";
      return true;
    default:
      return false;
  }
}

struct PendingMemo {
  size_t record_at;  // of the reference, within the .adt
  std::string data;
};

}  // namespace

// A result of 0 means the width must come from the field's length.
uint32_t FixedWidth(uint16_t type) {
  switch (type) {
    case kLogical:
      return 1;
    case kCompactDate:
      return 3;
    case kDate:
    case kInteger:
    case kTime:
    case kAutoInc:
      return 4;
    case kMemo:
    case kBinary:
    case kImage:
      return 9;
    case kShortInt:
      return 2;
    case kDouble:
    case kTimestamp:
    case kCurDouble:
    case kMoney:
    case kLongLong:
      return 8;
    default:
      return 0;
  }
}

bool InMemoFile(uint16_t type) { return type == kMemo || type == kBinary || type == kImage; }

std::string MemoPath(const std::string& adt_path) {
  std::string p = adt_path;
  const size_t n = p.size();
  if (n < 4 || p[n - 4] != '.' || (p[n - 3] | 0x20) != 'a' || (p[n - 2] | 0x20) != 'd' ||
      (p[n - 1] | 0x20) != 't')
    return p + ".adm";
  // Only the last letter's case is followed: 'T' gives 'M', any other 't' gives 'm'.
  p.back() = p.back() == 'T' ? 'M' : 'm';
  return p;
}

// The nine reference bytes: first block, byte length, then one extra byte.
std::string MemoRef(uint32_t block, uint32_t length, uint8_t ninth) {
  return LE(block, 4) + LE(length, 4) + std::string(1, char(ninth));
}

// Worked example: 2000-01-01 gives a=1, y=6799, m=10, and 1 + 306 + 2481635 + 1699 - 67 + 16 -
// 32045 = 2451545.
int32_t JulianDay(int year, int month, int day) {
  // The usual count from March, so that the leap day ends a year.
  const int a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool BuildGenuineTable(const std::vector<Field>& fields, const std::vector<Row>& rows,
                       const Options& options, Files& files, std::string& message) {
  const Damage& damage = options.damage;
  const uint32_t nfields = uint32_t(fields.size());
  std::vector<uint32_t> offsets;
  uint32_t record_length = kPrefix;
  bool memo_fields = false, autoinc_field = false;
  for (const Field& f : fields) {
    // The name fills descriptor bytes 0 to 127 of the zeroed buffer, and the type follows at byte
    // 129.
    if (f.name.size() > 128 || f.name.find('\0') != std::string::npos)
      return (message = "field \"" + f.name + "\": a name holds 1 to 128 bytes, no NUL", false);
    // The width is stored in two bytes at descriptor offset 135, hence the 0xFFFF limit.
    if (WidthOf(f) == 0 || WidthOf(f) > 0xFFFF)
      return (message = "field \"" + f.name + "\": no length given", false);
    offsets.push_back(record_length);
    record_length += WidthOf(f);
    memo_fields |= InMemoFile(f.type);
    autoinc_field |= f.type == kAutoInc;
  }
  // With three fields, for example, records start at 400 + 600 = 1000.
  const uint32_t data_offset = kHeaderSize + kDescriptorSize * nfields;
  // The header may declare a length other than the real one; every record is later cut or
  // zero-extended to this stored length.
  const uint32_t stored_length = uint32_t(int64_t(record_length) + damage.record_length_skew);

  std::string& adt = files.adt;
  // The header and descriptors start as zeros, so any byte not written below stays NUL.
  adt.assign(data_offset, '\0');
  std::memcpy(&adt[0], "Advantage Table", 16);  // with its NUL
  PutLE(adt, 20, 1, 4);
  PutLE(adt, 24, uint64_t(int64_t(rows.size()) + damage.count_skew), 4);
  PutLE(adt, 32, data_offset, 4);
  PutLE(adt, 36, stored_length, 4);
  if (damage.password_check)
    for (int i = 56; i < 76; ++i) adt[size_t(i)] = char(0x5A ^ (i * 37));
  // Bit 0 marks memo-file fields and bit 1 an autoincrement field; extra_flags are ORed in.
  adt[88] = char((memo_fields ? 0x01 : 0) | (autoinc_field ? 0x02 : 0) | options.extra_flags);
  if (damage.dictionary_path.size() > 259)
    return (message = "a dictionary path holds at most 259 bytes", false);
  // Bytes 92 to 350 at most, so the path never reaches the field count fields at 356.
  std::memcpy(&adt[92], damage.dictionary_path.data(), damage.dictionary_path.size());
  PutLE(adt, 356, 4, 2);
  PutLE(adt, 358, uint64_t(int64_t(nfields) + damage.field_count_skew), 2);
  for (uint32_t i = 0; i < nfields; ++i) {
    const Field& f = fields[i];
    const size_t at = kHeaderSize + size_t(kDescriptorSize) * i;
    std::memcpy(&adt[at], f.name.data(), f.name.size());
    PutLE(adt, at + 129, f.type, 2);
    // The offset skew applies only to the last field's descriptor.
    const int64_t skew = i + 1 == nfields ? damage.offset_skew : 0;
    PutLE(adt, at + 131, uint64_t(int64_t(offsets[i]) + skew), 4);
    PutLE(adt, at + 135, WidthOf(f), 2);
    if (i == 0) PutLE(adt, at + 137, damage.bytes_137, 2);
    // A negative decimals value means the default: 4 for MONEY, 0 otherwise.
    PutLE(adt, at + 139, uint64_t(f.decimals >= 0 ? f.decimals : f.type == kMoney ? 4 : 0), 2);
  }

  int64_t largest_autoinc = -1;
  std::vector<PendingMemo> memos;
  for (size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.cells.size() > nfields)
      return (message = "row " + std::to_string(r + 1) + ": more values than fields", false);
    std::string record(record_length, '\0');
    record[0] = char(row.status);
    for (uint32_t i = 0; i < nfields; ++i) {
      const Field& f = fields[i];
      const uint32_t width = WidthOf(f);
      // Rows with fewer cells than fields treat the rest as NULL.
      const Cell cell = i < row.cells.size() ? row.cells[i] : Cell::Null();
      const std::string where = "row " + std::to_string(r + 1) + ", field \"" + f.name + "\": ";
      std::string bytes;
      switch (cell.kind) {
        case Cell::Kind::kNull:
          bytes = NullOf(f.type, width);
          break;
        case Cell::Kind::kRaw:
          if (cell.bytes.size() != width)
            return (message = where + "raw bytes must fill the field", false);
          bytes = cell.bytes;
          break;
        case Cell::Kind::kNumber:
          if (!NumberBytes(f.type, cell.number, bytes))
            return (message = where + "the type cannot hold the number", false);
          if (f.type == kAutoInc) largest_autoinc = std::max(largest_autoinc, int64_t(cell.number));
          break;
        case Cell::Kind::kText:
        case Cell::Kind::kMemo:
          if (InMemoFile(f.type)) {
            // The reference's position is adt.size() + offsets[i] because this record will be
            // appended at the current end of adt.
            bytes = std::string(9, '\0');  // empty: no blocks, as NULL
            // A reference the shortened record has no room for is left out.
            if (!cell.bytes.empty() && offsets[i] + 9 <= stored_length)
              memos.push_back({adt.size() + offsets[i], cell.bytes});
          } else if (cell.kind == Cell::Kind::kText &&
                     (f.type == kCharacter || f.type == kCiCharacter || f.type == kLogical)) {
            if (cell.bytes.size() > width) return (message = where + "the text is too long", false);
            bytes = cell.bytes + std::string(width - cell.bytes.size(), ' ');
          } else {
            return (message = where + "the type holds no text", false);
          }
          break;
      }
      // Exactly width bytes are copied; every branch above yields that many.
      std::memcpy(&record[offsets[i]], bytes.data(), width);
    }
    record.resize(stored_length, '\0');
    adt += record;
  }
  // The option wins. Otherwise the value is the largest autoincrement written plus one, which is 0
  // when no row set one (-1 + 1), or 0 without such a field.
  const int64_t autoinc_next = options.autoinc_next >= 0 ? options.autoinc_next
                               : autoinc_field           ? largest_autoinc + 1
                                                         : 0;
  PutLE(adt, 80, uint64_t(autoinc_next), 4);

  // The memo file: a header of its own, then each value from a block boundary on, one after
  // the other in record order, the last one not padded out.
  files.has_adm = (memo_fields || options.memo_file) && !damage.no_memo_file;
  files.adm.clear();
  const uint32_t bs = options.block_size;
  // Checked even when no memo file is built, so a zero block size always fails.
  if (bs == 0) return (message = "a block size of 0", false);
  if (files.has_adm) {
    std::string& adm = files.adm;
    // The header is at least 1024 bytes, rounded up to whole blocks: block size 512 gives 1024,
    // 600 gives 1200, 2048 gives 2048.
    const uint32_t header = std::max(kMemoHeaderSize, bs);
    adm.assign((header + bs - 1) / bs * bs, '\0');
    // By default the first value starts at the first block after the header.
    uint64_t block = damage.first_block ? damage.first_block : adm.size() / bs;
    if (damage.reverse) std::reverse(memos.begin(), memos.end());
    for (size_t m = 0; m < memos.size(); ++m) {
      const PendingMemo& memo = memos[m];
      if (m > 0) block += damage.gap_blocks;
      const uint64_t at = block * bs;
      adm.resize(std::max<uint64_t>(adm.size(), at + memo.data.size()), '\0');
      adm.replace(at, memo.data.size(), memo.data);
      // Each value but the last is padded with the slack byte up to its block boundary; the last
      // is padded only when pad_last_block is set.
      if (m + 1 < memos.size() || damage.pad_last_block) {
        const uint64_t end = at + memo.data.size(), boundary = (end + bs - 1) / bs * bs;
        adm.resize(std::max<uint64_t>(adm.size(), boundary), '\0');
        std::fill(adm.begin() + int64_t(end), adm.begin() + int64_t(boundary), damage.slack);
      }
      // Patches the NUL placeholder written earlier with the value's block and length.
      adt.replace(memo.record_at, 9,
                  MemoRef(uint32_t(block), uint32_t(memo.data.size()), damage.ninth_byte));
      // Advances by the blocks the value spans; a value of 100 bytes in 512-byte blocks takes one
      // block.
      block += (memo.data.size() + bs - 1) / bs;
    }
    // The next free block follows from the file's size, rounded up to whole blocks.
    const uint64_t next_free = (adm.size() + bs - 1) / bs;
    PutBE(adm, 0, damage.next_free >= 0 ? uint32_t(damage.next_free) : uint32_t(next_free));
    PutBE(adm, 4, bs);
    // An offset of 0 means no header byte is set.
    if (damage.header_byte_at && damage.header_byte_at < adm.size()) adm[damage.header_byte_at] = 1;
  }

  adt += damage.after_rows;
  // The cut never exceeds the table's size, so it can at most empty it.
  adt.resize(adt.size() - std::min<size_t>(adt.size(), damage.cut));
  return true;
}

namespace {

bool WriteFile(const std::string& path, const std::string& bytes, std::string& message) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return (message = path + ": cannot be written", false);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file counts as written only if every byte was written and the close succeeded.
  if (std::fclose(f) != 0 || !written) return (message = path + ": cannot be written", false);
  return true;
}

}  // namespace

bool WriteGenuineTable(const std::string& path, const std::vector<Field>& fields,
                       const std::vector<Row>& rows, const Options& options, std::string& message) {
  Files files;
  if (!BuildGenuineTable(fields, rows, options, files, message)) return false;
  if (!WriteFile(path, files.adt, message)) return false;
  const std::string adm = MemoPath(path);
  if (files.has_adm) return WriteFile(adm, files.adm, message);
  // The removal's result is ignored, so it is harmless when no such file exists.
  std::remove(adm.c_str());  // none beside this table, as with the genuine engine
  return true;
}

}  // namespace genuine
}  // namespace tovin
