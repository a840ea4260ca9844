/*
 * Turns a pass's intent record into text and back, and lists the tables a rebuild may touch.
 * EncodeIntent writes a version line, four "key value" lines and a CRC-32 of those exact bytes.
 * DecodeIntent reads the lines in the same fixed order, recomputes the CRC and only then parses
 * the fields. The fields go into a local copy, so the caller's intent changes only when every
 * check passes.
 */
#include "update/tables/intent.h"

#include <cstdio>
#include <cstdlib>

namespace tovin {
namespace {

constexpr int kVersion = 1;

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    // Reflected CRC-32 (polynomial 0xEDB88320): 0u - (crc & 1u) is all ones when the low bit is
    // set and zero otherwise, so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string Hex(uint32_t v) {
  char buf[16];
  // Always eight lowercase digits; DecodeIntent compares the stored CRC as text, so any other
  // casing or width would fail.
  std::snprintf(buf, sizeof buf, "%08x", v);
  return buf;
}

// The value of the line "key value" at the front of text from at; advances at.
bool Line(const std::string& text, size_t& at, const std::string& key, std::string& value) {
  const size_t end = text.find('\n', at);
  // A last line without its newline counts as torn.
  if (end == std::string::npos) return false;
  const std::string line = text.substr(at, end - at);
  // Matching the key with its space keeps a key from matching a longer one that starts with it.
  if (line.compare(0, key.size() + 1, key + " ") != 0) return false;
  value = line.substr(key.size() + 1);
  at = end + 1;
  return true;
}

}  // namespace

bool IsPassFile(const std::string& name) {
  static const char kPrefix[] = "zztmp";
  if (name.size() < sizeof kPrefix - 1) return false;
  // OR-ing 0x20 lowercases ASCII letters, so "ZzTmpNew.adt" matches the lowercase prefix.
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i)
    if ((name[i] | 0x20) != kPrefix[i]) return false;
  return true;
}

const std::vector<std::string>& DataFolderRebuildOrder() {
  static const std::vector<std::string> tables = {"System.adt",   "Address.adt", "Family.adt",
                                                  "Child.adt",    "Address.adt", "FeeLevy.adt",
                                                  "ActualTs.adt", "CldBoTs.adt"};
  return tables;
}

const std::vector<std::string>& SystemFolderRebuilds() {
  static const std::vector<std::string> tables = {"Version.adt"};
  return tables;
}

const char* PhaseName(PassPhase phase) {
  switch (phase) {
    case PassPhase::kCreate:
      return "create";
    case PassPhase::kCopy:
      return "copy";
    case PassPhase::kSwap:
      return "swap";
  }
  // Reached only for a value outside the enum; the empty phase text would then fail decoding.
  return "";
}

std::string EncodeIntent(const PassIntent& intent) {
  std::string body = "TovinIntent " + std::to_string(kVersion) + "\n";
  body += "table " + intent.table_file + "\n";
  body += std::string("phase ") + PhaseName(intent.phase) + "\n";
  body += std::string("kind ") + (intent.creation ? "create" : "convert") + "\n";
  body += "records " + std::to_string(intent.records) + "\n";
  return body + "crc " + Hex(Crc32(body)) + "\n";
}

bool DecodeIntent(const std::string& text, PassIntent& intent, std::string& message) {
  const char kTorn[] = "The intent record of the interrupted update is damaged.";
  size_t at = 0;
  std::string version, table, phase, kind, records, crc;
  if (!Line(text, at, "TovinIntent", version)) return message = kTorn, false;
  if (version != std::to_string(kVersion)) {
    message =
        "The intent record of the interrupted update was written by another version "
        "of the update program (format " +
        version + ").";
    return false;
  }
  if (!Line(text, at, "table", table) || !Line(text, at, "phase", phase) ||
      !Line(text, at, "kind", kind) || !Line(text, at, "records", records))
    return message = kTorn, false;
  // The CRC covers every byte up to and including the newline of the records line, as EncodeIntent
  // computed it.
  const size_t body_end = at;
  // Requiring at to reach the end rejects anything after the crc line.
  if (!Line(text, at, "crc", crc) || at != text.size() ||
      crc != Hex(Crc32(text.substr(0, body_end))))
    return message = kTorn, false;
  PassIntent out;
  out.table_file = table;
  if (phase == "create") out.phase = PassPhase::kCreate;
  else if (phase == "copy") out.phase = PassPhase::kCopy;
  else if (phase == "swap") out.phase = PassPhase::kSwap;
  else return message = kTorn, false;
  if (kind != "create" && kind != "convert") return message = kTorn, false;
  out.creation = kind == "create";
  char* end = nullptr;
  const unsigned long n = std::strtoul(records.c_str(), &end, 10);
  // The empty test rejects a blank value, and the range test matters where unsigned long is wider
  // than 32 bits.
  if (records.empty() || *end != '\0' || n > 0xFFFFFFFFul) return message = kTorn, false;
  out.records = uint32_t(n);
  // A name with a folder in it would let the record point outside its folder.
  if (table.empty() || table.find_first_of("/\\") != std::string::npos)
    return message = kTorn, false;
  intent = out;
  return true;
}

}  // namespace tovin
