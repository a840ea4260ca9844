// tovin-rpt: the report library from the command line. `list` prints the catalogue;
// `eval` parses report expressions and calls the library's functions by name through
// dlopen (LoadLibrary on Windows), as the report designer does. Owns nothing of the library:
// results are copied out at once, since each call invalidates the last one's texts. The library's
// texts are code page 1252; the tool works in UTF-8 and meets the system's encodings of the
// command line and the console only at its edges (platform/console_text.h).

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "json_out.h"
#include "platform/console_text.h"
#include "platform/dynlib.h"
#include "shared/cli_options.h"
#include "tovin7rp.h"

namespace {

using tovin::CliArgs;
using tovin::CliUsage;
using tovin::ParseCommandLine;

// A report value the tool owns.
struct Value {
  // A Value built with no arguments is nil; left-out call arguments rely on this.
  int kind = TOVIN_RV_NIL;
  int32_t integer = 0;  // integer, date (day number), logical
  double number = 0;
  // Single-byte table text, not UTF-8.
  std::string text;
  // Used only by arrays.
  std::vector<Value> items;
};

// Makes a deep copy of a value the library owns, and must run before the next library call. Text
// is taken only when the pointer is non-null and count > 0, otherwise it stays empty; logicals
// become 0 or 1; any unknown kind becomes nil.
Value Copy(const ReportValue& v) {
  Value out;
  out.kind = v.kind;
  switch (v.kind) {
    case TOVIN_RV_INTEGER:
      out.integer = v.as.integer;
      break;
    case TOVIN_RV_FLOAT:
      out.number = v.as.number;
      break;
    case TOVIN_RV_DATE:
      out.integer = v.as.date;
      break;
    case TOVIN_RV_LOGICAL:
      out.integer = v.as.logical != 0;
      break;
    case TOVIN_RV_TEXT:
      if (v.as.text != nullptr && v.count > 0) out.text.assign(v.as.text, v.count);
      break;
    case TOVIN_RV_ARRAY:
      // Stops at count, or at once when items is null.
      for (int32_t i = 0; i < v.count && v.as.items != nullptr; ++i) {
        out.items.push_back(Copy(v.as.items[i]));
      }
      break;
    default:
      out.kind = TOVIN_RV_NIL;
  }
  return out;
}

// Lays a value out for a call; `keep` holds the item arrays until the call returns.
ReportValue Pass(const Value& v, std::vector<std::unique_ptr<std::vector<ReportValue>>>* keep) {
  // Zeroed first, so the fields a kind does not use, count included, are 0.
  ReportValue r{};
  r.kind = v.kind;
  switch (v.kind) {
    case TOVIN_RV_INTEGER:
      r.as.integer = v.integer;
      break;
    case TOVIN_RV_FLOAT:
      r.as.number = v.number;
      break;
    case TOVIN_RV_DATE:
      r.as.date = v.integer;
      break;
    case TOVIN_RV_LOGICAL:
      r.as.logical = v.integer;
      break;
    case TOVIN_RV_TEXT:
      r.as.text = v.text.data();
      r.count = static_cast<int32_t>(v.text.size());
      break;
    case TOVIN_RV_ARRAY: {
      keep->push_back(std::make_unique<std::vector<ReportValue>>());
      std::vector<ReportValue>* items = keep->back().get();
      for (const Value& item : v.items) items->push_back(Pass(item, keep));
      r.as.items = items->data();
      r.count = static_cast<int32_t>(items->size());
      break;
    }
    default:
      break;
  }
  return r;
}

// Day numbers are Julian day numbers (proleptic Gregorian).
int32_t DayNumber(int y, int m, int d) {
  // Example: 2000-01-01 gives a = 1, yy = 6799 and mm = 10, and then 1 + 306 + 2481635 + 1699 - 67
  // + 16 - 32045 = 2451545.
  int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// Gregorian leap years over years 1 to 9999: 2000-02-29 is accepted and 1900-02-29 is refused.
bool ValidDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

// The inverse of DayNumber: 2451545 gives "2000-01-01". Zero (the empty date {}) and below give
// "".
std::string IsoDate(int32_t jdn) {
  if (jdn <= 0) return "";
  int a = jdn + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
  int d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", 100 * b + d - 4800 + m / 10,
                m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1);
  return out;
}

class Library {
 public:
  // The UTF-8 path is converted to the system's encoding for loading, and the loader's reason
  // comes back converted to UTF-8.
  bool Open(const std::string& path, std::string& message) {
    std::string why;
    std::string native;
    if (!tovin::Utf8ToNative(path, native, why)) {
      message = "cannot load the report library " + path + ": " + why;
      return false;
    }
    library_ = tovin::DynamicLibrary::Open(native, why);
    if (library_ == nullptr)
      message = "cannot load the report library " + path + ": " + tovin::NativeToUtf8(why);
    return library_ != nullptr;
  }
  // Needs a successful Open first. A null result means the export is absent, and the callers test
  // for it.
  void* Find(const std::string& name) const { return library_->Find(name.c_str()); }

