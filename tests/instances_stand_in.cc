// The multiple-instance setting for the launcher program built without the registry (the
// Windows tests' driver): "Y..." in TOVIN_ALLOW_MULTIPLE_INSTANCES allows several.
#include <cctype>
#include <cstdlib>

#include "launcher/start.h"

namespace tovin {

bool KW_AllowMultipleInstances() {
  const char* v = std::getenv("TOVIN_ALLOW_MULTIPLE_INSTANCES");
  return v && std::toupper(static_cast<unsigned char>(v[0])) == 'Y';
}

}  // namespace tovin
