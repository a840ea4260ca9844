// The files of the Windows build import only Windows' own DLLs: the C and C++ runtimes
// (libstdc++, libgcc, winpthread) are linked in, so each file runs where it is copied.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pe_file.h"
#include "platform/dynlib.h"

namespace tovin_test {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(PeImportsTest, OnlyWindowsOwnDlls) {
  static const std::set<std::string> kWindows = {
      "kernel32.dll", "msvcrt.dll", "user32.dll",   "gdi32.dll",    "advapi32.dll",
      "shell32.dll",  "ole32.dll",  "comctl32.dll", "comdlg32.dll", "ws2_32.dll"};
  static const char* const kFiles[] = {
      "Tovin7RP.dll",        "tovin-rpt.exe", "Tovin7Start.exe",    "tovin-table.exe",
#ifdef TOVIN_HAS_MKINSTALL
      "tovin-mkinstall.exe",
#endif
      "TovinUpd.exe",        "TovinUpd.com",  "pe_imports_test.exe"};
  for (const char* name : kFiles) {
    SCOPED_TRACE(name);
    PeFile pe;
    std::string why;
    ASSERT_TRUE(pe.Read(tovin::ProgramFolder() + name, &why)) << why;
    std::set<std::string> dlls;
    ASSERT_TRUE(pe.Imports(&dlls));
    EXPECT_TRUE(dlls.count("KERNEL32.dll") || dlls.count("kernel32.dll"));
    for (const std::string& dll : dlls) EXPECT_TRUE(kWindows.count(Lower(dll))) << dll;
  }
}

// The update program opens no console from the desktop; its companion is the console
// program that cmd waits for.
TEST(PeImportsTest, TheUpdateProgramIsWindowedAndItsCompanionAConsoleProgram) {
  const struct {
    const char* name;
    uint16_t subsystem;
  } kCases[] = {{"TovinUpd.exe", 2}, {"TovinUpd.com", 3}, {"Tovin7Start.exe", 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PeFile pe;
    std::string why;
    ASSERT_TRUE(pe.Read(tovin::ProgramFolder() + c.name, &why)) << why;
    EXPECT_EQ(pe.Subsystem(), c.subsystem);
  }
}

// Every file says what it is and which release it belongs to; every program asks to run with
// the rights of whoever starts it, so that Windows' installer detection (a 32-bit program
// whose name or description says update or install) never asks for an administrator.
TEST(PeImportsTest, EveryFileCarriesItsVersionAndEveryProgramRunsAsItsCaller) {
  static const struct {
    const char* name;
    const char* description;
    bool program;
  } kCases[] = {
      {"TovinUpd.exe", "Kelvora Tovin (CCMS) Data Update", true},
      {"TovinUpd.com", "Kelvora Tovin (CCMS) Data Update in the console", true},
      {"Tovin7Start.exe", "Kelvora Tovin (CCMS) for Educators launcher", true},
      {"Tovin7RP.dll", "Kelvora Tovin (CCMS) report functions", false},
      {"tovin-rpt.exe", "Kelvora Tovin report functions from the command line", true},
      {"tovin-table.exe", "Kelvora Tovin table tool", true},
#ifdef TOVIN_HAS_MKINSTALL
      {"tovin-mkinstall.exe", "Kelvora Tovin sample installation maker", true},
#endif
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    PeFile pe;
    std::string why, version, manifest;
    ASSERT_TRUE(pe.Read(tovin::ProgramFolder() + c.name, &why)) << why;
    ASSERT_TRUE(pe.Resource(16, 1, &version)) << "no version resource";
    std::map<std::string, std::string> texts = PeFile::VersionTexts(version);
    EXPECT_EQ(texts[""], TOVIN_TEST_RELEASE4);
    EXPECT_EQ(texts["FileVersion"], TOVIN_TEST_RELEASE);
    EXPECT_EQ(texts["ProductVersion"], TOVIN_TEST_RELEASE);
    EXPECT_EQ(texts["ProductName"], "Kelvora Tovin (CCMS)");
    EXPECT_EQ(texts["OriginalFilename"], c.name);
    EXPECT_EQ(texts["FileDescription"], c.description);
    if (!c.program) continue;
    ASSERT_TRUE(pe.Resource(24, 1, &manifest)) << "no manifest";
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
  }
}

}  // namespace
}  // namespace tovin_test