 private:
  std::unique_ptr<tovin::DynamicLibrary> library_;
};

// Compares case-blind in ASCII, so "nil" matches "NIL"; texts of different length never match.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The export a name written in an expression means: the designer's language ignores case
// ("KTRP_DSupCalcMethod" of the catalogue is KTRP_DsupCalcMethod).
const char* ExportName(const std::string& written) {
  // Every report function of tovin7rp.h plus rpFunctionList. Returning the catalogue's spelling
  // hands Find the exact export name.
  static const char* const kNames[] = {
#define TOVIN_RPT_NAME(name) #name,
      TOVIN7RP_REPORT_FUNCTIONS(TOVIN_RPT_NAME)
#undef TOVIN_RPT_NAME
          "rpFunctionList"};
  for (const char* name : kNames) {
    if (SameName(written, name)) return name;
  }
  return nullptr;
}

// A recursive-descent parser over one expression that calls each function as soon as its arguments
// are parsed. Inner calls therefore run first, left to right, and calls already made stand even
// when later text fails. It holds references to the text and the library, so both must outlive it.
class Parser {
 public:
  Parser(const std::string& text, const Library& library) : s_(text), lib_(library) {}

  // The whole text must be one expression; only whitespace may follow it.
  bool Parse(Value* out, std::string& message) {
    if (!Expr(out)) {
      message = error_;
      return false;
    }
    Skip();
    if (pos_ != s_.size()) {
      message = At(pos_, "unexpected text after the expression");
      return false;
    }
    return true;
  }

