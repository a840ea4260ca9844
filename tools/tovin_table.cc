// tovin-table: creates tables, shows their structure, appends JSON lines and dumps records
// as JSON lines, on an installation's own tables (the engine's ADT layout) as on those it
// makes. How users look into their tables, and how tests and benchmarks make fixtures.
// Table text is code page 1252; in JSON it is UTF-8 (json_out.h).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/table.h"
#include "json_out.h"
#include "platform/console_text.h"
#include "shared/cli_options.h"

namespace tovin {
namespace {

using engine::FieldDesc;
using engine::FieldType;
using engine::Table;

// Exit codes of every tool (docs/tools.md): 0 done, 1 the operation failed, 2 usage.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Messages name files as the system spells them (its code page on Windows).
int Fail(const std::string& message) {
  WriteText(stderr, NativeToUtf8("tovin-table: " + message + "\n"));
  return kFailed;
}

// ---- Commands -----------------------------------------------------------------------

// "path: cause", the path said once even when the engine's text ends in it already.
std::string Named(const std::string& path, std::string cause) {
  if (cause.size() > path.size() + 1 &&
      cause.compare(cause.size() - path.size(), path.size(), path) == 0)
    cause.erase(cause.size() - path.size() - 1);
  const std::string inner = " " + path + ": ";
  for (size_t at; (at = cause.find(inner)) != std::string::npos;)
    cause.erase(at + 1, inner.size() - 1);
  return path + ": " + cause;
}

// The engine's texts end in "."; the clause after them does not start a sentence.
int NothingAppended(const std::string& path, std::string cause) {
  while (!cause.empty() && (cause.back() == '.' || cause.back() == ' ')) cause.pop_back();
  return Fail(path + ": " + cause + "; nothing was appended");
}

bool OpenTable(const std::string& path, bool exclusive, std::unique_ptr<Table>& t,
               std::string& message) {
  // The engine reads a folder as a file it may not open ("denied"): say what it is.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return (message = path + ": is a folder, not a table file", false);
  const Status e = Table::Open(*FileSystem::Default(), path, exclusive, t);
  if (e.ok()) return true;
  message = Named(path, e.text());
  if (e.code() == engine::kErrInUse) message += " Close the program that holds it and try again.";
  return false;
}

int Create(const std::string& path, const std::string& defs) {
  std::vector<FieldDesc> fields;
  std::string message;
  if (!engine::ParseFieldDefinitions(defs, fields, message)) return Fail(Named(path, message));
  const Status e = Table::Create(*FileSystem::Default(), path, fields);
  if (!e.ok()) return Fail(Named(path, e.text()));
  return 0;
}

int Info(const std::string& path, bool json) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, false, t, message)) return Fail(message);
  // Rows the genuine engine deleted are not records any more: counted apart.
  const uint32_t deleted = t->DeletedRows();
  const uint32_t records = t->LastRec() - deleted;
  std::string out;
  if (json) {
    Json fields = Json::array();
    for (const FieldDesc& f : t->Fields())
      fields.push_back({JsonText(f.name), engine::TypeWord(f.type), f.length, f.decimals});
    Json info = {{"fields", fields}, {"records", records}, {"deleted", deleted}};
    out = JsonLine(info);
  } else {
    out = NativeToUtf8(path) + ": " + std::to_string(records) + " records";
    if (deleted) out += " (and " + std::to_string(deleted) + " deleted)";
    out += ", " + std::to_string(t->FCount()) + " fields\n";
    for (const FieldDesc& f : t->Fields()) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "  %-32s %-11s %5u %3u%s\n", TableTextToUtf8(f.name).c_str(),
                    engine::TypeWord(f.type), unsigned(f.length), unsigned(f.decimals),
                    engine::IsWritable(f.type) ? "" : "  (read only)");
      out += buf;
    }
  }
  if (!t->ReadFailure().ok()) return Fail(Named(path, t->ReadFailure().text()));
  return (json ? WriteData : WriteText)(stdout, out) ? 0 : Fail("cannot write the output");
}

std::string Describe(const FieldDesc& f) {
  std::string d = engine::TypeWord(f.type);
  if (f.type == FieldType::kCharacter) d += " " + std::to_string(f.length);
  return d;
}

struct Put {
  int pos;
  FieldValue value;
};

