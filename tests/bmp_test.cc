/*
 * Tests DecodeBmp and KW_GetBmpDim on BMP files built in memory by MakeBmp. MakeBmp writes the
 * file header, a 40-byte info header, optional bit-field masks and a palette, then pixel rows
 * padded to four bytes, bottom row first unless top-down. Decoded pixels are compared as 0xRRGGBB
 * values, top row first. Damaged files come from overwriting one header field of a good file, and
 * every prefix of two good files must be refused. The size reader runs on real temporary files.
 */
#include "launcher/bmp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace tovin {
namespace {

// Writes v as two bytes, low byte first; Put32 writes two such halves.
void Put16(std::string& b, size_t at, uint32_t v) {
  b[at] = char(v & 0xFF), b[at + 1] = char((v >> 8) & 0xFF);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16);
}

// A BMP with a 40-byte header. values: per pixel, top row first; palette indices for
// depths up to 8, else the raw pixel value (masks: extra 12 bytes after the header).
std::string MakeBmp(int32_t w, int32_t h, int bpp, const std::vector<uint32_t>& values,
                    const std::vector<uint32_t>& palette = {}, bool top_down = false,
                    const std::vector<uint32_t>& masks = {}) {
  // Each row is rounded up to whole 4-byte words. Three 24-bit pixels are 72 bits, giving (72 +
  // 31) / 32 = 3 words, which is 12 bytes including 3 bytes of padding.
  const size_t row = ((size_t(w) * bpp + 31) / 32) * 4;
  // The 14-byte file header and the 40-byte info header make 54 bytes. The masks follow, then the
  // palette, at 4 bytes per entry.
  const size_t offset = 54 + masks.size() * 4 + palette.size() * 4;
  std::string b(offset + row * size_t(h), '\0');
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offset));
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(w));
  // A negative height marks rows stored top row first.
  Put32(b, 22, uint32_t(top_down ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, uint32_t(bpp));
  // Compression 3 (bit fields) is declared only when masks are given; otherwise the pixels are
  // uncompressed.
  Put32(b, 30, masks.empty() ? 0 : 3);
  // The colours-used field equals the number of palette entries written. The case with index 200
  // therefore points past the stored colours.
  Put32(b, 46, uint32_t(palette.size()));
  for (size_t i = 0; i < masks.size(); ++i) Put32(b, 54 + 4 * i, masks[i]);
  for (size_t i = 0; i < palette.size(); ++i) Put32(b, 54 + masks.size() * 4 + 4 * i, palette[i]);
  for (int32_t y = 0; y < h; ++y) {
    // y counts from the top, so a bottom-up file puts the top row at the last row slot.
    size_t at = offset + size_t(top_down ? y : h - 1 - y) * row;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t v = values[size_t(y) * w + x];
      if (bpp < 8) {
        size_t bit = size_t(x) * bpp;
        // Pixels narrower than a byte are packed from the high bit down. At 4 bits, x = 1 shifts
        // by 8 - 4 - 4 = 0, into the low nibble; at 1 bit, x = 0 shifts by 7.
        b[at + bit / 8] = char(uint8_t(b[at + bit / 8]) | v << (8 - bpp - bit % 8));
      } else {
        // Wider pixels are written low byte first, so a 24-bit 0xFF0000 is stored as 00 00 FF.
        for (int k = 0; k < bpp / 8; ++k) b[at + size_t(x) * (bpp / 8) + k] = char(v >> (8 * k));
      }
    }
  }
  return b;
}

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFFFFFF, 0x808080, 0x123456, 0xABCDEF};

