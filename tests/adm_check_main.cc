// adm_check: the tests' checker of memo files (adm_check.h) as a command, for the scripts that
// check what a whole update wrote. Exit 0 when every table passes, 1 naming the first fault
// of each one that does not, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "adm_check.h"
#include "shared/json_text.h"

int main(int argc, char** argv) {
  const char* usage =
      "Usage: adm_check TABLE...\n"
      "       adm_check --json TABLE\n"
      "Checks the .adm memo file of each TABLE (.adt) as the genuine engine leaves one; with\n"
      "--json prints the memo values, one JSON object per row, as tovin-table dump does.\n";
  const bool json = argc > 1 && std::strcmp(argv[1], "--json") == 0;
  const int first = json ? 2 : 1;
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) return std::fputs(usage, stdout), 0;
  if (argc <= first || (json && argc != 3)) return std::fputs(usage, stderr), 2;
  int failed = 0;
  for (int i = first; i < argc; ++i) {
    tovin::genuine::MemoValues values;
    std::string message;
    if (!tovin::genuine::CheckMemoFile(argv[i], values, message)) {
      std::fprintf(stderr, "adm_check: %s\n", message.c_str());
      failed = 1;
      continue;
    }
    if (!json) {
      size_t memos = 0;
      for (const auto& row : values.rows)
        for (const std::string& text : row) memos += !text.empty();
      std::printf("%s: %zu memo fields, %zu rows, %zu values\n", argv[i], values.fields.size(),
                  values.rows.size(), memos);
      continue;
    }
    for (const auto& row : values.rows) {
      nlohmann::ordered_json line = nlohmann::ordered_json::object();
      for (size_t f = 0; f < row.size(); ++f)
        line[tovin::TableTextToUtf8(values.fields[f])] = tovin::TableTextToUtf8(row[f]);
      std::printf("%s\n", line.dump().c_str());
    }
  }
  return failed;
}
