// Arbitrary argument kinds, counts and bytes for every report function: nothing may crash,
// read out of bounds or leak, whatever the designer passes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tovin7rp.h"

namespace {

const Tovin7RP_ReportFunction kFunctions[] = {
#define TOVIN_FUZZ_ENTRY(name) name,
    TOVIN7RP_REPORT_FUNCTIONS(TOVIN_FUZZ_ENTRY)
#undef TOVIN_FUZZ_ENTRY
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Tovin7RP_ReportFunction fn = kFunctions[data[0] % (sizeof kFunctions / sizeof kFunctions[0])];
  int argc = data[1] % 6;
  size_t pos = 2;
  // Texts point into this copy so that an overread shows as one.
  std::vector<std::vector<char>> texts;
  std::vector<ReportValue> argv(static_cast<size_t>(argc));
  for (ReportValue& v : argv) {
    v = ReportValue{};
    if (pos >= size) break;
    v.kind = static_cast<int8_t>(data[pos++]) % 8;  // a few kinds nobody knows as well
    uint8_t raw[8] = {0};
    size_t n = size - pos < 8 ? size - pos : 8;
    std::memcpy(raw, data + pos, n);
    switch (v.kind) {
      case TOVIN_RV_FLOAT:
        std::memcpy(&v.as.number, raw, 8);
        pos += n;
        break;
      case TOVIN_RV_INTEGER:
      case TOVIN_RV_DATE:
      case TOVIN_RV_LOGICAL:
        std::memcpy(&v.as.integer, raw, 4);
        pos += n < 4 ? n : 4;
        break;
      case TOVIN_RV_TEXT: {
        size_t len = pos < size ? data[pos++] : 0;
        if (len > size - pos) len = size - pos;
        texts.emplace_back(data + pos, data + pos + len);
        pos += len;
        v.as.text = texts.back().data();
        v.count = static_cast<int32_t>(len);
        break;
      }
      default:
        break;  // nil, arrays and unknown kinds carry nothing readable
    }
  }
  ReportValue r = fn(argc, argv.empty() ? nullptr : argv.data());
  if (r.kind == TOVIN_RV_TEXT && r.count > 0) {
    volatile char last = r.as.text[r.count - 1];
    (void)last;
  }
  return 0;
}
