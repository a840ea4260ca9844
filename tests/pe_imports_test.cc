// The files of the Windows build import only Windows' own DLLs: the C and C++ runtimes
// (libstdc++, libgcc, winpthread) are linked in, so each file runs where it is copied.
#include <algorithm>
#include <cctype>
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

}  // namespace
}  // namespace tovin_test
