// The splash picture: the dimension probe the launcher decides by, and a BMP decoder for
// the painter. Owned by the launcher; the decoder never trusts the file's own sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovin {

// Width and height from the header (offsets 18 and 22, little-endian, signed). False when
// the file cannot be opened or is too short to hold them.
bool KW_GetBmpDim(const std::string& file, int32_t& width, int32_t& height);

struct BmpImage {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Uncompressed BMPs: 1, 4 and 8 bits with a palette, 16, 24 and 32 bits (plain or with
// bit-field masks), bottom-up or top-down, each side at most kMaxBmpSide. False with the
// reason in message for anything else, damaged or truncated files included.
constexpr int32_t kMaxBmpSide = 16384;
bool DecodeBmp(const std::string& bytes, BmpImage& image, std::string& message);
bool LoadBmp(const std::string& file, BmpImage& image, std::string& message);

}  // namespace tovin
