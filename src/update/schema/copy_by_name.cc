// The copy by name of a conversion pass, judged before the pass touches a table. Fields
// this release adds start empty and fields it drops are left behind, as the rebuild has
// always done; what is refused is only what would lose a value without anyone noticing:
// a field whose name was damaged (its values would be dropped while the field they belong
// to starts empty) and values that do not fit where the copy puts them.
#include "update/schema/copy_by_name.h"

#include <cmath>
#include <cstdio>

#include "update/schema/previous.h"

namespace tovin {
namespace {

std::string Folded(const std::string& s) {
  std::string out = s;
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

const FieldRow* Find(const StructureArray& s, const std::string& name) {
  const std::string wanted = Folded(name);
  for (const FieldRow& r : s)
    if (Folded(r.name) == wanted) return &r;
  return nullptr;
}

bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char ch : name)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
          ch == '_'))
      return false;
  return true;
}

// A name as it can be shown: bytes outside printable ASCII written as \xNN.
std::string Shown(const std::string& name) {
  std::string out;
  for (unsigned char ch : name) {
    if (ch >= 0x20 && ch < 0x7f) {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out;
}

enum class Kind { kText, kNumber, kOther };

Kind KindOf(const std::string& type) {
  const std::string t = Folded(type);
  if (t == "CHARACTER" || t == "MEMO") return Kind::kText;
  if (t == "DOUBLE" || t == "INTEGER" || t == "SHORTINT") return Kind::kNumber;
  return Kind::kOther;
}

// How many values a number type holds, widest first: a copy into a type of lower rank may
// not fit.
int NumberRank(const std::string& type) {
  const std::string t = Folded(type);
  return t == "DOUBLE" ? 3 : t == "INTEGER" ? 2 : 1;
}

std::string Shape(const FieldRow& r) { return Folded(r.type) + " " + std::to_string(r.length); }

// Whether every value of from goes into into as it is, or some may not fit.
bool NeedsValueCheck(const FieldRow& from, const FieldRow& into) {
  const std::string f = Folded(from.type), t = Folded(into.type);
  if (KindOf(f) == Kind::kText)
    return t == "CHARACTER" && (f == "MEMO" || from.length > into.length);
  return NumberRank(f) > NumberRank(t);
}

// Same length, one position different (capitals aside).
bool DiffersInOne(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  const std::string x = Folded(a), y = Folded(b);
  int differences = 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] != y[i]) ++differences;
  return differences == 1;
}

}  // namespace

std::string JoinedReasons(const std::vector<std::string>& problems) {
  const size_t kShown = 3;
  std::string reason;
  for (size_t i = 0; i < problems.size() && i < kShown; ++i)
    reason += (i ? "; " : "") + problems[i];
  if (problems.size() > kShown)
    reason += " (and " + std::to_string(problems.size() - kShown) + " more)";
  return reason;
}

