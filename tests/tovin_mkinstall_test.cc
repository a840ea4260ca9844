// tovin-mkinstall run as users run it: options out of range refused with exit 2, and a run
// that fails part-way names the path and the cause, removes what it made, and can simply
// be run again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/regstore.h"
#include "shared/registry.h"

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class MkinstallTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tovin_mkinstall_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Runs the tool through sh (prefix: shell commands before it); fills out_ and err_.
  int Run(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + "exec " + TOVIN_MKINSTALL + " " + args + " > '" + dir_ +
                            "/out' 2> '" + dir_ + "/err'";
    const int status = std::system(("sh -c \"" + cmd + "\"").c_str());
    out_ = Slurp(dir_ + "/out");
    err_ = Slurp(dir_ + "/err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_, out_, err_;
};

TEST_F(MkinstallTest, CommandLine) {
  const std::string inst = dir_ + "/inst";
  static const struct {
    const char* args;
    int code;
    const char* out;  // start of standard output
    const char* err;  // part of standard error
  } cases[] = {
      {"--help", 0, "Usage: tovin-mkinstall DIR", ""},
      {"", 2, "", "expected one DIR"},
      {"INST --folders 100000", 2, "", "--folders takes a whole number from 1 to 99, not '100000'"},
      {"INST --folders 0", 2, "", "from 1 to 99"},
      {"INST --records -5", 2, "", "--records takes a whole number"},
      {"INST --records 1e3", 2, "", "not '1e3'"},
      {"INST --seed x", 2, "", "--seed takes"},
      {"INST --folders", 2, "", "option '--folders' needs a value"},
      {"INST --fodlers 3", 2, "", "unknown option '--fodlers'"},
      {"INST other", 2, "", "tovin-mkinstall: unexpected operand 'other'"},
  };
  for (const auto& c : cases) {
    std::string args = c.args;
    if (args.rfind("INST", 0) == 0) args.replace(0, 4, inst);
    SCOPED_TRACE(args);
    EXPECT_EQ(Run(args), c.code) << err_;
    EXPECT_EQ(out_.rfind(c.out, 0), 0u) << out_;
    EXPECT_NE(err_.find(c.err), std::string::npos) << err_;
    EXPECT_FALSE(Exists(inst));
  }
  ASSERT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("--folders 1 to 99"), std::string::npos) << out_;
  EXPECT_NE(out_.find("Exit codes: 0"), std::string::npos) << out_;
}

TEST_F(MkinstallTest, FailureNamesPathAndCauseAndLeavesNothingBehind) {
  // A file where the temporary folder goes: the data folder made before it is removed.
  const std::string inst = dir_ + "/inst";
  ASSERT_EQ(mkdir(inst.c_str(), 0755), 0);
  std::ofstream(inst + "/Tmp") << "in the way";
  EXPECT_EQ(Run(inst + " --folders 1 --records 5"), 1);
  EXPECT_NE(err_.find(inst + "/Tmp: "), std::string::npos) << err_;
  EXPECT_FALSE(Exists(inst + "/Dat"));
  EXPECT_FALSE(Exists(inst + "/registry.reg"));
  EXPECT_TRUE(Exists(inst + "/Tmp"));  // not ours: left alone

  // The disk filling up in the middle of a timesheet table (a file size limit stands in):
  // the folder this run made goes again.
  const std::string big = dir_ + "/big";
  EXPECT_EQ(Run(big + " --folders 2 --records 5000", "trap '' XFSZ; ulimit -f 400; "), 1);
  EXPECT_NE(err_.find(big + "/Dat/Scheme01/"), std::string::npos) << err_;
  EXPECT_NE(err_.find("not enough space"), std::string::npos) << err_;
  EXPECT_FALSE(Exists(big));

  // Both run again once the cause is gone.
  EXPECT_EQ(Run(big + " --folders 2 --records 50"), 0) << err_;
  EXPECT_TRUE(Exists(big + "/Dat/Scheme02/ActualTs.adt"));
  EXPECT_TRUE(Exists(big + "/registry.reg"));
  EXPECT_NE(out_.find("TOVIN_REGISTRY=" + big + "/registry.reg"), std::string::npos) << out_;
  std::remove((inst + "/Tmp").c_str());
  EXPECT_EQ(Run(inst + " --folders 1 --records 5"), 0) << err_;
  // A second run over a made installation is refused and touches nothing.
  EXPECT_EQ(Run(inst + " --folders 1 --records 5"), 1);
  EXPECT_NE(err_.find("already holds an installation"), std::string::npos) << err_;
  EXPECT_TRUE(Exists(inst + "/Dat/Scheme01/Carer.adt"));

  // Only DIR is made, not its parents: the missing one is named.
  EXPECT_EQ(Run(dir_ + "/no/inst"), 1);
  EXPECT_NE(err_.find(dir_ + "/no/inst: the folder it goes in, " + dir_ + "/no, does not exist"),
            std::string::npos)
      << err_;
  EXPECT_FALSE(Exists(dir_ + "/no"));
}

// The registry file names the data path as the store reads it back, whatever the folder's
// name holds (backslashes and quotes are escaped in the file).
TEST_F(MkinstallTest, RegistryFileNamesTheDataPath) {
  const std::string inst = dir_ + "/a\\b\"c";
  // Through the outer double quotes of Run's sh -c: \\ and \" reach sh as \ and ".
  ASSERT_EQ(Run("'" + dir_ + "/a\\\\b\\\"c' --folders 1 --records 3"), 0) << err_;
  ASSERT_TRUE(Exists(inst + "/Dat/Scheme01/Carer.adt"));
  tovin::FileRegStore store(*tovin::FileSystem::Default(), inst + "/registry.reg");
  tovin::KW_Registry reg(tovin::KW_Registry::Variant::kUpdate, &store);
  EXPECT_EQ(inst, reg.DataFolderGetValue()) << reg.DataFolderMissingReason();
}

}  // namespace
