// The multiple-instance setting, apart from the rest of the launcher so that only the
// program, not every test of the splash, needs the registry.
#include <cctype>

#include "launcher/start.h"
#include "shared/registry.h"

namespace tovin {

bool KW_AllowMultipleInstances() {
  KW_Registry registry(KW_Registry::Variant::kLauncher);
  std::string value = registry.GetString("General", "AllowMultipleInstances");
  for (char& c : value) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (value.size() > 1) value = value.substr(0, 1);
  return value == "Y";
}

}  // namespace tovin
