/*
 * Checks DynamicLibrary and ProgramFolder. A built library must open, and Find must return
 * non-null only for exact exported names. A failed Open must return null with a non-empty reason.
 * ProgramFolder must end in a separator and hold this test's own executable.
 */
#include "platform/dynlib.h"

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace tovin {
namespace {

TEST(DynlibTest, FindsExportsByNameAndNothingElse) {
  std::string why;
  std::unique_ptr<DynamicLibrary> library = DynamicLibrary::Open(TOVIN7RP_PATH, why);
  ASSERT_NE(nullptr, library) << why;
  EXPECT_NE(nullptr, library->Find("KTRP_FmtName"));
  EXPECT_NE(nullptr, library->Find("rpFunctionList"));
  EXPECT_EQ(nullptr, library->Find("KTRP_NoSuchFunction"));
  EXPECT_EQ(nullptr, library->Find("ktrp_fmtname"));  // names are exact
}

TEST(DynlibTest, MissingOrBrokenLibraryGivesTheReason) {
  std::string why;
  EXPECT_EQ(nullptr, DynamicLibrary::Open("no-such-library-here.dll", why));
  EXPECT_FALSE(why.empty());
  // A file that is there but is no library.
  const std::string text = ProgramFolder() + "dynlib_test_not_a_library.txt";
  std::FILE* file = std::fopen(text.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fputs("not a library\n", file);
  std::fclose(file);
  // Clearing why ensures the second check proves this Open wrote a reason of its own, rather than
  // passing on the previous one.
  why.clear();
  EXPECT_EQ(nullptr, DynamicLibrary::Open(text, why));
  EXPECT_FALSE(why.empty());
  std::remove(text.c_str());
}

TEST(DynlibTest, ProgramFolderHoldsThisProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  const char last = folder.back();
  // Either separator is accepted, so the same check holds on Windows and POSIX.
  EXPECT_TRUE(last == '/' || last == '\\') << folder;
#ifdef _WIN32
  const std::string self = folder + "dynlib_test.exe";
#else
  const std::string self = folder + "dynlib_test";
#endif
  std::FILE* file = std::fopen(self.c_str(), "rb");
  EXPECT_NE(nullptr, file) << self;
  if (file != nullptr) std::fclose(file);
}

}  // namespace
}  // namespace tovin
