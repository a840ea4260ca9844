/* The report library's C interface used from plain C, the way a host written in C sees it:
 * loaded by name at run time (dlopen; LoadLibrary on Windows), its exports found by name,
 * report values built by hand. */
#include <stdio.h>
#include <string.h>

#include "tovin7rp.h"

#ifdef _WIN32
#include <windows.h>
typedef HMODULE Library;
static Library Load(const char* path) { return LoadLibraryA(path); }
static void* Find(Library lib, const char* name) { return (void*)GetProcAddress(lib, name); }
static void Unload(Library lib) { FreeLibrary(lib); }
static const char* LoadError(void) { return "LoadLibrary failed"; }
#else
#include <dlfcn.h>
typedef void* Library;
/* RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than at a
   later call. RTLD_LOCAL keeps the library's symbols out of the global namespace. */
static Library Load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* Find(Library lib, const char* name) { return dlsym(lib, name); }
static void Unload(Library lib) { dlclose(lib); }
/* dlerror gives the text of the last failed dl call. The Windows branch has only a fixed text. */
static const char* LoadError(void) { return dlerror(); }
#endif

/* Each failed check adds one here, and the test carries on, so a single run reports every failing
   check. The exit code is derived from this count at the end. */
static int failures = 0;

/* The text in a ReportValue is counted, not NUL-terminated, so kind, count and bytes must all
   match. The length test comes first, so memcmp never reads past the shorter text. */
static void CheckText(const char* label, ReportValue got, const char* want) {
  if (got.kind != TOVIN_RV_TEXT || got.count != (int32_t)strlen(want) ||
      memcmp(got.as.text, want, strlen(want)) != 0) {
    fprintf(stderr, "FAIL %s: want '%s'\n", label, want);
    ++failures;
  }
}

int main(void) {
  Library lib = Load(TOVIN7RP_PATH);
  if (lib == NULL) {
    fprintf(stderr, "FAIL cannot load %s: %s\n", TOVIN7RP_PATH, LoadError());
    return 1;
  }
  /* Each export is cast from the untyped pointer to its exact signature, including the
     TOVIN7RP_CALL convention. A mismatch would corrupt the call rather than fail it. */
  ReportValue(TOVIN7RP_CALL * list)(void) =
      (ReportValue(TOVIN7RP_CALL*)(void))Find(lib, "rpFunctionList");
  Tovin7RP_ReportFunction name = (Tovin7RP_ReportFunction)Find(lib, "KTRP_FmtName");
  Tovin7RP_ReportFunction monday = (Tovin7RP_ReportFunction)Find(lib, "KTRP_Monday");
  const char*(TOVIN7RP_CALL * worker)(const char*, const char*) =
      (const char*(TOVIN7RP_CALL*)(const char*, const char*))Find(lib, "KW_FmtName");
  double(TOVIN7RP_CALL * round8)(double, int32_t) =
      (double(TOVIN7RP_CALL*)(double, int32_t))Find(lib, "KW_RoundReal8");
  /* Any missing export stops the test before any call is made, since calling a null pointer would
     crash. */
  if (!list || !name || !monday || !worker || !round8) {
    fprintf(stderr, "FAIL missing exports\n");
    return 1;
  }

  ReportValue catalogue = list();
  /* The catalogue must be an array of 57 entries. Element 0 is read only in the else branch, once
     kind and count have matched, so items is never read from a value of another kind. */
  if (catalogue.kind != TOVIN_RV_ARRAY || catalogue.count != 57) {
    fprintf(stderr, "FAIL catalogue\n");
    ++failures;
  } else {
    CheckText("catalogue[0]", catalogue.as.items[0], "KTRP_AddDays( dDate, nDays )");
  }

  ReportValue args[2];
  /* Zeroing fills every field and unused union byte first, so the library sees no leftover stack
     contents in what is not set below. */
  memset(args, 0, sizeof args);
  args[0].kind = TOVIN_RV_TEXT;
  args[0].as.text = "john";
  args[0].count = 4;
  args[1].kind = TOVIN_RV_TEXT;
  args[1].as.text = "smith";
  args[1].count = 5;
  CheckText("KTRP_FmtName", name(2, args), "SMITH, John");
  /* Zero arguments with a null array is expected to give a single blank, not an error value. */
  CheckText("KTRP_FmtName()", name(0, NULL), " ");

  ReportValue date;
  memset(&date, 0, sizeof date);
  date.kind = TOVIN_RV_DATE;
  date.as.date = 2456479; /* Friday 5 July 2013 */
  ReportValue got = monday(1, &date);
  /* The result must be a date four days earlier than the argument: the Monday of the same week. */
  if (got.kind != TOVIN_RV_DATE || got.as.date != 2456479 - 4) {
    fprintf(stderr, "FAIL KTRP_Monday\n");
    ++failures;
  }

  /* The worker returns a plain C string, compared with strcmp. Here an empty second argument
     leaves only the first name, capitalised. */
  if (strcmp(worker("mary ann", ""), "Mary Ann") != 0) {
    fprintf(stderr, "FAIL KW_FmtName\n");
    ++failures;
  }
  /* A double argument and a double result across the boundary. */
  if (round8(1.005, 2) != 1.01 || round8(-2.675, 2) != -2.68) {
    fprintf(stderr, "FAIL KW_RoundReal8\n");
    ++failures;
  }
  /* The library is unloaded only after the last call, because every pointer found in it is invalid
     afterwards. */
  Unload(lib);
  if (failures == 0) printf("abi_c_test: ok\n");
  return failures == 0 ? 0 : 1;
}
