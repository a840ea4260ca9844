// tovin-table as users run it: create, info, append and dump, the errors that name line
// and field, and a table held by another program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/table.h"

namespace tovin {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = getenv("TOVIN_TEST_BINDIR");
    tool_ = std::string(bin ? bin : ".") + "/tools/tovin-table";
    char tmpl[] = "/tmp/tovin_table_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
    table_ = dir_ + "/T.adt";
  }
  void TearDown() override { system(("rm -rf " + dir_).c_str()); }

  // Runs the tool with args (already quoted) and input on stdin; returns the exit code.
  int Run(const std::string& args, const std::string& input = "") {
    std::ofstream(dir_ + "/in") << input;
    std::string cmd = tool_ + " " + args + " < " + dir_ + "/in > " + dir_ + "/out 2> " + dir_ +
                      "/err";
    int status = system(cmd.c_str());
    out_ = Slurp(dir_ + "/out");
    err_ = Slurp(dir_ + "/err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string tool_, dir_, table_, out_, err_;
};

TEST_F(ToolTest, CreateAppendDump) {
  ASSERT_EQ(Run("create " + table_ + " 'Name,CHARACTER,6,0;Amt,DOUBLE,8,2;N,INTEGER,4,0;"
                "S,SHORTINT,2,0;Note,MEMO,9,0'"), 0) << err_;
  ASSERT_EQ(Run("info --json " + table_), 0) << err_;
  EXPECT_EQ(out_, "{\"fields\":[[\"Name\",\"CHARACTER\",6,0],[\"Amt\",\"DOUBLE\",8,2],"
                  "[\"N\",\"INTEGER\",4,0],[\"S\",\"SHORTINT\",2,0],[\"Note\",\"MEMO\",9,0]],"
                  "\"records\":0}\n");
  ASSERT_EQ(Run("append " + table_,
                "{\"name\":\"a\\\"b\",\"AMT\":12.25,\"n\":-7,\"s\":3,\"note\":\"line1\\nline2\"}\n"
                "\n"
                "{\"Name\":\"caf\u00e9\", \"Amt\": 0.1}\n"
                "{\"Note\": null}\n"),
            0) << err_;
  ASSERT_EQ(Run("dump " + table_), 0) << err_;
  EXPECT_EQ(out_,
            "{\"Name\":\"a\\\"b   \",\"Amt\":12.25,\"N\":-7,\"S\":3,\"Note\":\"line1\\nline2\"}\n"
            "{\"Name\":\"caf\\u00e9  \",\"Amt\":0.1,\"N\":0,\"S\":0,\"Note\":\"\"}\n"
            "{\"Name\":\"      \",\"Amt\":0,\"N\":0,\"S\":0,\"Note\":\"\"}\n");
  // What dump writes, append reads back the same.
  std::string dumped = out_;
  ASSERT_EQ(Run("create " + dir_ + "/U.adt 'Name,CHARACTER,6,0;Amt,DOUBLE,8,2;N,INTEGER,4,0;"
                "S,SHORTINT,2,0;Note,MEMO,9,0'"), 0);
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
      {"{\"N\":true}", "line 2: field \"N\": only strings, numbers and null"},
      {"{\"Name\":\"\u20ac\"}", "line 2: a character beyond U+00FF"},
      {"{\"Name\":\"x\"", "line 2: expected ','"},
      {"[1]", "line 2: expected a JSON object"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run("append " + table_, std::string("{\"Name\":\"ok\"}\n") + c.line2 + "\n"), 1)
        << c.line2;
    EXPECT_NE(err_.find(c.error), std::string::npos) << c.line2 << " gave " << err_;
    ASSERT_EQ(Run("info --json " + table_), 0);
    EXPECT_NE(out_.find("\"records\":0"), std::string::npos) << c.line2 << " appended";
  }
  EXPECT_EQ(Run("dump " + dir_ + "/None.adt"), 1);
  EXPECT_NE(err_.find("does not exist"), std::string::npos) << err_;
  EXPECT_EQ(Run("create " + dir_ + "/V.adt 'Name,NUMBER,3,0'"), 1);
  EXPECT_EQ(Run("frobnicate"), 1);
}

TEST_F(ToolTest, TableHeldByAnotherProgram) {
  ASSERT_EQ(Run("create " + table_ + " 'Name,CHARACTER,3,0'"), 0);
  std::unique_ptr<engine::Table> held;
  engine::Error e;
  ASSERT_TRUE(engine::Table::Open(*FileSystem::Default(), table_, true, held, e));
  for (const char* cmd : {"append ", "dump ", "info --json "}) {
    EXPECT_EQ(Run(cmd + table_, "{\"Name\":\"x\"}\n"), 1) << cmd;
    EXPECT_NE(err_.find("in use by another program"), std::string::npos) << cmd << err_;
  }
}

}  // namespace
}  // namespace tovin
