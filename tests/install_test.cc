// `cmake --install` of the build tree into a temporary prefix: the programs, the tools, the
// update's window program, the report library with its header and the documentation land
// where GNUInstallDirs says, and the installed programs work from there (tovin-rpt finds the
// installed library, TovinUpd its window program).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

struct Ran {
  int code;
  std::string out;
};

Ran Shell(const std::string& command) {
  Ran run{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool IsFile(const std::string& path, bool executable) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (!executable || (st.st_mode & S_IXUSR));
}

TEST(InstallTest, PutsEverythingUnderThePrefix) {
  const char* bindir = std::getenv("TOVIN_TEST_BINDIR");
  ASSERT_TRUE(bindir);
  char tmpl[] = "/tmp/tovin_install_test.XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string prefix = tmpl;
  const Ran install = Shell(std::string("'") + CMAKE_COMMAND_PATH + "' --install '" + bindir +
                            "' --prefix '" + prefix + "'");
  ASSERT_EQ(install.code, 0) << install.out;

  std::stringstream programs(INSTALLED_PROGRAMS);
  int count = 0;
  for (std::string name; std::getline(programs, name, ',');) {
    EXPECT_TRUE(IsFile(prefix + "/" INSTALL_BINDIR "/" + name, true)) << name;
    ++count;
  }
  EXPECT_GE(count, 3);  // the tools at least
  for (const char* file : {INSTALL_LIBDIR "/libTovin7RP.so", INSTALL_INCLUDEDIR "/tovin7rp.h",
                           INSTALL_DOCDIR "/tools.md", INSTALL_DOCDIR "/launcher.md"})
    EXPECT_TRUE(IsFile(prefix + "/" + file, false)) << file;

  // The installed tool, away from the build tree, loads the installed library.
  const Ran eval = Shell("'" + prefix +
                         "/" INSTALL_BINDIR
                         "/tovin-rpt' eval "
                         "'KTRP_FmtName(\"john\", \"smith\")'");
  EXPECT_EQ(eval.code, 0) << eval.out;
  EXPECT_EQ(eval.out, "SMITH, John\n");
  const Ran help = Shell("'" + prefix + "/" INSTALL_BINDIR "/tovin-table' --help");
  EXPECT_EQ(help.code, 0) << help.out;
  EXPECT_EQ(help.out.rfind("Usage: tovin-table", 0), 0u) << help.out;

  // "--gui" without a display: the window program, found and started, is the one to say so.
  const std::string window = HELPER_PROGRAMS;
  if (!window.empty()) {
    EXPECT_TRUE(IsFile(prefix + "/" INSTALL_LIBEXECDIR "/tovin/" + window, true));
    const Ran gui = Shell("env -u DISPLAY TOVIN_REGISTRY=/nonexistent.reg '" + prefix +
                          "/" INSTALL_BINDIR "/TovinUpd' --gui");
    EXPECT_EQ(gui.code, 1) << gui.out;
    EXPECT_EQ(gui.out.rfind("TovinUpd: cannot open the window: ", 0), 0u) << gui.out;
    EXPECT_EQ(gui.out.find("window program"), std::string::npos) << gui.out;
  }

  EXPECT_EQ(std::system(("rm -rf '" + prefix + "'").c_str()), 0);
}

}  // namespace