 private:
  std::string At(size_t pos, const std::string& what) {
    return "column " + std::to_string(pos + 1) + ": " + what;
  }
  // Keeps the first failure, so the outer levels that return false after an inner Fail do not
  // replace its precise column and reason.
  bool Fail(size_t pos, const std::string& what) {
    if (error_.empty()) error_ = At(pos, what);
    return false;
  }
  void Skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  bool Expr(Value* out) {
    // Call arguments nest through Expr, so 200 bounds the recursion: a call nested 201 deep fails
    // here.
    if (++depth_ > 200) return Fail(pos_, "expression nested too deeply");
    Skip();
    bool ok = Primary(out);
    --depth_;
    return ok;
  }
  // The first character alone chooses the kind of literal.
  bool Primary(Value* out) {
    if (pos_ >= s_.size()) return Fail(pos_, "expected a value");
    char c = s_[pos_];
    if (c == '"') return JsonString(out);
    if (c == '\'') return QuotedString(out);
    if (c == '{') return DateLiteral(out);
    // ".5" is a number; a point followed by anything else is an error.
    if (c == '.') {
      if (s_.compare(pos_, 3, ".T.") == 0 || s_.compare(pos_, 3, ".t.") == 0 ||
          s_.compare(pos_, 3, ".F.") == 0 || s_.compare(pos_, 3, ".f.") == 0) {
        out->kind = TOVIN_RV_LOGICAL;
        out->integer = std::toupper(static_cast<unsigned char>(s_[pos_ + 1])) == 'T';
        pos_ += 3;
        return true;
      }
      if (pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
        return NumberLiteral(out);
      }
      return Fail(pos_, "expected .T., .F. or a number");
    }
    if (c == '-' || c == '+' || std::isdigit(static_cast<unsigned char>(c)))
      return NumberLiteral(out);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') return NameOrCall(out);
    return Fail(pos_, std::string("unexpected character '") + c + "'");
  }
  // Reads a sign, digits and at most one point, and strtod converts the same characters. "42"
  // becomes an integer; "42.0" and "3000000000" become floats. "1.2.3" stops before the second
  // point, so ".3" is then reported as unexpected text; a lone "-" has no digits and fails at its
  // column.
  bool NumberLiteral(Value* out) {
    size_t start = pos_;
    if (s_[pos_] == '-' || s_[pos_] == '+') ++pos_;
    size_t digits = 0;
    bool point = false;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        ++digits;
      } else if (c == '.' && !point) {
        point = true;
      } else {
        break;
      }
      ++pos_;
    }
    if (digits == 0) return Fail(start, "expected a number");
    std::string text = s_.substr(start, pos_ - start);
    double value = std::strtod(text.c_str(), nullptr);
    // Only whole numbers within the int32 range become integers; the bound is tested on the
    // double, so the cast stays in range.
    if (!point && std::fabs(value) <= 2147483647.0) {
      out->kind = TOVIN_RV_INTEGER;
      out->integer = static_cast<int32_t>(value);
    } else {
      out->kind = TOVIN_RV_FLOAT;
      out->number = value;
    }
    return true;
  }
  // Reads no escapes: the text runs to the next apostrophe and so cannot hold one. The JSON form
  // is for that.
  bool QuotedString(Value* out) {
    size_t start = pos_++;
    size_t end = s_.find('\'', pos_);
    if (end == std::string::npos) return Fail(start, "text not closed with '");
    const std::string text = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return Text(start, text, out);
  }
  // A JSON string: its end found here, its escapes read by the JSON library.
  bool JsonString(Value* out) {
    // Steps two characters over a backslash, so \" does not end the text. The slice with its
    // quotes goes to ParseJson, and a failure is reported at the opening quote.
    const size_t start = pos_++;
    while (pos_ < s_.size() && s_[pos_] != '"') pos_ += s_[pos_] == '\\' ? 2 : 1;
    if (pos_ >= s_.size()) return Fail(start, "text not closed with \"");
    ++pos_;
    tovin::Json parsed;
    std::string message;
    if (!tovin::ParseJson(s_.substr(start, pos_ - start), parsed, message)) {
      // "parse error at line 1, column 4: syntax error while parsing value - invalid
      // string: ...; last read: ..." says most after its dash.
      const size_t dash = message.find(" - ");
      if (dash != std::string::npos) message.erase(0, dash + 3);
      return Fail(start, message);
    }
    return Text(start, parsed.get<std::string>(), out);
  }
  // Text of the command line (UTF-8) as the library's single-byte text.
  bool Text(size_t at, const std::string& utf8, Value* out) {
    // A character outside code page 1252 fails with the converter's reason, at the literal's
    // column.
    std::string bytes, why;
    if (!tovin::Utf8ToTableText(utf8, bytes, why)) return Fail(at, why);
    out->kind = TOVIN_RV_TEXT;
    out->text = bytes;
    return true;
  }
  // Braces holding only spaces give the empty date, 0. sscanf must fill exactly three numbers,
  // since a fourth match means characters after the day: {^2013-07-05x} is refused, as is
  // {2013-07-05} without the caret, and ValidDate refuses {^2013-02-30}.
  bool DateLiteral(Value* out) {
    size_t start = pos_;
    size_t end = s_.find('}', pos_);
    if (end == std::string::npos) return Fail(start, "date not closed with }");
    std::string inner = s_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    out->kind = TOVIN_RV_DATE;
    if (inner.find_first_not_of(' ') == std::string::npos) {
      out->integer = 0;
      return true;
    }
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(inner.c_str(), " ^%d-%d-%d %c", &y, &m, &d, &tail) != 3 ||
        !ValidDate(y, m, d)) {
      return Fail(start, "expected a date {^YYYY-MM-DD} or {}");
    }
    out->integer = DayNumber(y, m, d);
    return true;
  }
  // A bare name is accepted only as NIL, in any case. A function name is checked before its
  // arguments are read, so an unknown one is reported at the name.
  bool NameOrCall(Value* out) {
    size_t start = pos_;
    while (pos_ < s_.size() &&
           (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
      ++pos_;
    }
    std::string name = s_.substr(start, pos_ - start);
    Skip();
    if (pos_ >= s_.size() || s_[pos_] != '(') {
      if (SameName(name, "NIL")) {
        out->kind = TOVIN_RV_NIL;
        return true;
      }
      return Fail(start, "unknown name '" + name + "'");
    }
    const char* exported = ExportName(name);
    if (exported == nullptr) return Fail(start, "unknown function '" + name + "'");
    ++pos_;  // (
    std::vector<Value> args;
    Skip();
    if (pos_ < s_.size() && s_[pos_] == ')') {
      ++pos_;
    } else {
      // Example: "f(,)" passes two nils, and "f(a,)" passes a and a nil; "f()" takes the branch
      // above with no arguments.
      while (true) {
        Skip();
        Value arg;
        // An argument left out (f(a, , c)) arrives as nil, as in the designer.
        if (pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ')')) {
          args.push_back(arg);
        } else {
          if (!Expr(&arg)) return false;
          args.push_back(arg);
        }
        Skip();
        if (pos_ >= s_.size()) return Fail(pos_, "expected ',' or ')'");
        if (s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (s_[pos_] == ')') {
          ++pos_;
          break;
        }
        return Fail(pos_, "expected ',' or ')'");
      }
    }
    return Call(start, exported, args, out);
  }
  // The export is looked up at call time, so a name in the catalogue that the library does not
  // export fails here, at the name's column. rpFunctionList has its own signature without
  // arguments.
  bool Call(size_t at, const char* name, const std::vector<Value>& args, Value* out) {
    void* symbol = lib_.Find(name);
    if (symbol == nullptr) return Fail(at, std::string("the library does not export ") + name);
    if (std::strcmp(name, "rpFunctionList") == 0) {
      if (!args.empty()) return Fail(at, "rpFunctionList takes no arguments");
      auto list = reinterpret_cast<ReportValue (*)(void)>(symbol);
      *out = Copy(list());
      return true;
    }
    // keep and argv last until after Copy, so the laid-out arguments stay valid throughout the
    // call.
    std::vector<std::unique_ptr<std::vector<ReportValue>>> keep;
    std::vector<ReportValue> argv;
    for (const Value& v : args) argv.push_back(Pass(v, &keep));
    auto fn = reinterpret_cast<Tovin7RP_ReportFunction>(symbol);
    *out = Copy(fn(static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data()));
    return true;
  }

  // The expression text; it is not copied.
  const std::string& s_;
  const Library& lib_;
  // The index of the next unread character.
  size_t pos_ = 0;
  // The current nesting, limited in Expr.
  int depth_ = 0;
  // The first failure with its column, or empty.
  std::string error_;
};