TEST(BmpTest, DecodesTheSupportedKinds) {
  // 3 x 2 pictures, so that every row needs padding.
  const std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  static const struct {
    const char* name;
    std::string bytes;
    std::vector<uint32_t> want;
  } cases[] = {
      {"24-bit", MakeBmp(3, 2, 24, rgb), rgb},
      {"24-bit top-down", MakeBmp(3, 2, 24, rgb, {}, true), rgb},
      {"32-bit", MakeBmp(3, 2, 32, rgb), rgb},
      {"32-bit bit fields",
       MakeBmp(3, 2, 32, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x56341200, 0xFFFFFF00, 0}, {}, false,
               {0x0000FF00, 0x00FF0000, 0xFF000000}),
       {0x0000FF, 0x00FF00, 0xFF0000, 0x123456, 0xFFFFFF, 0}},
      {"16-bit 5-5-5",
       MakeBmp(3, 2, 16, {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x7C1F}),
       {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0, 0xFF00FF}},
      {"8-bit palette",
       MakeBmp(3, 2, 8, {1, 2, 3, 6, 4, 7}, kPalette),
       {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0xABCDEF}},
      {"4-bit palette",
       MakeBmp(3, 2, 4, {1, 2, 3, 6, 4, 7}, kPalette),
       {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0xABCDEF}},
      {"1-bit palette",
       MakeBmp(3, 2, 1, {1, 0, 1, 0, 1, 1}, {0x000000, 0xFFFFFF}),
       {0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF}},
      {"palette index past the stored colours", MakeBmp(1, 1, 8, {200}, kPalette), {0}},
  };
  for (const auto& c : cases) {
    BmpImage image;
    std::string message;
    // ASSERT ends the test at the first refused case, since the comparisons after it would be
    // meaningless.
    ASSERT_TRUE(DecodeBmp(c.bytes, image, message)) << c.name << ": " << message;
    EXPECT_EQ(image.width * image.height, int32_t(c.want.size())) << c.name;
    EXPECT_EQ(image.pixels, c.want) << c.name;
  }
}

TEST(BmpTest, RefusesDamagedFiles) {
  // A 5 x 4 picture at 24 bits has 15-byte rows padded to 16, so the file is 54 + 64 bytes.
  const std::string good = MakeBmp(5, 4, 24, std::vector<uint32_t>(20, 0x808080));
  // Returns a copy of the good file with one header field overwritten, 32 or 16 bits wide.
  auto with = [&](size_t at, uint32_t v, bool wide) {
    std::string b = good;
    wide ? Put32(b, at, v) : Put16(b, at, v);
    return b;
  };
  static const struct {
    const char* name;
    std::string bytes;
  } errors[] = {
      {"empty", ""},
      {"not BM", "XY" + good.substr(2)},
      {"zero width", with(18, 0, true)},
      {"huge width", with(18, 0x7FFFFFFF, true)},
      {"most negative height", with(22, 0x80000000u, true)},
      {"RLE8", with(30, 1, true)},
      {"depth 7", with(28, 7, false)},
      {"header size 20", with(14, 20, true)},
      {"pixel data past the end", with(10, 0xFFFFFFF0u, true)},
      {"more rows than data", with(22, 5, true)},
  };
  for (const auto& e : errors) {
    BmpImage image;
    std::string message;
    EXPECT_FALSE(DecodeBmp(e.bytes, image, message)) << e.name;
    EXPECT_FALSE(message.empty()) << e.name;
  }
  // Cut at every length: refused, never read past the end (the sanitizer build watches).
  const std::string palette = MakeBmp(3, 3, 8, std::vector<uint32_t>(9, 1), kPalette);
  // Every prefix shorter than the whole file, from 0 bytes up, must be refused. The palette file
  // adds cuts inside the palette and the 8-bit rows.
  for (const std::string* file : {&good, &palette})
    for (size_t n = 0; n < file->size(); ++n) {
      BmpImage image;
      std::string message;
      EXPECT_FALSE(DecodeBmp(file->substr(0, n), image, message)) << "cut at " << n;
    }
}

TEST(BmpTest, GetBmpDim) {
  namespace fs = std::filesystem;
  // The folder name carries the steady clock's tick count, so separate runs do not share a folder.
  const fs::path dir =
      fs::temp_directory_path() /
      ("bmp_test." + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  const std::string folder = dir.string();
  static const struct {
    const char* name;
    std::string bytes;  // empty name: no file at all
    bool ok;
    int32_t width, height;
  } cases[] = {
      {"bottom-up", MakeBmp(640, 2, 24, std::vector<uint32_t>(1280, 0)), true, 640, 2},
      {"top-down", MakeBmp(3, 2, 24, std::vector<uint32_t>(6, 0), {}, true), true, 3, -2},
      {"only the sizes", std::string(26, '\x01'), true, 0x01010101, 0x01010101},
      {"cut inside the height", std::string(25, '\x01'), false, 0, 0},
      {"empty file", "", false, 0, 0},
      {"", "", false, 0, 0},
  };
  for (const auto& c : cases) {
    // An empty case name stands for a file "missing" that is never written.
    const std::string path = folder + "/" + (*c.name ? c.name : "missing") + ".bmp";
    if (*c.name) std::ofstream(path, std::ios::binary) << c.bytes;
    // The sizes start at -1, so the expected 0 on failure shows the function resets them.
    int32_t w = -1, h = -1;
    EXPECT_EQ(KW_GetBmpDim(path, w, h), c.ok) << c.name;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    // Each case's file is removed at once; the folder is removed after the loop.
    fs::remove(path);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tovin
