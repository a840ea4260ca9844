// Three tables the genuine engine wrote (tests/fixtures-adt), read through our engine: the
// fields as their descriptors give them, every row, every value as node_adt reads it where
// node_adt is right (fixtures-adt/README.md), and not a byte of the files changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/table.h"
#include "status_assert.h"
#include "temp_dir.h"

namespace tovin {
namespace engine {
namespace {

using Json = nlohmann::json;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string WithoutPadding(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Whether the engine's value is the one expected of a field of that type. Texts come padded
// to the field's length; a NULL reads as its type's empty value: blanks, 0, a date of
// blanks, a LOGICAL that is not true.
::testing::AssertionResult Same(const std::string& type, uint32_t length, const Json& expected,
                                const FieldValue& v) {
  auto shown = [&v] {
    return v.kind == FieldValue::Kind::kText    ? "text \"" + v.text + "\""
           : v.kind == FieldValue::Kind::kEmpty ? std::string("nothing")
                                                : "number " + std::to_string(v.number);
  };
  bool same = false;
  if (type == "CHARACTER" || type == "CICHARACTER") {
    same = v.kind == FieldValue::Kind::kText && v.text.size() == length &&
           WithoutPadding(v.text) == (expected.is_null() ? "" : expected.get<std::string>());
  } else if (type == "DATE") {
    std::string date = expected.is_null() ? "" : expected.get<std::string>();
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());  // as YYYYMMDD
    same = v.kind == FieldValue::Kind::kText && WithoutPadding(v.text) == date;
  } else if (type == "LOGICAL") {
    // Neither text nor nothing: the engine's kind for a truth value, 1 or 0.
    const bool truth = expected.is_boolean() && expected.get<bool>();
    same = v.kind != FieldValue::Kind::kText && v.kind != FieldValue::Kind::kEmpty &&
           v.number == (truth ? 1 : 0);
  } else {
    same = v.kind == FieldValue::Kind::kNumber &&
           v.number == (expected.is_null() ? 0 : expected.get<double>());
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << type << " " << length << ": expected " << expected.dump()
                                       << ", the engine reads " << shown();
}

TEST(GenuineFixtures, ReadWithEveryValue) {
  const std::string dir = MakeTempDir("genuinefix");
  ASSERT_FALSE(dir.empty());
  for (const char* file : {"node_adt_AbrGru.ADT", "ruby-adt_A.ADT", "ruby-adt_test.adt"}) {
    SCOPED_TRACE(file);
    // A copy, so that a reading that wrote could not touch the fixture itself.
    const std::string genuine = ReadFile(std::string(TOVIN_FIXTURES_ADT "/") + file);
    ASSERT_FALSE(genuine.empty());
    const std::string path = dir + "/" + file;
    WriteFile(path, genuine);
    std::istringstream lines(
        ReadFile(std::string(TOVIN_FIXTURES_ADT "/expected/") + file + ".jsonl"));
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    const Json head = Json::parse(line);
    {
      std::unique_ptr<Table> t;
      ASSERT_TRUE(Ok(Table::Open(*FileSystem::Default(), path, false, t)));
      const Json& fields = head["fields"];
      ASSERT_EQ(fields.size(), t->FCount());
      for (size_t i = 0; i < fields.size(); ++i) {
        const FieldDesc& f = t->Fields()[i];
        EXPECT_EQ(fields[i].dump(),
                  Json::array({f.name, TypeWord(f.type), f.length, f.decimals}).dump());
      }
      EXPECT_EQ(head["records"].get<uint32_t>(), t->LastRec());
      FieldValue v;
      t->GoTop();
      for (size_t row = 1; std::getline(lines, line); ++row) {
        ASSERT_FALSE(t->EoF()) << "row " << row << " missing";
        const Json values = Json::parse(line);
        for (size_t i = 0; i < fields.size(); ++i) {
          const std::string name = fields[i][0].get<std::string>();
          t->FieldGet(int(i + 1), v);
          EXPECT_TRUE(Same(fields[i][1].get<std::string>(), fields[i][2].get<uint32_t>(),
                           values.at(name), v))
              << "row " << row << ", field " << name;
        }
        t->Skip(1);
      }
      EXPECT_TRUE(t->EoF()) << "more rows than expected";
      ASSERT_TRUE(Ok(t->Close()));
    }
    EXPECT_TRUE(ReadFile(path) == genuine) << "the table changed";
  }
  RemoveTree(dir);
}

}  // namespace
}  // namespace engine
}  // namespace tovin
