// tovin-table as users run it: create, info, append and dump, the errors that name line
// and field, a table held by another program, and an installation's own tables: the
// genuine fixtures with their values, deleted rows, NULLs and the types only read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/table.h"
#include "genuine_table_writer.h"
#include "status_assert.h"

namespace tovin {
namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so out_ and
// err_ come out empty when the tool wrote nothing.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test gets its own fresh folder under /tmp, and table_ is the default table path inside it,
// so no test sees another's files.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tool is looked up in TOVIN_TEST_BINDIR when that is set, otherwise under the current
    // directory.
    const char* bin = getenv("TOVIN_TEST_BINDIR");
    tool_ = std::string(bin ? bin : ".") + "/tools/tovin-table";
    // mkdtemp fills in the XXXXXX in place, so the template must be a writable array, not a
    // literal.
    char tmpl[] = "/tmp/tovin_table_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    table_ = dir_ + "/T.adt";
  }
  void TearDown() override { system(("rm -rf " + dir_).c_str()); }

  // Runs the tool with args (already quoted) and input on stdin; returns the exit code.
  int Run(const std::string& args, const std::string& input = "") {
    std::ofstream(dir_ + "/in") << input;
    std::string cmd =
        tool_ + " " + args + " < " + dir_ + "/in > " + dir_ + "/out 2> " + dir_ + "/err";
    int status = system(cmd.c_str());
    out_ = Slurp(dir_ + "/out");
    err_ = Slurp(dir_ + "/err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string tool_, dir_, table_, out_, err_;
};

// Definitions are name,type,width,decimals, separated by semicolons.
TEST_F(ToolTest, CreateAppendDump) {
  ASSERT_EQ(Run("create " + table_ +
                " 'Name,CHARACTER,6,0;Amt,DOUBLE,8,2;N,INTEGER,4,0;"
                "S,SHORTINT,2,0;Note,MEMO,9,0'"),
            0)
      << err_;
  ASSERT_EQ(Run("info --json " + table_), 0) << err_;
  EXPECT_EQ(out_,
            "{\"fields\":[[\"Name\",\"CHARACTER\",6,0],[\"Amt\",\"DOUBLE\",8,2],"
            "[\"N\",\"INTEGER\",4,0],[\"S\",\"SHORTINT\",2,0],[\"Note\",\"MEMO\",9,0]],"
            "\"records\":0,\"deleted\":0}\n");
  // The input shows that names match regardless of case (AMT, n), that a blank line is skipped,
  // that missing fields take defaults and that a null MEMO becomes empty.
  ASSERT_EQ(Run("append " + table_,
                "{\"name\":\"a\\\"b\",\"AMT\":12.25,\"n\":-7,\"s\":3,\"note\":\"line1\\nline2\"}\n"
                "\n"
                "{\"Name\":\"caf\u00e9\", \"Amt\": 0.1}\n"
                "{\"Note\": null}\n"),
            0)
      << err_;
  ASSERT_EQ(Run("dump " + table_), 0) << err_;
  // CHARACTER values come back padded to width 6. a"b has 3 characters and gets 3 spaces. café is
  // stored as 4 single bytes, so it gets 2 spaces, not 1. Unset numbers read 0.
  EXPECT_EQ(out_,
            "{\"Name\":\"a\\\"b   \",\"Amt\":12.25,\"N\":-7,\"S\":3,\"Note\":\"line1\\nline2\"}\n"
            "{\"Name\":\"caf\u00e9  \",\"Amt\":0.1,\"N\":0,\"S\":0,\"Note\":\"\"}\n"
            "{\"Name\":\"      \",\"Amt\":0,\"N\":0,\"S\":0,\"Note\":\"\"}\n");
  // What dump writes, append reads back the same.
  std::string dumped = out_;
  ASSERT_EQ(Run("create " + dir_ +
                "/U.adt 'Name,CHARACTER,6,0;Amt,DOUBLE,8,2;N,INTEGER,4,0;"
                "S,SHORTINT,2,0;Note,MEMO,9,0'"),
            0);
  // Round trip: the dump of T.adt is appended into an identical U.adt, and dumping U.adt must give
  // the same text.
  ASSERT_EQ(Run("append " + dir_ + "/U.adt", dumped), 0) << err_;
  ASSERT_EQ(Run("dump " + dir_ + "/U.adt"), 0);
  EXPECT_EQ(out_, dumped);
}

TEST_F(ToolTest, BadInputNamesLineAndFieldAndAppendsNothing) {
  ASSERT_EQ(Run("create " + table_ + " 'Name,CHARACTER,3,0;N,SHORTINT,2,0'"), 0);
  static const struct {
    const char* line2;
    const char* error;
  } cases[] = {
      {"{\"Nmae\":\"x\"}", "line 2, field \"Nmae\": no such field"},
      {"{\"Name\":\"abcd\"}", "line 2, field \"Name\": the text cannot be stored in CHARACTER 3"},
      {"{\"Name\":5}", "line 2, field \"Name\": the number cannot be stored"},
      {"{\"N\":40000}", "line 2, field \"N\": the number cannot be stored in SHORTINT"},
      {"{\"N\":1.5}", "line 2, field \"N\""},
      {"{\"N\":\"1\"}", "line 2, field \"N\": the text"},
      {"{\"N\":true}", "line 2, field \"N\": only strings, numbers and null"},
      {"{\"Name\":\"\u4e2d\"}",
       "line 2, field \"Name\": the character U+4E2D has no single-byte form"},
      {"{\"Name\":\"x\"", "line 2: not JSON at column 12: syntax error"},
      {"[1]", "line 2: expected a JSON object"},
      {"{\"N\":1e999}", "line 2, field \"N\": the number 1e999 is too large"},
      {"{\"N\":2,\"Name\":\"a\",\"N\":-1E+400}", "line 2, field \"N\": the number -1E+400"},
      {"{\"N\":9007199254740993}", "line 2, field \"N\": the number 9007199254740993 has no exact"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("append " + table_, std::string("{\"Name\":\"ok\"}\n") + c.line2 + "\n"), 1)
        << c.line2;
    EXPECT_NE(err_.find(c.error), std::string::npos) << c.line2 << " gave " << err_;
    EXPECT_NE(err_.find(table_ + ": "), std::string::npos) << err_;
    EXPECT_NE(err_.find("nothing was appended"), std::string::npos) << err_;
    // records stays 0 after every case, which proves the first, valid line was dropped along with
    // the bad one.
    ASSERT_EQ(Run("info --json " + table_), 0);
    EXPECT_NE(out_.find("\"records\":0"), std::string::npos) << c.line2 << " appended";
  }
  // A missing table and an unknown type such as NUMBER both fail with exit 1.
  EXPECT_EQ(Run("dump " + dir_ + "/None.adt"), 1);
  EXPECT_NE(err_.find("does not exist"), std::string::npos) << err_;
  EXPECT_EQ(Run("create " + dir_ + "/V.adt 'Name,NUMBER,3,0'"), 1);
}

// Numbers print in the fewest digits that read back the same, whole numbers as integers,
// and read back to the same bytes.
TEST_F(ToolTest, NumbersInTheirShortestForm) {
  // Declared with 2 decimals, yet 2.675 keeps all its digits, so the decimals do not round what is
  // stored or printed.
  ASSERT_EQ(Run("create " + table_ + " 'Amt,DOUBLE,8,2'"), 0);
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {{"100", "100"},
               {"330", "330"},
               {"2.675", "2.675"},
               {"0.1", "0.1"},
               {"-7.50", "-7.5"},
               {"1e20", "1e+20"},
               {"123456789012", "123456789012"},
               {"1E-7", "1e-07"},
               {"3.3e2", "330"},
               {"0.30000000000000004", "0.30000000000000004"}};
  // All values go in through one append and come out through one dump, in the same order. For
  // example, -7.50 prints as -7.5, 3.3e2 as 330 and 1E-7 as 1e-07.
  std::string in, want;
  for (const auto& c : cases) {
    in += std::string("{\"Amt\":") + c.in + "}\n";
    want += std::string("{\"Amt\":") + c.out + "}\n";
  }
  ASSERT_EQ(Run("append " + table_, in), 0) << err_;
  ASSERT_EQ(Run("dump " + table_), 0) << err_;
  EXPECT_EQ(out_, want);
}

// The command line, one case per row: arguments, exit code, the start of standard output,
// a part of standard error.
TEST_F(ToolTest, CommandLine) {
  // Relative names such as T.adt and None.adt resolve against the test's working directory, not
  // dir_.
  static const struct {
    const char* args;
    int code;
    const char* out;
    const char* err;
  } cases[] = {
      {"--help", 0, "Usage: tovin-table create TABLE DEFINITIONS\n", ""},
      {"create --help", 0, "Usage: tovin-table create TABLE DEFINITIONS\n", ""},
      {"info --help", 0, "Usage: tovin-table info [--json] TABLE\n", ""},
      {"append --help", 0, "Usage: tovin-table append TABLE < LINES.jsonl\n", ""},
      {"dump --help", 0, "Usage: tovin-table dump TABLE\n", ""},
      {"", 2, "", "tovin-table: a command is needed\nTry 'tovin-table --help'"},
      {"frobnicate", 2, "", "unknown command 'frobnicate'"},
      {"--version", 2, "", "tovin-table: unknown option '--version'"},
      {"info --jsn T.adt", 2, "",
       "tovin-table info: unknown option '--jsn'\nTry 'tovin-table info --help'"},
      {"info --json=1 T.adt", 2, "", "option '--json' takes no value"},
      {"dump", 2, "", "tovin-table dump: expected TABLE"},
      {"dump a.adt b.adt", 2, "", "tovin-table dump: unexpected operand 'b.adt'"},
      {"create T.adt", 2, "", "expected TABLE and DEFINITIONS"},
      {"create T.adt 'Name,NUMBER,3,0'", 1, "", "tovin-table: T.adt: Invalid field definition"},
      {"dump None.adt", 1, "", "None.adt: The table file does not exist."},
      {"info /", 1, "", "tovin-table: /: is a folder, not a table file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run(c.args), c.code) << err_;
    // rfind(c.out, 0) == 0 holds only when out_ starts with c.out. An empty out or err pattern
    // therefore matches anything.
    EXPECT_EQ(out_.rfind(c.out, 0), 0u) << out_;
    EXPECT_NE(err_.find(c.err), std::string::npos) << err_;
    // A successful run must also leave standard error empty.
    if (c.code == 0) {
      EXPECT_EQ(err_, "");
    }
  }
}

// The table is held open by this process through engine::Table for the whole loop. Each tool
// command must then exit 1 with the in-use message. The input line matters only to append.
TEST_F(ToolTest, TableHeldByAnotherProgram) {
  ASSERT_EQ(Run("create " + table_ + " 'Name,CHARACTER,3,0'"), 0);
  std::unique_ptr<engine::Table> held;
  Status e;
  ASSERT_TRUE(Ok(engine::Table::Open(*FileSystem::Default(), table_, true, held)));
  for (const char* cmd : {"append ", "dump ", "info --json "}) {
    EXPECT_EQ(Run(cmd + table_, "{\"Name\":\"x\"}\n"), 1) << cmd;
    EXPECT_NE(err_.find("in use by another program"), std::string::npos) << cmd << err_;
  }
}

// Strips trailing spaces. When s is all spaces or empty, find_last_not_of gives npos, and npos + 1
// wraps to 0, so the result is empty.
std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The three genuine tables dump with the values their expected files hold (node_adt's
// reading with its NULLs put right, fixtures-adt/README.md): texts as stored (their padding
// apart), numbers, truth values, dates, NULL as null; info names their fields as stored.
TEST_F(ToolTest, GenuineFixturesDumpWithTheirValues) {
  // Fixtures are looked up under TOVIN_TEST_SRCDIR, or under .. when that is unset.
  const char* src = getenv("TOVIN_TEST_SRCDIR");
  const std::string fixtures = std::string(src ? src : "..") + "/tests/fixtures-adt/";
  for (const char* file : {"node_adt_AbrGru.ADT", "ruby-adt_A.ADT", "ruby-adt_test.adt"}) {
    SCOPED_TRACE(file);
    const std::string table = dir_ + "/" + file;
    // The fixture is copied into the test folder, so the tool never opens the source copy.
    std::ofstream(table, std::ios::binary) << Slurp(fixtures + file);
    // The expected file begins with a header line holding fields and records, followed by one JSON
    // object per row, in dump order.
    std::istringstream expected(Slurp(fixtures + "expected/" + file + ".jsonl"));
    std::string line;
    ASSERT_TRUE(std::getline(expected, line));
    const nlohmann::json head = nlohmann::json::parse(line);
    ASSERT_EQ(Run("info --json '" + table + "'"), 0) << err_;
    const nlohmann::json info = nlohmann::json::parse(out_);
    EXPECT_EQ(head["fields"], info["fields"]);
    EXPECT_EQ(head["records"], info["records"]);
    EXPECT_EQ(0, info["deleted"]);
    ASSERT_EQ(Run("dump '" + table + "'"), 0) << err_;
    std::istringstream dumped(out_);
    std::string got;
    size_t rows = 0;
    // Rows are compared field by field, not as text. at() throws when the dump lacks a key the
    // expected row has, which gtest reports as a failure.
    while (std::getline(expected, line)) {
      ++rows;
      ASSERT_TRUE(std::getline(dumped, got)) << "row " << rows << " missing";
      const nlohmann::json want = nlohmann::json::parse(line), have = nlohmann::json::parse(got);
      ASSERT_EQ(want.size(), have.size());
      for (auto& field : want.items()) {
        const nlohmann::json& value = have.at(field.key());
        // Only the dumped side is trimmed: expected texts carry no padding, while dumped CHARACTER
        // values do.
        if (value.is_string() && field.value().is_string()) {
          EXPECT_EQ(field.value().get<std::string>(), TrimRight(value.get<std::string>()))
              << "row " << rows << ", " << field.key();
        } else {
          EXPECT_EQ(field.value(), value) << "row " << rows << ", " << field.key();
        }
      }
    }
    // The dump must not hold rows past the expected ones.
    EXPECT_FALSE(std::getline(dumped, got)) << "more rows than expected";
  }
}

// A table of an installation: deleted rows counted apart and left out of the dump, NULLs as
// null, the types only read shown typed and refused on input; a damaged row ends the dump,
// which names the cause.
TEST_F(ToolTest, InstallationTablesWithDeletedRowsNullsAndOtherTypes) {
  using genuine::Cell;
  const std::vector<genuine::Field> fields = {
      {"Code", genuine::kCharacter, 4}, {"Flag", genuine::kLogical}, {"Day", genuine::kDate},
      {"At", genuine::kTimestamp},      {"Pay", genuine::kMoney},    {"Note", genuine::kMemo},
      {"Pic", genuine::kImage},         {"Cnt", genuine::kShortInt}};
  // The timestamp is in milliseconds: the day times 86400000, plus 3723004 ms. That is 3600000 +
  // 120000 + 3000 + 4, which the dump shows as 01:02:03.004.
  const double at = double(genuine::JulianDay(2015, 1, 5)) * 86400000.0 + 3723004;
  // The first member of each row is its status byte. The 0x05 row is the one info counts as
  // deleted and dump leaves out. The 0x04 row has no cells and dumps as nulls, with MEMO and IMAGE
  // as empty strings.
  const std::vector<genuine::Row> rows = {
      {0x00,
       {Cell::Text("A"), Cell::Text("T"), Cell::Number(genuine::JulianDay(2013, 7, 5)),
        Cell::Number(at), Cell::Number(12.5), Cell::Memo("note"), Cell::Memo("GIF89a"),
        Cell::Number(-3)}},
      {0x05, {Cell::Text("gone")}},
      {0x04, {}},
  };
  std::string message;
  ASSERT_TRUE(genuine::WriteGenuineTable(table_, fields, rows, genuine::Options(), message))
      << message;
  ASSERT_EQ(Run("info " + table_), 0) << err_;
  // The plain info line counts live and deleted rows separately.
  EXPECT_NE(out_.find(": 2 records (and 1 deleted), 8 fields\n"), std::string::npos) << out_;
  EXPECT_NE(out_.find("LOGICAL"), std::string::npos) << out_;
  ASSERT_EQ(Run("info --json " + table_), 0) << err_;
  EXPECT_NE(out_.find("\"records\":2,\"deleted\":1}"), std::string::npos) << out_;
  ASSERT_EQ(Run("dump " + table_), 0) << err_;
  // The IMAGE bytes GIF89a dump as their base64 form, R0lGODlh.
  EXPECT_EQ(out_,
            "{\"Code\":\"A   \",\"Flag\":true,\"Day\":\"2013-07-05\","
            "\"At\":\"2015-01-05T01:02:03.004\",\"Pay\":12.5,\"Note\":\"note\","
            "\"Pic\":\"R0lGODlh\",\"Cnt\":-3}\n"
            "{\"Code\":null,\"Flag\":null,\"Day\":null,\"At\":null,\"Pay\":null,"
            "\"Note\":\"\",\"Pic\":\"\",\"Cnt\":null}\n");
  // LOGICAL and DATE values are shown on dump but refused on append, each with its own message.
  EXPECT_EQ(Run("append " + table_, "{\"Flag\":true}\n"), 1);
  EXPECT_NE(err_.find("field \"Flag\": only strings, numbers and null"), std::string::npos) << err_;
  EXPECT_EQ(Run("append " + table_, "{\"Day\":\"2015-01-05\"}\n"), 1);
  EXPECT_NE(err_.find("field \"Day\": a DATE field is only read by this engine"), std::string::npos)
      << err_;

  // The second live row's status byte damaged: the rows read with it are not given out (all
  // of them here, one window), the cause is named, the exit code says it failed.
  std::string bytes = Slurp(table_);
  // length is the per-record size taken for these eight fields: their widths plus 5.
  const size_t length = 5 + 4 + 1 + 4 + 8 + 8 + 9 + 9 + 2;
  // The offset skips the 400 + 8 * 200 bytes the expression places before the records, then two
  // whole records. It lands on the first byte of the third stored record, which is the second live
  // one and the record the error must name.
  bytes[400 + 8 * 200 + 2 * length] = 0x09;
  std::ofstream(table_, std::ios::binary) << bytes;
  EXPECT_EQ(Run("dump " + table_), 1);
  // The damaged record is read in the same window as the rows before it, so none of them are
  // printed.
  EXPECT_EQ(out_, "");
  EXPECT_NE(err_.find(table_ + ": A record of the table is damaged. Record 3 begins with 0x09"),
            std::string::npos)
      << err_;
}

}  // namespace
}  // namespace tovin