// Unknown kinds read as "nil", just as Copy turns them into nil.
const char* KindName(int kind) {
  switch (kind) {
    case TOVIN_RV_INTEGER:
      return "integer";
    case TOVIN_RV_FLOAT:
      return "float";
    case TOVIN_RV_DATE:
      return "date";
    case TOVIN_RV_TEXT:
      return "text";
    case TOVIN_RV_LOGICAL:
      return "logical";
    case TOVIN_RV_ARRAY:
      return "array";
    default:
      return "nil";
  }
}

// Gives {"kind":"integer","value":5} for 5. A float 2.0 gets the value 2, and the empty date gets
// "". Arrays recurse, item by item.
tovin::Json JsonValue(const Value& v) {
  tovin::Json value;  // null for nil
  switch (v.kind) {
    case TOVIN_RV_INTEGER:
      value = v.integer;
      break;
    case TOVIN_RV_FLOAT:
      // A library infinity has no JSON number: null, as for nil.
      if (std::isfinite(v.number)) value = tovin::JsonNumber(v.number);
      break;
    case TOVIN_RV_DATE:
      value = IsoDate(v.integer);
      break;
    case TOVIN_RV_TEXT:
      value = tovin::JsonText(v.text);
      break;
    case TOVIN_RV_LOGICAL:
      value = v.integer != 0;
      break;
    case TOVIN_RV_ARRAY:
      value = tovin::Json::array();
      for (const Value& item : v.items) value.push_back(JsonValue(item));
      break;
    default:
      break;
  }
  return {{"kind", KindName(v.kind)}, {"value", value}};
}

