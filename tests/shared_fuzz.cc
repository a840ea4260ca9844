// Texts from tables and users reach the date reader, the pictures and the path rules; none of
// them may crash or read out of bounds, and a date read must print back to a date.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shared/date.h"
#include "shared/numbers.h"
#include "shared/paths.h"
#include "shared/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('|');
  const std::string a = input.substr(0, cut);
  const std::string b = cut == std::string::npos ? std::string() : input.substr(cut + 1);

  tovin::FormatSettings settings;
  settings.date_format = b.empty() ? "DD/MM/YYYY" : b;
  tovin::Date date = tovin::TextToDate(a, settings);
  if (!date.empty() &&
      tovin::TextToDate(tovin::DateToText(date), tovin::FormatSettings()) != date) {
    std::abort();
  }
  tovin::KW_StoD(a);
  tovin::PictureText(a, b);
  tovin::PictureNumber(tovin::ReadNumber(a), b);
  tovin::PictureDate(date, b, settings);
  tovin::KW_RootPathName(a, true, tovin::PathStyle::kWindows);
  tovin::KW_FullPath(a, b, tovin::PathStyle::kWindows);
  tovin::MemoFileName(a);
  // A resolved path is absolute as it stands: resolving it again changes nothing.
  for (tovin::PathStyle style : {tovin::PathStyle::kWindows, tovin::PathStyle::kPosix}) {
    std::string resolved, again;
    if (tovin::ResolveAbsolutePath(a, style, "C:\\", resolved) &&
        (!tovin::ResolveAbsolutePath(resolved, style, "D:\\", again) || again != resolved))
      std::abort();
  }
  // Within no levels is within one.
  if (tovin::RelativePathStaysWithin(a, 0) && !tovin::RelativePathStaysWithin(a, 1)) std::abort();
  return 0;
}