// One input line as the values to store; false with the reason (line and field named).
bool ReadLine(const Table& t, const std::string& line, size_t n, std::vector<Put>& row,
              std::string& message) {
  const std::string at = "line " + std::to_string(n);
  Json object;
  if (!ParseJson(line, object, message))
    return (message = at + (message.rfind("field", 0) == 0 ? ", " : ": ") + message, false);
  if (!object.is_object()) return (message = at + ": expected a JSON object", false);
  row.clear();
  for (auto& member : object.items()) {
    const std::string where = at + ", field \"" + member.key() + "\": ";
    std::string name, why;
    const int pos = Utf8ToTableText(member.key(), name, why) ? t.FieldPos(name) : 0;
    if (pos == 0) return (message = where + "no such field in " + t.Path(), false);
    const Json& v = member.value();
    if (v.is_null()) continue;  // left empty
    FieldValue value;
    if (v.is_string()) {
      std::string bytes;
      if (!Utf8ToTableText(v.get_ref<const std::string&>(), bytes, why))
        return (message = where + why, false);
      value.SetText(bytes);
    } else if (v.is_number_float()) {
      const double d = v.get<double>();
      // "1e999" parses as infinity: a value no report can print, refused like any other.
      if (!std::isfinite(d))
        return (message = where + "the number is too large to be stored (it reads as infinity)",
                false);
      value.SetNumber(d);
    } else if (v.is_number()) {
      // Whole numbers beyond 2^53 would be stored as a neighbour: refused, not rounded.
      const double d = v.get<double>();
      const bool exact =
          v.is_number_unsigned()
              ? d < 18446744073709551616.0 && static_cast<uint64_t>(d) == v.get<uint64_t>()
              : d < 9223372036854775808.0 && static_cast<int64_t>(d) == v.get<int64_t>();
      if (!exact)
        return (message = where + "the number " + v.dump() + " has no exact double", false);
      value.SetNumber(d);
    } else {
      return (message = where + "only strings, numbers and null are stored", false);
    }
    const FieldDesc& f = t.Fields()[size_t(pos) - 1];
    if (!engine::IsWritable(f.type))
      return (message = where + "a " + Describe(f) + " field is only read by this engine", false);
    if (!t.CanStore(pos, value)) {
      const std::string what = value.kind == FieldValue::Kind::kText ? "the text" : "the number";
      return (message = where + what + " cannot be stored in " + Describe(f) + " without loss",
              false);
    }
    row.push_back({pos, std::move(value)});
  }
  return true;
}

// All or nothing: every line is read and checked before the first record is written, and
// the records count only once Commit has made them durable. A failed write is not
// committed.
int Append(const std::string& path) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, true, t, message)) return Fail(message);
  std::vector<std::vector<Put>> rows;
  std::string line;
  for (size_t n = 1; std::getline(std::cin, line); ++n) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    std::vector<Put> row;
    if (!ReadLine(*t, line, n, row, message)) return NothingAppended(path, message);
    rows.push_back(std::move(row));
  }
  if (std::cin.bad()) return Fail("cannot read the input; nothing was appended to " + path);
  for (const auto& row : rows) {
    if (!t->Append()) return NothingAppended(path, t->LastError().text());
    for (const Put& p : row)
      if (!t->FieldPut(p.pos, p.value)) return NothingAppended(path, t->LastError().text());
  }
  Status e = t->Commit();
  if (e.ok()) e = t->Close();
  if (!e.ok()) return Fail(path + ": " + e.text());
  return 0;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64[v & 63] : '=';
  }
  return out;
}

// One field of the current record as JSON: the engine's value, typed by the field's type.
Json DumpValue(Table& t, int pos, FieldValue& v) {
  const FieldType type = t.Fields()[size_t(pos) - 1].type;
  // An empty memo and a NULL one are the same bytes: the empty text, as ever.
  if (t.IsNull(pos) && !engine::InMemoFile(type)) return nullptr;
  t.FieldGet(pos, v);
  switch (type) {
    case FieldType::kLogical:
      return v.number != 0;
    case FieldType::kDate:  // "YYYYMMDD" as "YYYY-MM-DD"
      return v.text.substr(0, 4) + "-" + v.text.substr(4, 2) + "-" + v.text.substr(6);
    case FieldType::kTimestamp: {  // "YYYYMMDD hh:mm:ss.mmm" as "YYYY-MM-DDThh:mm:ss.mmm"
      const size_t blank = v.text.find(' ');
      const std::string date = v.text.substr(0, blank);
      return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6) + "T" +
             v.text.substr(blank + 1);
    }
    case FieldType::kBinary:
    case FieldType::kImage:
      return Base64(v.text);
    default:
      // A stored infinity or NaN (written by something else) has no JSON number: null.
      return v.kind == FieldValue::Kind::kText ? JsonText(v.text) : JsonNumber(v.number);
  }
}

int Dump(const std::string& path) {
  std::unique_ptr<Table> t;
  std::string message;
  if (!OpenTable(path, false, t, message)) return Fail(message);
  // Keys are the same on every line: serialized once.
  std::vector<std::string> keys;
  for (const FieldDesc& f : t->Fields()) keys.push_back(JsonText(f.name).dump() + ":");
  std::string out;
  FieldValue v;
  for (t->GoTop(); !t->EoF(); t->Skip(1)) {
    out += '{';
    for (uint32_t p = 1; p <= t->FCount(); ++p) {
      if (p > 1) out += ',';
      out += keys[p - 1];
      out += DumpValue(*t, int(p), v).dump();
    }
    out += "}\n";
    if (out.size() > (1u << 16)) {
      if (!WriteData(stdout, out)) return Fail("cannot write the output");
      out.clear();
    }
  }
  const bool written = WriteData(stdout, out);
  // A row that could not be read ends the walk: what came before it is out, the rest is not.
  if (!t->ReadFailure().ok())
    return Fail(Named(path, t->ReadFailure().text()) + " The records after it were not read.");
  return written ? 0 : Fail("cannot write the output");
}

