/*
 * Maps single-byte table text to UTF-8 and back through the one kHigh table. TableTextToUtf8 turns
 * each byte into a code point with CodePoint and encodes it with AppendUtf8. Utf8ToTableText
 * decodes and checks one UTF-8 sequence at a time, then looks for the byte whose CodePoint is that
 * code point, so the two directions undo each other.
 */
#include "shared/json_text.h"

#include <cstdint>
#include <cstdio>

namespace tovin {

namespace {

// Code page 1252 at 0x80..0x9F; 0 where the byte is undefined (it maps to itself).
constexpr uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A zero entry falls through, so an undefined byte keeps its own value as its code point.
uint32_t CodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
  return byte;
}

// Only the one- to three-byte forms are written: every code point CodePoint yields is below
// 0x10000.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string TableTextToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) AppendUtf8(out, CodePoint(c));
  return out;
}

bool Utf8ToTableText(std::string_view utf8, std::string& bytes, std::string& message) {
  // Cleared first; on failure bytes keeps what was converted before the bad character.
  bytes.clear();
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // -1 for a continuation byte (10xxxxxx) or a lead byte of 0xF8 and up.
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // Example: "\xC3" alone at the end has extra 1 and i + 1 equals the size, so it fails.
    if (extra < 0 || i + extra >= utf8.size()) {
      message = "the text is not valid UTF-8";
      return false;
    }
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) {
        message = "the text is not valid UTF-8";
        return false;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8: "\xC1\xA9" must not pass as "i".
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      message = "the text is not valid UTF-8";
      return false;
    }
    i += extra + 1;
    int byte = -1;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) byte = static_cast<int>(cp);
    for (int b = 0; b < 32 && byte < 0; ++b)
      if ((kHigh[b] != 0 && kHigh[b] == cp) || (kHigh[b] == 0 && cp == 0x80u + b)) byte = 0x80 + b;
    if (byte < 0) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
      message = std::string("the character ") + name + " has no single-byte form";
      return false;
    }
    bytes += static_cast<char>(byte);
  }
  return true;
}

}  // namespace tovin
