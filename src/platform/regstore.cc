// The registry file store: parsing, the model, and writing it back in the form it had.
// Map: text helpers | model | parser | writer | the store's operations.
#include "platform/regstore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace tovin {

namespace {

using Text = std::u16string;

// The first non-blank line of a file must equal one of these two headers after trimming; the one
// found also decides the form Serialize writes back.
const char kHeader5[] = "Windows Registry Editor Version 5.00";
const char kHeader4[] = "REGEDIT4";

// ---- text helpers ---------------------------------------------------------------------

Text Widen(const std::string& s) {
  // Each byte becomes the code unit of the same value, so 8-bit text is read as Latin-1 and Narrow
  // undoes it exactly for units up to 0xFF.
  Text t;
  t.reserve(s.size());
  for (unsigned char c : s) t += static_cast<char16_t>(c);
  return t;
}

std::string Narrow(const Text& t) {
  // Units above 0xFF have no byte and come out as '?', so Narrow(Widen(s)) == s, but a wide name
  // holding such a unit does not survive the trip.
  std::string s;
  s.reserve(t.size());
  for (char16_t c : t) s += c > 0xFF ? '?' : static_cast<char>(c);
  return s;
}

char16_t Fold(char16_t c) {
  // Folds for name comparison: ASCII a-z and the Latin-1 small letters 0xE0-0xFE map to the
  // capitals 32 below them. 0xF7, the division sign, and every other unit stay as they are.
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

bool SameName(const Text& a, const Text& b) {
  // Folding keeps one unit per unit, so names of different length never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

bool LessName(const Text& a, const Text& b) {
  // Orders by folded units, so "abc" sorts as "ABC" before "ABD". AddSub relies on this to keep
  // subs sorted in a way that agrees with SameName.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

Text FromUtf16Le(const std::string& bytes, size_t from = 0) {
  // Reads byte pairs from 'from' on, low byte first; a trailing odd byte is dropped.
  Text t;
  for (size_t i = from; i + 1 < bytes.size(); i += 2)
    t += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8));
  return t;
}

std::string ToUtf16Le(const Text& t) {
  std::string b;
  b.reserve(t.size() * 2);
  for (char16_t c : t) {
    b += static_cast<char>(c & 0xFF);
    b += static_cast<char>(c >> 8);
  }
  return b;
}

Text FromUtf8(const std::string& s, size_t from) {
  // Decodes without validation. A byte that starts no sequence becomes a unit of its own value,
  // continuation bytes are not checked, and a sequence cut off by the end yields its lead byte.
  // Code points from 0x10000 become surrogate pairs: for U+1F600, 0xF600 >> 10 = 0x3D gives 0xD83D
  // and 0xF600 & 0x3FF = 0x200 gives 0xDE00.
  Text t;
  for (size_t i = from; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = c;
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (len > 1 && i + len <= s.size()) {
      // The lead byte keeps 7 - len payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07
      // for four.
      cp = c & (0x7F >> len);
      for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      t += static_cast<char16_t>(0xD800 + (cp >> 10));
      t += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      t += static_cast<char16_t>(cp);
    }
  }
  return t;
}

// The registry's string types REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ; only their data is converted
// between the narrow and wide forms.
bool IsStringType(uint32_t type) { return type == 1 || type == 2 || type == 7; }

// Wide data of a string type as the "A" calls return it, and back.
std::string WideToAnsiData(const std::string& wide) { return Narrow(FromUtf16Le(wide)); }
// Callers pass narrow bytes, but the model stores every string type wide, so "ab" becomes 61 00 62
// 00. WideToAnsiData turns it back.
std::string AnsiToWideData(const std::string& ansi) { return ToUtf16Le(Widen(ansi)); }

// ---- model ----------------------------------------------------------------------------

struct Value {
  // Compared with SameName, so Parse and SetValue keep at most one value per folded name in a key.
  // The empty name is the default value, written "@".
  Text name;
  uint32_t type = REG_SZ_;
  std::string data;  // string types held as UTF-16LE, as the registry itself holds them
};

struct Key {
  Text name;
  std::vector<Value> values;
  std::vector<std::unique_ptr<Key>> subs;  // kept in name order

  // Linear search by folded name; returns null when there is no match.
  Key* Sub(const Text& n) {
    for (auto& k : subs)
      if (SameName(k->name, n)) return k.get();
    return nullptr;
  }
  Key* AddSub(const Text& n) {
    // An existing key is reused whatever its spelling, so adding "Foo" after "FOO" keeps the name
    // "FOO".
    if (Key* k = Sub(n)) return k;
    // Inserting at the lower bound keeps subs in folded-name order, which WriteKey and EnumSubKey
    // expose.
    auto at = std::lower_bound(
        subs.begin(), subs.end(), n,
        [](const std::unique_ptr<Key>& k, const Text& x) { return LessName(k->name, x); });
    std::unique_ptr<Key> k(new Key);
    k->name = n;
    return (*subs.insert(at, std::move(k))).get();
  }
  Value* Find(const Text& n) {
    for (auto& v : values)
      if (SameName(v.name, n)) return &v;
    return nullptr;
  }
};

struct Root {
  uint32_t handle;
  const char* name;
  const char* short_name;
};

// The predefined registry root handles, with the names a key line may start with. The array index
// is the root index used for Tree::roots.
const Root kRoots[] = {
    {0x80000000u, "HKEY_CLASSES_ROOT", "HKCR"},  {0x80000001u, "HKEY_CURRENT_USER", "HKCU"},
    {0x80000002u, "HKEY_LOCAL_MACHINE", "HKLM"}, {0x80000003u, "HKEY_USERS", "HKU"},
    {0x80000004u, "HKEY_PERFORMANCE_DATA", ""},  {0x80000005u, "HKEY_CURRENT_CONFIG", "HKCC"},
    {0x80000006u, "HKEY_DYN_DATA", ""},
};
constexpr size_t kRootCount = sizeof(kRoots) / sizeof(kRoots[0]);

int RootIndex(uint32_t handle) {
  for (size_t i = 0; i < kRootCount; ++i)
    if (kRoots[i].handle == handle) return static_cast<int>(i);
  return -1;
}

int RootIndexByName(const Text& name) {
  // A root with an empty short form is matched by its long name only.
  for (size_t i = 0; i < kRootCount; ++i)
    if (SameName(name, Widen(kRoots[i].name)) ||
        (*kRoots[i].short_name && SameName(name, Widen(kRoots[i].short_name))))
      return static_cast<int>(i);
  return -1;
}

std::vector<Text> SplitPath(const Text& path) {
  // Splits on backslashes and drops empty parts, so "\Software\\X\" gives {"Software", "X"}. An
  // empty path gives no parts, which stands for the root itself.
  std::vector<Text> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find(u'\\', i);
    if (j == Text::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

struct FileRegStore::Tree {
  // Holds one key per entry of kRoots, in the same order. The names of these keys are never used,
  // because the writer takes root names from kRoots.
  Key roots[kRootCount];
  bool regedit4 = false;  // the header form to write back
  // Parse sets this at the first bad line but keeps going, so the tree still holds everything that
  // could be read.
  bool damaged = false;
  std::string damage;  // the first unreadable line, for the message

  Key* Find(int root, const std::vector<Text>& parts) {
    // Empty parts yield the root key itself; any missing part yields null.
    Key* k = &roots[root];
    for (const Text& p : parts)
      if (!(k = k->Sub(p))) return nullptr;
    return k;
  }
  Key* Make(int root, const std::vector<Text>& parts) {
    // Creates every missing part and returns the deepest key, whether it already existed or is
    // new.
    Key* k = &roots[root];
    for (const Text& p : parts) k = k->AddSub(p);
    return k;
  }
  void Remove(int root, const std::vector<Text>& parts) {
    // A root cannot be removed here, and a missing parent or name does nothing. Removing a key
    // also destroys its whole subtree.
    if (parts.empty()) return;
    std::vector<Text> up(parts.begin(), parts.end() - 1);
    Key* parent = Find(root, up);
    if (!parent) return;
    auto& subs = parent->subs;
    subs.erase(std::remove_if(
                   subs.begin(), subs.end(),
                   [&](const std::unique_ptr<Key>& k) { return SameName(k->name, parts.back()); }),
               subs.end());
  }
};

namespace {

// ---- parser ---------------------------------------------------------------------------

Text Trim(const Text& t) {
  // Only blanks and tabs are trimmed; Parse has already stripped the carriage return.
  size_t b = t.find_first_not_of(u" \t");
  if (b == Text::npos) return Text();
  size_t e = t.find_last_not_of(u" \t");
  return t.substr(b, e - b + 1);
}

bool StartsWith(const Text& t, size_t at, const char* word) {
  // Matches word at t[at] without regard to case; returns false when t ends first.
  for (size_t k = 0; word[k]; ++k)
    if (at + k >= t.size() || Fold(t[at + k]) != Fold(static_cast<char16_t>(word[k]))) return false;
  return true;
}

// Reads a quoted text starting at t[i] == '"' with the escapes \\ and \".
bool ParseQuoted(const Text& t, size_t& i, Text& out) {
  if (i >= t.size() || t[i] != u'"') return false;
  out.clear();
  for (++i; i < t.size(); ++i) {
    if (t[i] == u'\\' && i + 1 < t.size() && (t[i + 1] == u'\\' || t[i + 1] == u'"')) {
      out += t[++i];
    } else if (t[i] == u'"') {
      ++i;
      return true;
    } else {
      out += t[i];
    }
  }
  return false;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

bool ParseHexBytes(const Text& t, std::string& out) {
  // Takes comma-separated items of one or two hex digits, with blanks allowed around them: "0a,
  // ff" gives bytes 0A FF. An empty item fails, as in "01,," or a trailing comma, unless the whole
  // text is blank, which means data with no bytes.
  out.clear();
  for (const Text& raw : [&] {
         std::vector<Text> items;
         size_t i = 0;
         while (i <= t.size()) {
           size_t j = t.find(u',', i);
           if (j == Text::npos) j = t.size();
           items.push_back(Trim(t.substr(i, j - i)));
           i = j + 1;
         }
         return items;
       }()) {
    if (raw.empty()) {
      if (t.find_first_not_of(u" \t") == Text::npos) return true;  // hex: with no bytes
      return false;
    }
    if (raw.size() > 2) return false;
    int v = 0;
    for (char16_t c : raw) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out += static_cast<char>(v);
  }
  return true;
}

// The data part of a value line: "text", -, dword:, hex:, hex(N):
bool ParseData(const Text& t, bool regedit4, bool& erase, uint32_t& type, std::string& data) {
  // Returns false for anything it cannot read. On "-" it sets only erase and leaves type and data
  // alone.
  erase = false;
  if (t == u"-") {
    erase = true;
    return true;
  }
  if (!t.empty() && t[0] == u'"') {
    size_t i = 0;
    Text s;
    // Any text after the closing quote makes the line bad.
    if (!ParseQuoted(t, i, s) || !Trim(t.substr(i)).empty()) return false;
    type = REG_SZ_;
    // A quoted text is stored with its terminating zero unit, so "ab" becomes 61 00 62 00 00 00.
    data = ToUtf16Le(s + char16_t(0));
    return true;
  }
  if (StartsWith(t, 0, "dword:")) {
    Text digits = Trim(t.substr(6));
    // Takes one to eight hex digits and stores them low byte first: dword:00000102 gives 02 01 00
    // 00.
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char16_t c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    type = REG_DWORD_;
    data.assign({static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                 static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)});
    return true;
  }
  if (!StartsWith(t, 0, "hex")) return false;
  size_t i = 3;
  type = REG_BINARY_;
  if (i < t.size() && t[i] == u'(') {
    size_t close = t.find(u')', i);
    // The type between the parentheses needs one to eight hex digits. The '(' sits at index 3, so
    // the ')' can be at index 12 at most.
    if (close == Text::npos || close == i + 1 || close > i + 9) return false;
    uint32_t v = 0;
    for (size_t k = i + 1; k < close; ++k) {
      int d = HexDigit(t[k]);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    // "hex(2):" gives type 2; a plain "hex:" keeps REG_BINARY_.
    type = v;
    i = close + 1;
  }
  if (i >= t.size() || t[i] != u':') return false;
  if (!ParseHexBytes(t.substr(i + 1), data)) return false;
  // An 8-bit file holds string bytes narrow; the model holds them wide.
  if (regedit4 && IsStringType(type)) data = AnsiToWideData(data);
  return true;
}

void Parse(const Text& text, FileRegStore::Tree& tree) {
  std::vector<Text> lines;
  // Splits lines on \n and drops a trailing \r, so both CRLF and LF files read.
  size_t i = 0;
  while (i < text.size()) {
    size_t j = text.find(u'\n', i);
    if (j == Text::npos) j = text.size();
    Text line = text.substr(i, j - i);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(line);
    i = j + 1;
  }
  size_t n = 0;
  while (n < lines.size() && Trim(lines[n]).empty()) ++n;
  if (n == lines.size()) return;  // an empty file is an empty registry
  // Leading blank lines are skipped. The header must match exactly, apart from blanks and tabs
  // around it.
  Text header = Trim(lines[n]);
  if (header == Widen(kHeader4)) {
    tree.regedit4 = true;
  } else if (header != Widen(kHeader5)) {
    tree.damaged = true;
    tree.damage = "line " + std::to_string(n + 1) + " is not a registry file header";
    // After a bad header nothing more is read, so the tree stays empty and marked damaged.
    return;
  }
  int root = -1;
  Key* key = nullptr;
  // Records the message for the first bad line only. 'at' is the line where a value began, before
  // any continuation lines were joined to it.
  auto bad = [&](size_t at) {
    if (!tree.damaged) tree.damage = "line " + std::to_string(at + 1) + " cannot be read";
    tree.damaged = true;
  };
  for (++n; n < lines.size(); ++n) {
    size_t first = n;
    Text line = Trim(lines[n]);
    if (line.empty() || line[0] == u';') continue;
    if (line[0] == u'[') {
      // Cleared first so that values under a bad or deleting key line are reported as bad, rather
      // than landing under the previous key.
      key = nullptr;
      if (line.back() != u']') {
        bad(first);
        continue;
      }
      Text path = line.substr(1, line.size() - 2);
      // A "[-path]" line deletes the key together with its subtree.
      bool remove = !path.empty() && path[0] == u'-';
      if (remove) path.erase(0, 1);
      std::vector<Text> parts = SplitPath(path);
      root = parts.empty() ? -1 : RootIndexByName(parts[0]);
      if (root < 0) {
        bad(first);
        continue;
      }
      parts.erase(parts.begin());
      if (remove) {
        tree.Remove(root, parts);
        // Remove cannot drop a root, so a line such as "[-HKEY_CURRENT_USER]" empties that root
        // instead.
        if (parts.empty()) tree.roots[root] = Key();
      } else {
        key = tree.Make(root, parts);
      }
      continue;
    }
    Text name;
    size_t at = 0;
    if (line[0] == u'@') {
      // "@" names the default value, whose name stays empty.
      at = 1;
    } else if (!ParseQuoted(line, at, name)) {
      bad(first);
      continue;
    }
    Text rest = Trim(line.substr(at));
    if (rest.empty() || rest[0] != u'=') {
      bad(first);
      continue;
    }
    rest = Trim(rest.substr(1));
    // Hex data runs on over lines that end with a backslash.
    if (StartsWith(rest, 0, "hex")) {
      // Only hex data continues over lines. Each trailing backslash is dropped and the next line,
      // trimmed, is appended. A backslash on the last line stays, and ParseHexBytes then rejects
      // it.
      while (!rest.empty() && rest.back() == u'\\' && n + 1 < lines.size()) {
        rest.pop_back();
        rest += Trim(lines[++n]);
      }
    }
    bool erase = false;
    Value v;
    v.name = name;
    // Value lines that come before any key line fail the !key test.
    if (!key || !ParseData(rest, tree.regedit4, erase, v.type, v.data)) {
      bad(first);
      continue;
    }
    auto& values = key->values;
    // A later line for the same folded name replaces an earlier one, and "-" removes it.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const Value& x) { return SameName(x.name, name); }),
                 values.end());
    if (!erase) values.push_back(std::move(v));
  }
}

Text DecodeFile(const std::string& bytes) {
  // FF FE marks UTF-16LE and EF BB BF marks UTF-8; in both cases the mark is skipped. Anything
  // else is read as 8-bit bytes through Widen.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE)
    return FromUtf16Le(bytes, 2);
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return FromUtf8(bytes, 3);
  return Widen(bytes);
}

// ---- writer ---------------------------------------------------------------------------

Text Quote(const Text& s) {
  // The inverse of ParseQuoted: only a backslash or a quote gets a backslash put before it.
  Text q = u"\"";
  for (char16_t c : s) {
    if (c == u'\\' || c == u'"') q += u'\\';
    q += c;
  }
  return q + u"\"";
}

void AppendHex(Text& out, const Text& head, const std::string& data) {
  // Writes lowercase two-digit bytes separated by commas. column counts from the start of the
  // line, head included. Once it passes 76 after a comma, the line continues with a backslash,
  // CRLF and two blanks, which Parse joins back. Empty data writes only the head, which reads back
  // as no bytes.
  static const char kDigits[] = "0123456789abcdef";
  out += head;
  size_t column = head.size();
  for (size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    out += static_cast<char16_t>(kDigits[b >> 4]);
    out += static_cast<char16_t>(kDigits[b & 15]);
    column += 2;
    if (i + 1 < data.size()) {
      out += u',';
      ++column;
      if (column > 76) {
        out += u"\\\r\n  ";
        column = 2;
      }
    }
  }
  out += u"\r\n";
}

// True when the wide data is a text that a "..." line can hold unchanged.
bool PlainString(const std::string& data, Text& s) {
  // Qualifies only data of even length, at least one unit long, that ends in a zero unit, because
  // ParseData adds that zero back. An embedded zero, CR or LF would not survive a line-based round
  // trip.
  if (data.size() < 2 || data.size() % 2) return false;
  s = FromUtf16Le(data);
  if (s.back() != 0) return false;
  s.pop_back();
  for (char16_t c : s)
    if (c == 0 || c == u'\r' || c == u'\n') return false;
  return true;
}

void WriteValue(Text& out, const Value& v, bool regedit4) {
  Text head = v.name.empty() ? Text(u"@") : Quote(v.name);
  head += u'=';
  Text s;
  // Any other REG_SZ_ data falls through to the hex(1): form, which keeps it byte for byte.
  if (v.type == REG_SZ_ && PlainString(v.data, s)) {
    out += head + Quote(s) + u"\r\n";
    return;
  }
  // dword: prints the most significant byte first, the inverse of ParseData's low-byte-first
  // storage. A REG_DWORD_ whose data is not 4 bytes falls through to the hex(N) form.
  if (v.type == REG_DWORD_ && v.data.size() == 4) {
    static const char kDigits[] = "0123456789abcdef";
    out += head + u"dword:";
    for (int i = 3; i >= 0; --i) {
      unsigned char b = static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
      out += static_cast<char16_t>(kDigits[b >> 4]);
      out += static_cast<char16_t>(kDigits[b & 15]);
    }
    out += u"\r\n";
    return;
  }
  // In a REGEDIT4 file, string data is written narrow, mirroring ParseData's AnsiToWideData; units
  // above 0xFF become '?'.
  std::string bytes = regedit4 && IsStringType(v.type) ? WideToAnsiData(v.data) : v.data;
  if (v.type == REG_BINARY_) {
    AppendHex(out, head + u"hex:", bytes);
  } else {
    char type[16];
    // Prints the type in lowercase hex, so type 2 gives "hex(2):", which ParseData reads back as
    // type 2.
    snprintf(type, sizeof type, "hex(%x):", v.type);
    AppendHex(out, head + Widen(type), bytes);
  }
}

void WriteKey(Text& out, const Key& key, const Text& path, bool regedit4, bool is_root) {
  // A root key is written only when it holds values. Every other key gets its line even when
  // empty, so a newly created empty key survives the round trip.
  if (!is_root || !key.values.empty()) {
    out += u"[" + path + u"]\r\n";
    // The default value first, as regedit writes it.
    for (const Value& v : key.values)
      if (v.name.empty()) WriteValue(out, v, regedit4);
    for (const Value& v : key.values)
      if (!v.name.empty()) WriteValue(out, v, regedit4);
    out += u"\r\n";
  }
  // Children follow in subs order, each path built from its parent's, for example
  // "HKEY_CURRENT_USER\Software".
  for (const auto& sub : key.subs) WriteKey(out, *sub, path + u"\\" + sub->name, regedit4, false);
}

std::string Serialize(const FileRegStore::Tree& tree) {
  // The file is written with the same header form it was read with.
  Text out = Widen(tree.regedit4 ? kHeader4 : kHeader5) + u"\r\n\r\n";
  for (size_t i = 0; i < kRootCount; ++i)
    WriteKey(out, tree.roots[i], Widen(kRoots[i].name), tree.regedit4, true);
  // A REGEDIT4 file is 8-bit; the other form is UTF-16LE behind FF FE, which DecodeFile
  // recognises.
  if (tree.regedit4) return Narrow(out);
  return "\xFF\xFE" + ToUtf16Le(out);
}

// ---- operations -----------------------------------------------------------------------

// Registry codes for what the file system said.
int32_t CodeOf(const Status& status, int32_t otherwise) {
  // Only a denial keeps its own code; every other failure becomes the code the caller passes.
  return status.kind() == ErrorKind::kDenied ? kRegAccessDenied : otherwise;
}

// Names end up one per line in the file, so a CR or LF in a name could not be read back.
bool BadName(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// "/etc/tovin/registry.reg" gives "/etc/tovin", "registry.reg" gives "." and "/registry.reg" gives
// "/".
std::string FolderOf(const std::string& path) {
#ifdef _WIN32
  size_t slash = path.find_last_of("/\\");
#else
  size_t slash = path.find_last_of('/');
#endif
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileRegStore::FileRegStore(FileSystem& fs, std::string path) : RegStore(std::move(path)), fs_(fs) {}

std::string RegStore::DefaultPath() {
  // A non-empty TOVIN_REGISTRY takes precedence over the fixed path.
  const char* env = std::getenv("TOVIN_REGISTRY");
  return env && *env ? std::string(env) : std::string("/etc/tovin/registry.reg");
}

RegStore* RegStore::Default() {
#ifdef _WIN32
  const char* env = std::getenv("TOVIN_REGISTRY");
  if (!env || !*env) {
    static RegStore* system = new SystemRegStore();
    return system;
  }
#endif
  static RegStore* store = new FileRegStore(*FileSystem::Default(), DefaultPath());
  return store;
}

int32_t FileRegStore::Load(Tree& tree) {
  std::string bytes;
  // A missing file reads as an empty registry, not as an error.
  if (!fs_.FileExists(path_)) return kRegOk;  // no file yet: an empty registry
  const Status s = fs_.ReadFile(path_, bytes);
  if (!s.ok()) {
    message_ = path_ + ": " + s.text();
    return CodeOf(s, kRegCantRead);
  }
  // A damaged file still loads and returns kRegOk with message_ set, so readers see every line
  // that parsed; Modify then refuses to write it.
  Parse(DecodeFile(bytes), tree);
  if (tree.damaged) message_ = path_ + ": " + tree.damage;
  return kRegOk;
}

// Checks in this order: a folder, a missing file, a read failure, blank content, UTF-16 without
// its mark, then a full parse. The first failure fills why; each comma expression sets why and
// returns false in one statement.
bool FileRegStore::Readable(std::string& why) {
  const std::string at = path_ + ": ";
  if (fs_.DirExists(path_)) return why = at + "a folder, not a registry file", false;
  if (!fs_.FileExists(path_)) return why = at + "the file does not exist", false;
  std::string bytes;
  const Status s = fs_.ReadFile(path_, bytes);
  if (!s.ok()) return why = at + "cannot be read: " + s.text(), false;
  Text text = DecodeFile(bytes);
  if (text.find_first_not_of(u" \t\r\n") == Text::npos)
    return why = at + "the file is empty", false;
  // "W\0i\0n\0...": UTF-16 that lost the FF FE in front, which regedit always writes.
  if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0)
    return why = at + "UTF-16 text without its byte-order mark (FF FE)", false;
  Tree tree;
  Parse(text, tree);
  if (tree.damaged) return why = at + tree.damage, false;
  return true;
}

// Runs change(tree, changed) on the freshly read file under the lock and writes the file
// back when it changed something. A damaged file is never rewritten: what we could not read
// would be lost.
template <typename Change>
int32_t FileRegStore::Modify(Change change) {
  // Opening the lock file beside the registry file exclusively keeps other Modify calls out while
  // this one reads, changes and writes. Because the Load below runs under the lock, changes made
  // earlier by others are read and kept.
  std::string lock_path = path_ + ".lock";
  std::unique_ptr<File> lock;
  bool made_folder = false;
  // Writers hold the lock for a few milliseconds; wait for them a little, never forever.
  for (int attempt = 0;; ++attempt) {
    const Status s = fs_.Open(lock_path, OpenMode::kCreateTruncate, Share::kExclusive, lock);
    if (s.ok()) break;
    // A missing folder is made once and the open is retried at once, with no wait. MakeDir's
    // result is ignored; any failure shows up in the next open's error.
    if (!made_folder && !fs_.DirExists(FolderOf(path_))) {
      made_folder = true;
      (void)fs_.MakeDir(FolderOf(path_));
      continue;
    }
    // Only an in-use lock is waited on, about 200 waits of 10 ms each, roughly two seconds. Any
    // other failure, or running out of waits, returns the open's text.
    if (s.kind() != ErrorKind::kInUse || attempt >= 200) {
      message_ = lock_path + ": " + s.text();
      return CodeOf(s, kRegCantWrite);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Tree tree;
  int32_t code = Load(tree);
  if (code != kRegOk) return code;
  bool changed = false;
  code = change(tree, changed);
  // An unchanged tree is not written, so repeating a CreateKey or SetValue leaves the file
  // untouched.
  if (code != kRegOk || !changed) return code;
  if (tree.damaged) return kRegCorrupt;
  FileAttributes attributes;
  // A read-only registry file is refused here with the EACCES text, before any write is tried.
  if (fs_.GetAttributes(path_, attributes) && attributes.read_only) {
    message_ = path_ + ": " + OsErrorText(EACCES);
    return kRegAccessDenied;
  }
  // The whole file is rewritten from the tree, in its header form. Comments and the original
  // layout are not kept.
  const Status s = fs_.WriteFileAtomic(path_, Serialize(tree));
  if (!s.ok()) {
    message_ = path_ + ": " + s.text();
    return CodeOf(s, kRegCantWrite);
  }
  return kRegOk;
}

int32_t FileRegStore::OpenKey(uint32_t root, const std::string& subkey) {
  // Root handles not found in kRoots are rejected before the file is read.
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  Tree tree;
  int32_t code = Load(tree);
  if (code != kRegOk) return code;
  // An empty subkey names the root, which always exists.
  return tree.Find(r, SplitPath(Widen(subkey))) ? kRegOk : kRegNotFound;
}

int32_t FileRegStore::QueryValue(uint32_t root, const std::string& subkey, const std::string& name,
                                 uint32_t& type, std::string& data) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  Tree tree;
  int32_t code = Load(tree);
  if (code != kRegOk) return code;
  Key* key = tree.Find(r, SplitPath(Widen(subkey)));
  if (!key) return kRegNotFound;
  Value* v = key->Find(Widen(name));
  if (!v) return kRegNotFound;
  type = v->type;
  // String data comes back narrow with its terminating zero: "ab" stored as 61 00 62 00 00 00 is
  // returned as "ab\0".
  data = IsStringType(v->type) ? WideToAnsiData(v->data) : v->data;
  return kRegOk;
}

int32_t FileRegStore::CreateKey(uint32_t root, const std::string& subkey) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  // The check runs before the lock is taken, and the parts are split once for use inside the
  // change.
  if (BadName(subkey)) return kRegBadParameter;
  std::vector<Text> parts = SplitPath(Widen(subkey));
  return Modify([&](Tree& tree, bool& changed) {
    // Missing intermediate keys are created too. If the key already exists nothing changes, so
    // nothing is written.
    if (!tree.Find(r, parts)) {
      tree.Make(r, parts);
      changed = true;
    }
    return kRegOk;
  });
}

int32_t FileRegStore::SetValue(uint32_t root, const std::string& subkey, const std::string& name,
                               uint32_t type, const std::string& data) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  // Only the name is checked; the subkey must already exist and is not created.
  if (BadName(name)) return kRegBadParameter;
  std::vector<Text> parts = SplitPath(Widen(subkey));
  Value value;
  value.name = Widen(name);
  value.type = type;
  value.data = IsStringType(type) ? AnsiToWideData(data) : data;
  return Modify([&](Tree& tree, bool& changed) {
    Key* key = tree.Find(r, parts);
    if (!key) return kRegNotFound;
    if (Value* v = key->Find(value.name)) {
      // A value with the same type and the same data counts as no change.
      changed = v->type != value.type || v->data != value.data;
      v->type = value.type;
      v->data = value.data;
    } else {
      // New values go at the end, so the file keeps them in the order they were created, except
      // that the default value is written first.
      key->values.push_back(value);
      changed = true;
    }
    return kRegOk;
  });
}

int32_t FileRegStore::DeleteValue(uint32_t root, const std::string& subkey,
                                  const std::string& name) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  std::vector<Text> parts = SplitPath(Widen(subkey));
  Text wname = Widen(name);
  return Modify([&](Tree& tree, bool& changed) {
    Key* key = tree.Find(r, parts);
    // A missing key or value returns kRegNotFound and leaves the file alone.
    if (!key || !key->Find(wname)) return kRegNotFound;
    auto& values = key->values;
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const Value& v) { return SameName(v.name, wname); }),
                 values.end());
    changed = true;
    return kRegOk;
  });
}

int32_t FileRegStore::DeleteKey(uint32_t root, const std::string& subkey) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  std::vector<Text> parts = SplitPath(Widen(subkey));
  if (parts.empty()) return kRegAccessDenied;  // a root key cannot go
  return Modify([&](Tree& tree, bool& changed) {
    Key* key = tree.Find(r, parts);
    if (!key) return kRegNotFound;
    // Only a key with no subkeys can be deleted; its values go with it.
    if (!key->subs.empty()) return kRegAccessDenied;
    tree.Remove(r, parts);
    changed = true;
    return kRegOk;
  });
}

int32_t FileRegStore::EnumSubKey(uint32_t root, const std::string& subkey, uint32_t index,
                                 std::string& name) {
  int r = RootIndex(root);
  if (r < 0) return kRegInvalidHandle;
  Tree tree;
  int32_t code = Load(tree);
  if (code != kRegOk) return code;
  Key* key = tree.Find(r, SplitPath(Widen(subkey)));
  if (!key) return kRegNotFound;
  // Indexes start at 0 and follow the folded-name order of subs; an index past the end gives
  // kRegNoMoreItems. Each call reads the file again, so a change between calls shifts the indexes.
  if (index >= key->subs.size()) return kRegNoMoreItems;
  name = Narrow(key->subs[index]->name);
  return kRegOk;
}

int32_t FileRegStore::Flush(uint32_t root) {
  // Modify has already written every change, so only the handle is checked.
  return RootIndex(root) < 0 ? kRegInvalidHandle : kRegOk;
}

}  // namespace tovin
