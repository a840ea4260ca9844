// tovin-table: creates tables, shows their structure, appends JSON lines and dumps records
// as JSON lines. How users look into their tables, and how tests and benchmarks make
// fixtures. Text is single-byte: bytes 128-255 travel as \u0080-\u00ff in JSON.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/table.h"
#include "json_out.h"

namespace tovin {
namespace {

using engine::Error;
using engine::FieldDesc;
using engine::FieldType;
using engine::Table;

int Fail(const std::string& message) {
  fprintf(stderr, "tovin-table: %s\n", message.c_str());
  return 1;
}

int Usage() {
  fprintf(stderr,
          "usage: tovin-table create T.adt 'Name,CHARACTER,10,0;Amt,DOUBLE,8,2'\n"
          "       tovin-table info [--json] T.adt\n"
          "       tovin-table append T.adt < rows.jsonl\n"
          "       tovin-table dump T.adt\n");
  return 1;
}

// ---- JSON ---------------------------------------------------------------------------

void AppendJsonNumber(std::string& out, double d) { out += JsonNumber(d); }

// One flat object per line: {"key": "text" | number | null, ...}.
class LineParser {
 public:
  explicit LineParser(const std::string& s) : s_(s) {}

  struct Member {
    std::string key;
    bool is_null = false;
    FieldValue value;
  };

  bool Parse(std::vector<Member>& members, std::string& error) {
    members.clear();
    Ws();
    if (!Eat('{')) return (error = "expected a JSON object", false);
    Ws();
    if (Eat('}')) return End(error);
    while (true) {
      Member m;
      Ws();
      if (Peek() != '"' || !String(m.key, error)) {
        if (error.empty()) error = "expected a field name in double quotes";
        return false;
      }
      Ws();
      if (!Eat(':')) return (error = "expected ':' after \"" + m.key + "\"", false);
      Ws();
      char c = Peek();
      if (c == '"') {
        std::string text;
        if (!String(text, error)) return false;
        m.value.SetText(text);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        double d;
        if (!Number(d)) return (error = "field \"" + m.key + "\": malformed number", false);
        m.value.SetNumber(d);
      } else if (s_.compare(i_, 4, "null") == 0) {
        i_ += 4;
        m.is_null = true;
      } else {
        return (error = "field \"" + m.key + "\": only strings, numbers and null are stored",
                false);
      }
      members.push_back(std::move(m));
      Ws();
      if (Eat('}')) return End(error);
      if (!Eat(',')) return (error = "expected ',' or '}'", false);
    }
  }

