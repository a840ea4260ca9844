/*
 * Checks a table file and its memo file byte by byte against the layout the table's header
 * describes. CheckMemoFile validates the table header and field descriptors and collects the
 * memo-type fields. It then checks the memo header and walks every record's references in record
 * order, tracking where the next value must begin. The table is read little-endian and the memo
 * header big-endian. Values of live rows accumulate in MemoValues, and the first inconsistency
 * returns false with the message built by fail.
 */
#include "adm_check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tovin {
namespace genuine {
namespace {

constexpr uint64_t kBlockSize = 8;
constexpr uint64_t kMemoHeader = 1024;

// Bytes are taken from at + bytes - 1 down to at, so the first byte ends up least significant:
// 0x90 0x01 gives 0x0190 = 400. There is no bounds check here, so callers test sizes first.
uint64_t LE(const std::string& b, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}
// This reads four bytes with the most significant byte first. It is used only for the two words at
// the start of the memo file.
uint32_t BE(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | uint8_t(b[at + size_t(i)]);
  return v;
}

bool ReadAll(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[1 << 16];
  // The file is read in 64 KiB chunks until fread returns 0. ferror then tells a read failure from
  // a plain end of file.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The memo file's name as the engine forms it, whichever case the table's name has.
bool ReadMemoFile(const std::string& adt_path, std::string& path, std::string& bytes) {
  // This drops the last character of the table's path, so base + "m" and base + "M" are tried in
  // turn.
  const std::string base = adt_path.substr(0, adt_path.size() - 1);
  for (const char* last : {"m", "M"}) {
    path = base + last;
    if (ReadAll(path, bytes)) return true;
  }
  // When neither file can be read, the path is set to the case matching the table's last letter,
  // so the message names that one.
  path = base + (adt_path.back() == 'T' ? "M" : "m");
  return false;
}

// Only fields of these three types carry memo references. Only they are checked and reported in
// MemoValues.
bool IsMemoType(uint64_t type) { return type == 5 || type == 6 || type == 7; }

// This formats a byte as 0x and two hex digits for messages; status 4 gives "0x04".
std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

struct MemoField {
  std::string name;
  uint64_t offset;
};

}  // namespace

bool CheckMemoFile(const std::string& adt_path, MemoValues& values, std::string& message) {
  // values starts empty, so nothing from an earlier call mixes into this one.
  values = MemoValues();
  // fail sets message to "path: why" and returns false, so each check ends in one return.
  auto fail = [&message](const std::string& path, const std::string& why) {
    message = path + ": " + why;
    return false;
  };
  std::string adt;
  if (!ReadAll(adt_path, adt)) return fail(adt_path, "cannot be read");
  // The header is 400 bytes. The signature comparison covers 16 bytes, including the literal's
  // terminating NUL.
  if (adt.size() < 400 || std::memcmp(adt.data(), "Advantage Table", 16) != 0)
    return fail(adt_path, "no genuine table header");
  const uint64_t count = LE(adt, 24, 4), data_offset = LE(adt, 32, 4),
                 record_length = LE(adt, 36, 4), nfields = LE(adt, 358, 2);
  // Descriptors are 200 bytes each after the 400-byte header, so 3 fields put the data at 1000.
  // Together with the size test, this keeps every descriptor read inside the file.
  if (data_offset != 400 + 200 * nfields || data_offset > adt.size())
    return fail(adt_path, "the data offset " + std::to_string(data_offset) + " does not follow " +
                              std::to_string(nfields) + " field descriptors");
  // The file must hold exactly the header plus the records: a data offset of 1000 with 10 records
  // of 50 bytes means 1500 bytes.
  if (adt.size() != data_offset + count * record_length)
    return fail(adt_path, "holds " + std::to_string(adt.size()) + " bytes, not the " +
                              std::to_string(data_offset + count * record_length) + " of " +
                              std::to_string(count) + " records of " +
                              std::to_string(record_length));
  std::vector<MemoField> memo_fields;
  for (uint64_t i = 0; i < nfields; ++i) {
    const size_t at = size_t(400 + 200 * i);
    // Within a descriptor, the name starts at 0, the 2-byte type at 129, the 4-byte offset at 131
    // and the 4-byte length at 135.
    const uint64_t type = LE(adt, at + 129, 2), offset = LE(adt, at + 131, 4),
                   length = LE(adt, at + 135, 4);
    if (!IsMemoType(type)) continue;
    std::string name = adt.substr(at, 128);
    // The name is cut at its first NUL byte.
    name.resize(std::strlen(name.c_str()));
    // A reference is 9 bytes: a 4-byte block, a 4-byte length and a zero byte. It must start at
    // offset 5 or later and lie wholly inside the record.
    if (length != 9 || offset < 5 || offset + 9 > record_length)
      return fail(adt_path, "field \"" + name + "\": a reference of " + std::to_string(length) +
                                " bytes at " + std::to_string(offset));
    memo_fields.push_back({name, offset});
    values.fields.push_back(name);
  }
  // Bit 0x01 of byte 88 must be set exactly when at least one memo field exists; either mismatch
  // fails.
  const bool flagged = adt[88] & 0x01;
  if (flagged != !memo_fields.empty())
    return fail(adt_path, memo_fields.empty() ? "flag 0x01 at byte 88 without a memo field"
                                              : "flag 0x01 at byte 88 is not set");
  // A table with no memo field never opens a memo file.
  if (memo_fields.empty()) return true;

  std::string adm_path, adm;
  if (!ReadMemoFile(adt_path, adm_path, adm)) return fail(adm_path, "cannot be read");
  if (adm.size() < kMemoHeader)
    return fail(adm_path, "only " + std::to_string(adm.size()) + " bytes, shorter than its header");
  const uint32_t next_free = BE(adm, 0), block_size = BE(adm, 4);
  if (block_size != kBlockSize)
    return fail(adm_path, "block size " + std::to_string(block_size) + ", not 8");
  for (size_t i = 8; i < kMemoHeader; ++i)
    if (adm[i] != 0) return fail(adm_path, "header byte " + std::to_string(i) + " is not 0");
  // The file size is rounded up to whole 8-byte blocks: 1037 bytes gives (1037 + 7) / 8 = 130
  // blocks.
  const uint64_t blocks = (adm.size() + kBlockSize - 1) / kBlockSize;
  if (next_free != blocks)
    return fail(adm_path, "next free block " + std::to_string(next_free) +
                              ", but the file ends in block " + std::to_string(blocks - 1));

  // Where the next value has to start: right after the one before, from a block boundary.
  uint64_t expected = kMemoHeader / kBlockSize, end = kMemoHeader;
  // Deleted records are walked too, because their values still occupy the memo file and shape
  // where the next value starts.
  for (uint64_t r = 0; r < count; ++r) {
    const size_t record = size_t(data_offset + r * record_length);
    const unsigned status = uint8_t(adt[record]);
    // Status 0x05 passes the check here, but that row is dropped at the end of its loop.
    if (status != 0x00 && status != 0x04 && status != 0x05)
      return fail(adt_path, "row " + std::to_string(r + 1) + ": status byte " + Hex(status));
    std::vector<std::string> row;
    for (const MemoField& f : memo_fields) {
      const std::string where = "row " + std::to_string(r + 1) + ", field \"" + f.name + "\": ";
      const size_t at = size_t(record + f.offset);
      const uint64_t block = LE(adt, at, 4), length = LE(adt, at + 4, 4);
      if (adt[at + 8] != 0)
        return fail(adt_path, where + "the reference's 9th byte is " + Hex(uint8_t(adt[at + 8])));
      // An empty value must be an all-zero reference. It is kept as "" so the row stays aligned
      // with fields.
      if (length == 0) {
        if (block != 0)
          return fail(adt_path, where + "an empty value refers to block " + std::to_string(block));
        row.emplace_back();
        continue;
      }
      const std::string span =
          "block " + std::to_string(block) + ", " + std::to_string(length) + " bytes";
      if (block * kBlockSize + length > adm.size())
        return fail(adt_path, where + span + " lie beyond the end of " + adm_path);
      // The first value must start at block 128, right after the header. A value at block 127
      // overlaps the header; a later value starting before expected overlaps the previous one.
      if (block < expected)
        return fail(adt_path, where + span +
                                  (block < kMemoHeader / kBlockSize ? " overlap the header"
                                                                    : " overlap the value before"));
      // If expected is 130, a value at block 131 leaves block 130 unused and is refused.
      if (block > expected)
        return fail(adt_path, where + span + ": a gap after block " + std::to_string(expected - 1));
      // The padding between the previous value's end and this value's block must be all zero
      // bytes.
      for (uint64_t i = end; i < block * kBlockSize; ++i)
        if (adm[size_t(i)] != 0)
          return fail(adm_path, "byte " + std::to_string(i) + " after a value is not 0");
      end = block * kBlockSize + length;
      // A value at block 128 of 13 bytes sets end to 1037 and expected to 128 + 2 = 130.
      expected = block + (length + kBlockSize - 1) / kBlockSize;
      row.push_back(adm.substr(size_t(block * kBlockSize), size_t(length)));
    }
    // Deleted rows are checked but not reported.
    if (status != 0x05) values.rows.push_back(std::move(row));
  }
  // The memo file must end exactly where the last value does. With no values, end stays at 1024,
  // so only the header may be present.
  if (adm.size() != end)
    return fail(adm_path, "holds " + std::to_string(adm.size()) +
                              " bytes, but the last value ends at byte " + std::to_string(end));
  return true;
}

}  // namespace genuine
}  // namespace tovin