// ---- Command line -------------------------------------------------------------------

struct Command {
  const char* name;
  CliUsage usage;
  std::vector<CliOption> options;
  size_t operands;  // exactly this many
  const char* operand_text;
};

const Command kCommands[] = {
    {"create",
     {"tovin-table create", "tovin-table create TABLE DEFINITIONS\n",
      "Creates TABLE (a .adt file; a MEMO field adds its .adm file) from DEFINITIONS,\n"
      "fields joined by \";\", each name,TYPE,length,decimals, e.g.\n"
      "  'Name,CHARACTER,10,0;Amt,DOUBLE,8,2;Note,MEMO,9,0'\n"
      "Types: CHARACTER, DOUBLE, INTEGER, SHORTINT, MEMO. The table is laid out as the\n"
      "engine's own ADT tables are. An existing file is refused.\n"},
     {},
     2,
     "TABLE and DEFINITIONS"},
    {"info",
     {"tovin-table info", "tovin-table info [--json] TABLE\n",
      "Prints the fields and the record count of TABLE; with --json as\n"
      "  {\"fields\":[[\"Name\",\"CHARACTER\",10,0],...],\"records\":N,\"deleted\":D}\n"
      "Records are the live ones; rows the engine deleted are counted apart.\n"},
     {{"json", nullptr, "print one JSON object"}},
     1,
     "TABLE"},
    {"append",
     {"tovin-table append TABLE < LINES.jsonl", "tovin-table append TABLE < LINES.jsonl\n",
      "Appends one record per line of standard input, each a JSON object: keys are\n"
      "field names (any case), strings for CHARACTER and MEMO, numbers for DOUBLE,\n"
      "INTEGER and SHORTINT; null or a missing key leaves a field empty. Every line\n"
      "is checked first: an unknown field or a value the field cannot hold (also\n"
      "infinity, e.g. 1e999) names the line and the field, and nothing is appended.\n"},
     {},
     1,
     "TABLE"},
    {"dump",
     {"tovin-table dump", "tovin-table dump TABLE\n",
      "Prints one JSON object per record, keys in field order, CHARACTER values\n"
      "padded as stored, numbers in the shortest form that reads back the same\n"
      "(100, 2.675), NULL as null. Fields of the types the engine only reads:\n"
      "LOGICAL true or false, DATE \"YYYY-MM-DD\", TIME \"hh:mm:ss.mmm\", TIMESTAMP\n"
      "\"YYYY-MM-DDThh:mm:ss.mmm\", BINARY and IMAGE in base64, the others as text or\n"
      "numbers. Deleted rows are left out.\n"},
     {},
     1,
     "TABLE"},
};

const char kMainSynopsis[] =
    "tovin-table create TABLE DEFINITIONS\n"
    "tovin-table info [--json] TABLE\n"
    "tovin-table append TABLE < LINES.jsonl\n"
    "tovin-table dump TABLE\n";

const char kMainEpilogue[] =
    "Text is stored in code page 1252 and read and written as UTF-8 JSON.\n"
    "'tovin-table COMMAND --help' tells more of each command.\n"
    "Exit codes: 0 done, 1 the command failed (message on standard error),\n"
    "2 usage error.\n";

int UsageError(const char* program, const std::string& what) {
  WriteText(stderr, NativeToUtf8(std::string(program) + ": " + what + "\nTry '" + program +
                                 " --help' for more information.\n"));
  return kUsage;
}

int Main(int argc, char** argv) {
  const CliUsage main_usage = {"tovin-table", kMainSynopsis, kMainEpilogue, true};
  CliArgs top;
  int code = ParseCommandLine(argc, argv, main_usage, {}, top);
  if (code >= 0) return code;
  if (top.operands.empty()) return UsageError("tovin-table", "a command is needed");
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (top.operands[0] == c.name) command = &c;
  if (!command) return UsageError("tovin-table", "unknown command '" + top.operands[0] + "'");
  // The command word stands where the program name stood.
  const int first = argc - static_cast<int>(top.operands.size());
  CliArgs args;
  code = ParseCommandLine(argc - first, argv + first, command->usage, command->options, args);
  if (code >= 0) return code;
  if (args.operands.size() > command->operands)
    return UsageError(command->usage.program,
                      "unexpected operand '" + args.operands[command->operands] + "'");
  if (args.operands.size() < command->operands)
    return UsageError(command->usage.program, std::string("expected ") + command->operand_text);
  const std::vector<std::string>& a = args.operands;
  const std::string name = command->name;
  if (name == "create") return Create(a[0], a[1]);
  if (name == "info") return Info(a[0], args.Has("json"));
  if (name == "append") return Append(a[0]);
  return Dump(a[0]);
}

}  // namespace
}  // namespace tovin

int main(int argc, char** argv) { return tovin::Main(argc, argv); }