 private:
  char Peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  void Ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  bool End(std::string& error) {
    Ws();
    if (i_ != s_.size()) return (error = "text after the object", false);
    return true;
  }
  bool Hex4(unsigned& v) {
    if (i_ + 4 > s_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= unsigned(c - '0');
      else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  // Code points above 255 have no byte in single-byte table text: refused, not mangled.
  bool String(std::string& out, std::string& error) {
    ++i_;
    out.clear();
    while (i_ < s_.size()) {
      unsigned char c = uint8_t(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return (error = "control character in a string", false);
      unsigned cp = c;
      if (c == '\\') {
        char e = Peek();
        ++i_;
        switch (e) {
          case '"': cp = '"'; break;
          case '\\': cp = '\\'; break;
          case '/': cp = '/'; break;
          case 'b': cp = '\b'; break;
          case 'f': cp = '\f'; break;
          case 'n': cp = '\n'; break;
          case 'r': cp = '\r'; break;
          case 't': cp = '\t'; break;
          case 'u':
            if (!Hex4(cp)) return (error = "malformed \\u escape", false);
            break;
          default: return (error = "malformed escape", false);
        }
      } else if (c >= 0x80) {
        // UTF-8: two-byte sequences reach U+07FF, enough to tell U+0080-U+00FF.
        if ((c & 0xe0) == 0xc0 && i_ < s_.size() && (uint8_t(s_[i_]) & 0xc0) == 0x80) {
          cp = ((c & 0x1fu) << 6) | (uint8_t(s_[i_++]) & 0x3fu);
        } else {
          cp = 0x100;  // longer sequence or invalid UTF-8
        }
      }
      if (cp > 0xff) return (error = "a character beyond U+00FF cannot be stored", false);
      out += char(cp);
    }
    return (error = "unterminated string", false);
  }
  bool Number(double& d) {
    size_t start = i_;
    if (Peek() == '-') ++i_;
    if (!(Peek() >= '0' && Peek() <= '9')) return false;
    while (Peek() >= '0' && Peek() <= '9') ++i_;
    if (Eat('.')) {
      if (!(Peek() >= '0' && Peek() <= '9')) return false;
      while (Peek() >= '0' && Peek() <= '9') ++i_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++i_;
      if (Peek() == '+' || Peek() == '-') ++i_;
      if (!(Peek() >= '0' && Peek() <= '9')) return false;
      while (Peek() >= '0' && Peek() <= '9') ++i_;
    }
    d = strtod(s_.substr(start, i_ - start).c_str(), nullptr);
    return true;
  }

  const std::string& s_;
  size_t i_ = 0;
};

// ---- Commands -----------------------------------------------------------------------

bool OpenTable(const std::string& path, bool exclusive, std::unique_ptr<Table>& t,
               std::string& message) {
  Error e;
  if (Table::Open(*FileSystem::Default(), path, exclusive, t, e)) return true;
  message = path + ": " + e.text;
  if (e.code == engine::kErrInUse) message += " Close the program that holds it and try again.";
  return false;
}

int Create(const std::string& path, const std::string& defs) {
  std::vector<FieldDesc> fields;
  std::string message;
  if (!engine::ParseFieldDefinitions(defs, fields, message)) return Fail(message);
  Error e;
  if (!Table::Create(*FileSystem::Default(), path, fields, e)) return Fail(path + ": " + e.text);
  return 0;
}

int Info(const std::string& path, bool json) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, false, t, message)) return Fail(message);
  std::string out;
  if (json) {
    out = "{\"fields\":[";
    for (size_t i = 0; i < t->Fields().size(); ++i) {
      const FieldDesc& f = t->Fields()[i];
      if (i) out += ',';
      out += '[';
      AppendJsonString(out, f.name);
      out += ",\"" + std::string(engine::TypeWord(f.type)) + "\"," + std::to_string(f.length) +
             "," + std::to_string(f.decimals) + "]";
    }
    out += "],\"records\":" + std::to_string(t->LastRec()) + "}\n";
  } else {
    out = path + ": " + std::to_string(t->LastRec()) + " records, " +
          std::to_string(t->FCount()) + " fields\n";
    for (const FieldDesc& f : t->Fields()) {
      char buf[200];
      snprintf(buf, sizeof buf, "  %-32s %-9s %5u %3u\n", f.name.c_str(), engine::TypeWord(f.type),
               unsigned(f.length), unsigned(f.decimals));
      out += buf;
    }
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

std::string Describe(const FieldDesc& f) {
  std::string d = engine::TypeWord(f.type);
  if (f.type == FieldType::kCharacter) d += " " + std::to_string(f.length);
  return d;
}

// Every line is parsed and checked before the first record is written, so a bad line
// leaves the table as it was.
int Append(const std::string& path) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, true, t, message)) return Fail(message);
  struct Put {
    int pos;
    FieldValue value;
  };
  std::vector<std::vector<Put>> rows;
  std::string line;
  std::vector<LineParser::Member> members;
  for (size_t n = 1; std::getline(std::cin, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::string error;
    LineParser parser(line);
    if (!parser.Parse(members, error)) return Fail("line " + std::to_string(n) + ": " + error);
    std::vector<Put> row;
    for (auto& m : members) {
      int pos = t->FieldPos(m.key);
      std::string where = "line " + std::to_string(n) + ", field \"" + m.key + "\": ";
      if (pos == 0) return Fail(where + "no such field in " + path);
      if (m.is_null) continue;
      const FieldDesc& f = t->Fields()[pos - 1];
      if (!t->CanStore(pos, m.value)) {
        std::string what = m.value.kind == FieldValue::Kind::kText ? "the text" : "the number";
        return Fail(where + what + " cannot be stored in " + Describe(f) + " without loss");
      }
      row.push_back({pos, std::move(m.value)});
    }
    rows.push_back(std::move(row));
  }
  for (const auto& row : rows) {
    if (!t->Append()) return Fail(path + ": " + t->LastError().text);
    for (const Put& p : row)
      if (!t->FieldPut(p.pos, p.value)) return Fail(path + ": " + t->LastError().text);
  }
  Error e;
  if (!t->Close(e)) return Fail(path + ": " + e.text);
  return 0;
}

int Dump(const std::string& path) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, false, t, message)) return Fail(message);
  std::vector<std::string> keys;
  for (const FieldDesc& f : t->Fields()) {
    std::string k;
    AppendJsonString(k, f.name);
    keys.push_back(k + ":");
  }
  std::string out;
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    out += '{';
    for (uint32_t p = 1; p <= t->FCount(); ++p) {
      if (p > 1) out += ',';
      out += keys[p - 1];
      t->FieldGet(int(p), v);
      if (v.kind == FieldValue::Kind::kText) AppendJsonString(out, v.text);
      else AppendJsonNumber(out, v.number);
    }
    out += "}\n";
    if (out.size() > (1u << 16)) {
      fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  fwrite(out.data(), 1, out.size(), stdout);
  return fflush(stdout) == 0 ? 0 : Fail("cannot write the output");
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 3 && a[0] == "create") return tovin::Create(a[1], a[2]);
  if (a.size() == 3 && a[0] == "info" && a[1] == "--json") return tovin::Info(a[2], true);
  if (a.size() == 2 && a[0] == "info") return tovin::Info(a[1], false);
  if (a.size() == 2 && a[0] == "append") return tovin::Append(a[1]);
  if (a.size() == 2 && a[0] == "dump") return tovin::Dump(a[1]);
  return tovin::Usage();
}