// Arrays print one item per line, with nested arrays flattened into the same lines. Floats print
// as JsonNumber does: 0.1 as "0.1" and 2.0 as "2".
std::string Plain(const Value& v) {
  switch (v.kind) {
    case TOVIN_RV_INTEGER:
      return std::to_string(v.integer);
    case TOVIN_RV_FLOAT:
      return tovin::JsonNumber(v.number).dump();
    case TOVIN_RV_DATE:
      return IsoDate(v.integer);
    case TOVIN_RV_TEXT:
      return tovin::TableTextToUtf8(v.text);
    case TOVIN_RV_LOGICAL:
      return v.integer ? ".T." : ".F.";
    case TOVIN_RV_ARRAY: {
      std::string out;
      for (size_t i = 0; i < v.items.size(); ++i) out += (i ? "\n" : "") + Plain(v.items[i]);
      return out;
    }
    default:
      return "NIL";
  }
}

#ifndef TOVIN_RPT_LIBDIR_FROM_BINDIR
// The build may set another relative path.
#define TOVIN_RPT_LIBDIR_FROM_BINDIR "../lib"
#endif

#ifdef _WIN32
constexpr char kLibraryName[] = "Tovin7RP.dll";
#else
constexpr char kLibraryName[] = "libTovin7RP.so";
#endif

// Counts a file as present when fopen can open it for reading; a path that cannot be converted
// counts as missing.
bool Exists(const std::string& path) {
  std::string native, why;
  if (!tovin::Utf8ToNative(path, native, why)) return false;
  std::FILE* file = std::fopen(native.c_str(), "rb");
  if (file != nullptr) std::fclose(file);
  return file != nullptr;
}

// Beside the tool (the build tree, and an installation on Windows), else in the library
// folder of an installation. In UTF-8, as the tool's other texts.
std::string DefaultLibrary() {
  // The library beside the tool comes first, and the installed one is taken only when that is
  // missing and the installed one exists. With neither, the path beside the tool is returned, so
  // the load error names it. An empty program folder leaves the bare name to the loader's own
  // search.
  const std::string dir = tovin::NativeToUtf8(tovin::ProgramFolder());
  if (dir.empty()) return kLibraryName;
  const std::string beside = dir + kLibraryName;
  const std::string installed = dir + TOVIN_RPT_LIBDIR_FROM_BINDIR + "/" + kLibraryName;
  return !Exists(beside) && Exists(installed) ? installed : beside;
}

// Exit codes of every tool (docs/tools.md): 0 done, 1 the operation failed, 2 usage.
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// Returns kUsage, the exit code for usage errors.
int UsageError(const char* program, const std::string& what) {
  tovin::WriteText(stderr, std::string(program) + ": " + what + "\nTry '" + program +
                               " --help' for more information.\n");
  return kUsage;
}

void Error(const std::string& what) { tovin::WriteText(stderr, "tovin-rpt: " + what + "\n"); }

#ifdef _WIN32
const char kEpilogue[] =
    "Commands:\n"
    "  list   the catalogue of report functions, one signature per line\n"
    "  eval   evaluates each expression as the report designer does\n"
    "'tovin-rpt eval --help' describes expressions. The library is Tovin7RP.dll\n"
    "beside this program, unless --library names another.\n"
    "Exit codes: 0 done, 1 the library could not be loaded or an expression failed,\n"
    "2 usage error.\n";
#else
const char kEpilogue[] =
    "Commands:\n"
    "  list   the catalogue of report functions, one signature per line\n"
    "  eval   evaluates each expression as the report designer does\n"
    "'tovin-rpt eval --help' describes expressions. The library is libTovin7RP.so\n"
    "beside this program, else in the installation's library folder, unless\n"
    "--library names another.\n"
    "Exit codes: 0 done, 1 the library could not be loaded or an expression failed,\n"
    "2 usage error.\n";
#endif

const char kEvalEpilogue[] =
    "Function calls by name (any case) with nested calls, and the literals\n"
    "\"text\" (JSON escapes), 'text', integers, decimals, .T., .F., NIL, dates\n"
    "{^2013-07-05} and the empty date {}. Texts may hold the characters of code\n"
    "page 1252, the library's (the Western European letters).\n"
    "With --json each result prints as {\"kind\":\"text\",\"value\":\"...\"}, dates as\n"
    "YYYY-MM-DD and the empty date as \"\". An expression that begins with \"-\" follows\n"
    "\"--\": tovin-rpt eval -- -5\n"
    "A bad expression is named with its column; the others are still evaluated,\n"
    "and the exit code is then 1.\n";

