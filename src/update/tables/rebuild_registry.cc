// Kept apart so that programs and tests that pass the compression override themselves do
// not pull in the registry.
#include "shared/registry.h"
#include "update/tables/rebuild.h"

namespace tovin {

bool TableEngine::AdsConnectToServer(const std::string& data_path,
                                     const std::string& server_type_code, KW_Registry& registry,
                                     std::string& message) {
  int32_t options = server_type_code == "R" ? registry.AdsCompressionOverrideGetValue() : 0;
  return AdsConnectToServer(data_path, server_type_code, options, message);
}

}  // namespace tovin
