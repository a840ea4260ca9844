/* The report library's C interface used from plain C, the way a host written in C sees it:
 * dlopen, dlsym by name, report values built by hand. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "tovin7rp.h"

static int failures = 0;

static void CheckText(const char* label, ReportValue got, const char* want) {
  if (got.kind != TOVIN_RV_TEXT || got.count != (int32_t)strlen(want) ||
      memcmp(got.as.text, want, strlen(want)) != 0) {
    fprintf(stderr, "FAIL %s: want '%s'\n", label, want);
    ++failures;
  }
}

int main(void) {
  void* lib = dlopen(TOVIN7RP_PATH, RTLD_NOW | RTLD_LOCAL);
  if (lib == NULL) {
    fprintf(stderr, "FAIL cannot load %s: %s\n", TOVIN7RP_PATH, dlerror());
    return 1;
  }
  ReportValue (*list)(void) = (ReportValue(*)(void))dlsym(lib, "rpFunctionList");
  Tovin7RP_ReportFunction name = (Tovin7RP_ReportFunction)dlsym(lib, "KTRP_FmtName");
  Tovin7RP_ReportFunction monday = (Tovin7RP_ReportFunction)dlsym(lib, "KTRP_Monday");
  const char* (*worker)(const char*, const char*) =
      (const char* (*)(const char*, const char*))dlsym(lib, "KW_FmtName");
  if (!list || !name || !monday || !worker) {
    fprintf(stderr, "FAIL missing exports\n");
    return 1;
  }

  ReportValue catalogue = list();
  if (catalogue.kind != TOVIN_RV_ARRAY || catalogue.count != 57) {
    fprintf(stderr, "FAIL catalogue\n");
    ++failures;
  } else {
    CheckText("catalogue[0]", catalogue.as.items[0], "KTRP_AddDays( dDate, nDays )");
  }

  ReportValue args[2];
  memset(args, 0, sizeof args);
  args[0].kind = TOVIN_RV_TEXT;
  args[0].as.text = "john";
  args[0].count = 4;
  args[1].kind = TOVIN_RV_TEXT;
  args[1].as.text = "smith";
  args[1].count = 5;
  CheckText("KTRP_FmtName", name(2, args), "SMITH, John");
  CheckText("KTRP_FmtName()", name(0, NULL), " ");

  ReportValue date;
  memset(&date, 0, sizeof date);
  date.kind = TOVIN_RV_DATE;
  date.as.date = 2456479; /* Friday 5 July 2013 */
  ReportValue got = monday(1, &date);
  if (got.kind != TOVIN_RV_DATE || got.as.date != 2456479 - 4) {
    fprintf(stderr, "FAIL KTRP_Monday\n");
    ++failures;
  }

  if (strcmp(worker("mary ann", ""), "Mary Ann") != 0) {
    fprintf(stderr, "FAIL KW_FmtName\n");
    ++failures;
  }
  dlclose(lib);
  if (failures == 0) printf("abi_c_test: ok\n");
  return failures == 0 ? 0 : 1;
}