bool JudgeCopyByName(const StructureArray& table, const StructureArray& current,
                     const StructureArray& rule_fields, CopyByName& copy, std::string& reason) {
  copy = CopyByName();
  std::vector<std::string> problems;
  for (size_t i = 0; i < table.size(); ++i) {
    const FieldRow& f = table[i];
    if (!ValidName(f.name)) {
      problems.push_back("the field name \"" + Shown(f.name) +
                         "\" holds characters a field name cannot hold");
      continue;
    }
    bool twice = false;
    for (size_t j = 0; j < i; ++j) twice = twice || Folded(table[j].name) == Folded(f.name);
    if (twice) {
      problems.push_back("the field " + f.name + " appears twice");
      continue;
    }
    const FieldRow* into = Find(current, f.name);
    const FieldRow* target = into ? into : Find(rule_fields, f.name);
    if (!into) copy.dropped.push_back(f.name);
    if (!target) {
      // A damaged or renamed field: its values would be dropped here while the field they
      // belong to starts empty.
      auto twin = [&](const StructureArray& s) -> const FieldRow* {
        for (const FieldRow& r : s)
          if (!Find(table, r.name) && DiffersInOne(f.name, r.name) &&
              Folded(f.type) == Folded(r.type) && f.length == r.length)
            return &r;
        return nullptr;
      };
      const FieldRow* lost = twin(current);
      if (!lost) lost = twin(rule_fields);
      if (lost)
        problems.push_back("the field " + f.name +
                           " is unknown and differs in one character from " + lost->name + " (" +
                           Shape(*lost) +
                           "), which is missing: a damaged or renamed field, whose values the "
                           "copy would lose");
      continue;
    }
    const Kind from = KindOf(f.type), to = KindOf(target->type);
    if (from == Kind::kOther || from != to) {
      problems.push_back("the field " + f.name + " is " + Shape(f) +
                         ", which the copy cannot convert into " +
                         (into ? "this release's " + Shape(*target)
                               : "the " + Shape(*target) + " its conversion reads"));
      continue;
    }
    if (NeedsValueCheck(f, *target))
      copy.value_checks.push_back({static_cast<int>(i) + 1, f.name, *target});
  }
  for (const FieldRow& r : current)
    if (!Find(table, r.name)) copy.starting_empty.push_back(r.name);
  if (problems.empty()) return true;
  reason = JoinedReasons(problems);
  return false;
}

StructureArray RuleFieldsOf(const std::string& table_file) {
  const std::string t = Folded(table_file);
  if (t == "ACTUALTS.ADT" || t == "CLDBOTS.ADT")
    return {{"Ts_TotEstSubAmt", "DOUBLE", 8, 0},
            {"Ts_TotActSubAmt", "DOUBLE", 8, 0},
            {"Ts_JfaMaxHrs", "DOUBLE", 8, 0}};
  return {};
}

bool JudgeRebuiltTable(const std::string& table_file, const StructureArray& table, CopyByName& copy,
                       std::string& reason) {
  StructureArray previous, current;
  copy = CopyByName();
  if (!RebuiltStructures(table_file, previous, current)) return true;
  return JudgeCopyByName(table, current, RuleFieldsOf(table_file), copy, reason);
}

bool ValueFits(const FieldValue& value, const FieldRow& into, std::string& why) {
  const std::string t = Folded(into.type);
  if (value.kind == FieldValue::Kind::kText && t == "CHARACTER") {
    size_t n = value.text.size();
    while (n > 0 && value.text[n - 1] == ' ') --n;
    if (n <= size_t(into.length)) return true;
    why = "a text of " + std::to_string(n) + " characters";
    return false;
  }
  if (value.kind == FieldValue::Kind::kNumber && (t == "INTEGER" || t == "SHORTINT")) {
    const double v = value.number;
    const double low = t == "INTEGER" ? -2147483648.0 : -32768.0;
    const double high = t == "INTEGER" ? 2147483647.0 : 32767.0;
    if (v >= low && v <= high && v == std::trunc(v)) return true;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    why = std::string("the number ") + buf;
    return false;
  }
  return true;
}

std::string ValueRefusal(const CopyByName::ValueCheck& check, uint32_t record,
                         const std::string& why) {
  return "the field " + check.name + " holds " + why + " in record " + std::to_string(record) +
         ", which does not fit " + Shape(check.into);
}

std::string CopyByNameNote(const CopyByName& copy) {
  auto list = [](const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  };
  std::string note;
  if (!copy.starting_empty.empty()) note = "starting empty: " + list(copy.starting_empty);
  if (!copy.dropped.empty())
    note += (note.empty() ? "" : "; ") + std::string("dropped: ") + list(copy.dropped);
  return note;
}

std::string UnexpectedStructureText(const std::string& table_path, const std::string& reason) {
  return "Unexpected structure of the table " + table_path + ", left as it was: " + reason;
}

}  // namespace tovin
