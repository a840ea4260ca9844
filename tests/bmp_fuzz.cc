// Splash pictures come from the installation folder: whatever they hold, decoding must end
// with an image or a refusal, never a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovin::BmpImage image;
  std::string message;
  if (tovin::DecodeBmp(std::string(reinterpret_cast<const char*>(data), size), image, message) &&
      image.pixels.size() != size_t(image.width) * size_t(image.height))
    __builtin_trap();
  return 0;
}