// Parses in two stages: the top-level options up to the command word, then that command's own
// options.
int Main(int argc, char** argv) {
  const CliUsage usage = {"tovin-rpt",
                          "tovin-rpt [--library PATH] list\n"
                          "tovin-rpt [--library PATH] eval [--json] EXPR...\n",
                          kEpilogue, true};
  CliArgs top;
  int code =
      ParseCommandLine(argc, argv, usage, {{"library", "PATH", "the report library to load"}}, top);
  if (code >= 0) return code;
  if (top.operands.empty()) return UsageError("tovin-rpt", "a command is needed");
  const std::string command = top.operands[0];
  if (command != "list" && command != "eval")
    return UsageError("tovin-rpt", "unknown command '" + command + "'");
  // The command word stands where the program name stood.
  const int first = argc - static_cast<int>(top.operands.size());
  // Example: "tovin-rpt --library L eval --json 5" has argc 6 and the operands eval, --json and 5,
  // so first is 3. The command parse then sees "eval --json 5", with eval in the program-name
  // slot.
  CliArgs args;
  if (command == "list") {
    const CliUsage list_usage = {"tovin-rpt list", "tovin-rpt [--library PATH] list\n",
                                 "Prints the catalogue the report designer sees.\n", true};
    code = ParseCommandLine(argc - first, argv + first, list_usage, {}, args);
    if (code >= 0) return code;
    if (!args.operands.empty()) return UsageError("tovin-rpt list", "list takes no operands");
  } else {
    const CliUsage eval_usage = {"tovin-rpt eval",
                                 "tovin-rpt [--library PATH] eval [--json] EXPR...\n",
                                 kEvalEpilogue, true};
    code = ParseCommandLine(argc - first, argv + first, eval_usage,
                            {{"json", nullptr, "print each result as a JSON object"}}, args);
    if (code >= 0) return code;
    if (args.operands.empty()) return UsageError("tovin-rpt eval", "an expression is needed");
  }

  // The library loads only after usage is checked, so --help and usage errors work without it.
  const std::string library_path = top.Has("library") ? top.Value("library") : DefaultLibrary();
  Library library;
  std::string message;
  if (!library.Open(library_path, message)) {
    Error(message);
    return kFailed;
  }
  if (command == "list") {
    auto list = reinterpret_cast<ReportValue (*)(void)>(library.Find("rpFunctionList"));
    if (list == nullptr) {
      Error(library_path + ": the library does not export rpFunctionList");
      return kFailed;
    }
    // Copied at once; each item's text is printed on a line of its own.
    Value catalogue = Copy(list());
    std::string out;
    for (const Value& item : catalogue.items) out += tovin::TableTextToUtf8(item.text) + "\n";
    return tovin::WriteText(stdout, out) ? 0 : kFailed;
  }

  const bool json = args.Has("json");
  int status = 0;
  // Each expression gets its own Parser. A failed one is reported and sets status to 1, and the
  // rest still run.
  for (const std::string& expr : args.operands) {
    Value result;
    Parser parser(expr, library);
    if (!parser.Parse(&result, message)) {
      Error(expr + ": " + message);
      status = kFailed;
      continue;
    }
    // Each written at once: results and messages in the order of the expressions.
    const bool written = json ? tovin::WriteData(stdout, JsonValue(result).dump() + "\n")
                              : tovin::WriteText(stdout, Plain(result) + "\n");
    // A failed write stops the run at once.
    if (!written) return kFailed;
  }
  return status;
}

}  // namespace

// words owns the converted strings, and they are not changed afterwards, so pointers into them
// stay valid through Main. The trailing nullptr stands where argv[argc] would.
int main(int argc, char** argv) {
  // The words as typed, in UTF-8 (Windows hands argv over in its ANSI code page).
  std::vector<std::string> words = tovin::Utf8Arguments(argc, argv);
  std::vector<char*> utf8;
  for (std::string& word : words) utf8.push_back(&word[0]);
  utf8.push_back(nullptr);
  return Main(argc, utf8.data());
}
