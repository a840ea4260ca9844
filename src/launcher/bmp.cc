/*
 * Decodes BMP files into 0x00RRGGBB pixels, and reads a file's stored width and height without
 * decoding it. DecodeBmp parses the header, builds the palette or the three colour masks, checks
 * that all pixel rows fit in the bytes, then converts each row. LoadBmp only reads the whole file
 * into a string and hands it to DecodeBmp.
 */
#include "launcher/bmp.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tovin {
namespace {

// Little-endian; the caller must already know that at+1 lies inside b.
uint32_t U16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// One colour channel under a bit-field mask, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // shift becomes the position of the mask's lowest set bit and max the mask shifted down by it:
  // for 0x7C00, shift is 10 and max 31. A zero mask leaves max 0, so Get gives 0 for that channel.
  explicit Channel(uint32_t m) : mask(m) {
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    max = mask >> shift;
  }
  // Scales the field to 0..255 through 64 bits: under 0x7C00 a field value of 31 gives 31*255/31 =
  // 255, and 16 gives 131.
  uint32_t Get(uint32_t v) const {
    return max ? uint32_t(uint64_t((v & mask) >> shift) * 255 / max) : 0;
  }
};

}  // namespace

bool KW_GetBmpDim(const std::string& file, int32_t& width, int32_t& height) {
  width = height = 0;
  // A stream opens shared (deny none) on both platforms.
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  unsigned char b[8];
  // The width and height sit at offsets 18 and 22, so one read of eight bytes takes both.
  in.seekg(18);
  in.read(reinterpret_cast<char*>(b), sizeof b);
  // A file cut before the sizes has none to give; zero sizes would make an empty window.
  if (in.gcount() != static_cast<std::streamsize>(sizeof b)) return false;
  width =
      int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  height =
      int32_t(uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24);
  return true;
}

bool DecodeBmp(const std::string& b, BmpImage& image, std::string& message) {
  image = BmpImage();
  if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') {
    message = "not a BMP file";
    return false;
  }
  const uint32_t data_offset = U32(b, 10);
  const uint32_t header = U32(b, 14);
  int64_t width, height;
  uint32_t bpp, compression = 0, colours_used = 0;
  size_t palette_entry = 4;
  // A 12-byte header holds 16-bit sizes and no compression field, and its palette entries take 3
  // bytes instead of 4.
  if (header == 12) {
    width = U16(b, 18);
    height = int16_t(U16(b, 20));
    bpp = U16(b, 24);
    palette_entry = 3;
  } else if (header >= 40 && header <= 124) {
    if (b.size() < 14 + size_t(header)) {
      message = "truncated header";
      return false;
    }
    width = int32_t(U32(b, 18));
    height = int32_t(U32(b, 22));
    bpp = U16(b, 28);
    compression = U32(b, 30);
    colours_used = U32(b, 46);
  } else {
    message = "unknown header size";
    return false;
  }
  // A negative height marks rows stored top row first; otherwise the last stored row is the
  // picture's top.
  const bool top_down = height < 0;
  if (top_down) height = -height;
  if (width < 1 || height < 1 || width > kMaxBmpSide || height > kMaxBmpSide) {
    message = "picture size out of range";
    return false;
  }

  uint32_t masks[3] = {0, 0, 0};
  size_t palette_at = 14 + header;
  // The masks are read from just past a 40-byte header; when the header is exactly 40 bytes they
  // sit between it and the palette, hence the palette moves 12 bytes on.
  if (compression == 3 && (bpp == 16 || bpp == 32)) {  // BI_BITFIELDS
    size_t at = 14 + 40;
    if (header == 40) palette_at += 12;
    if (b.size() < at + 12) {
      message = "truncated masks";
      return false;
    }
    for (int i = 0; i < 3; ++i) masks[i] = U32(b, at + 4 * i);
  } else if (compression != 0) {
    message = "compressed pictures are not supported";
    return false;
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 24 || bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
  }

  std::vector<uint32_t> palette;
  if (bpp == 1 || bpp == 4 || bpp == 8) {
    // A colours_used of 0 means the full 1<<bpp entries; a larger count is clamped to that. Each
    // entry is stored blue, green, red.
    uint32_t count = colours_used ? colours_used : 1u << bpp;
    if (count > (1u << bpp)) count = 1u << bpp;
    if (b.size() < palette_at + size_t(count) * palette_entry) {
      message = "truncated palette";
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      size_t at = palette_at + i * palette_entry;
      palette.push_back(uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 |
                        uint8_t(b[at]));
    }
    palette.resize(1u << bpp, 0);  // indices past the stored colours paint black
  } else if (bpp != 16 && bpp != 24 && bpp != 32) {
    message = "unsupported colour depth";
    return false;
  }

  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits give (72+31)/32*4 = 12 bytes.
  const size_t row_bytes = ((size_t(width) * bpp + 31) / 32) * 4;
  // Comparing the quotient rather than height*row_bytes keeps the product from overflowing.
  if (data_offset > b.size() || (b.size() - data_offset) / row_bytes < size_t(height)) {
    message = "truncated pixel data";
    return false;
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
  image.width = int32_t(width);
  image.height = int32_t(height);
  image.pixels.resize(size_t(width) * size_t(height));
  for (int64_t y = 0; y < height; ++y) {
    const size_t row = data_offset + size_t(top_down ? y : height - 1 - y) * row_bytes;
    uint32_t* out = &image.pixels[size_t(y) * size_t(width)];
    for (int64_t x = 0; x < width; ++x) {
      uint32_t v;
      if (bpp < 8) {
        // Pixels under 8 bits are packed from the high bit down: at 4 bits, x = 1 gives bit 4 and
        // a shift of 8-4-4 = 0, the low nibble.
        size_t bit = size_t(x) * bpp;
        uint8_t byte = uint8_t(b[row + bit / 8]);
        v = palette[(byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1)];
      } else if (bpp == 8) {
        v = palette[uint8_t(b[row + size_t(x)])];
      } else {
        size_t at = row + size_t(x) * (bpp / 8);
        // A 24-bit pixel's three bytes become one value, so the default masks 0xFF0000, 0x00FF00
        // and 0x0000FF pick red, green and blue.
        uint32_t raw = bpp == 16   ? U16(b, at)
                       : bpp == 24 ? U16(b, at) | uint32_t(uint8_t(b[at + 2])) << 16
                                   : U32(b, at);
        v = red.Get(raw) << 16 | green.Get(raw) << 8 | blue.Get(raw);
      }
      out[x] = v;
    }
  }
  return true;
}

bool LoadBmp(const std::string& file, BmpImage& image, std::string& message) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    message = "cannot open " + file;
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return DecodeBmp(bytes.str(), image, message);
}

}  // namespace tovin
