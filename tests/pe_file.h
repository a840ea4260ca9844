// Test helper: the export and import tables and the resources of a Windows PE file (.dll,
// .exe), read from the file itself, as exports_test.cc reads the ELF dynamic symbols on
// Linux. 32- and 64-bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tovin_test {

class PeFile {
 public:
  // False with the reason when path is not a PE file this reader understands.
  bool Read(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return *why = "cannot open " + path, false;
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes_.size() < 0x40 || bytes_[0] != 'M' || bytes_[1] != 'Z') return *why = "no MZ", false;
    const uint32_t pe = U32(0x3C);
    if (U32(pe) != 0x00004550) return *why = "no PE signature", false;  // "PE\0\0"
    const uint32_t coff = pe + 4;
    const uint32_t sections = U16(coff + 2);
    const uint32_t optional = coff + 20;
    const uint16_t magic = U16(optional);
    if (magic != 0x10B && magic != 0x20B) return *why = "unknown optional header", false;
    subsystem_ = U16(optional + 68);
    directories_ = optional + (magic == 0x10B ? 96 : 112);
    const uint32_t table = optional + U16(coff + 16);
    for (uint32_t i = 0; i < sections; ++i) {
      const uint32_t s = table + 40 * i;
      sections_.push_back({U32(s + 12), std::max(U32(s + 8), U32(s + 16)), U32(s + 20)});
    }
    return ok_;
  }

  // The names the export table holds; false when it cannot be read.
  bool Exports(std::set<std::string>* names, uint32_t* functions) const {
    const uint32_t dir = Directory(0);
    if (dir == 0) return false;
    *functions = U32(dir + 20);
    const uint32_t count = U32(dir + 24);
    const uint32_t table = Offset(U32(dir + 32));
    for (uint32_t i = 0; i < count; ++i) names->insert(Text(Offset(U32(table + 4 * i))));
    return ok_;
  }

  // 2: a windowed program, 3: a console program.
  uint16_t Subsystem() const { return subsystem_; }

  // The bytes of the resource of type and id (its first language); false when the file has
  // none or it cannot be read.
  bool Resource(uint32_t type, uint32_t id, std::string* data) const {
    const uint32_t root = Directory(2);
    if (root == 0) return false;
    uint32_t at = root;
    for (uint32_t want : {type, id, 0u}) {
      const uint32_t entry = Entry(at, want);
      if (entry == 0) return false;
      const uint32_t target = U32(entry + 4);
      at = root + (target & 0x7FFFFFFF);
      if ((target & 0x80000000) == 0) {  // a leaf: {data address, size, code page, 0}
        const uint32_t from = Offset(U32(at)), size = U32(at + 4);
        if (!ok_ || from + uint64_t{size} > bytes_.size()) return false;
        data->assign(bytes_.data() + from, size);
        return true;
      }
    }
    return false;
  }

  // The texts of a version resource (RT_VERSION) by key ("FileDescription" ...), with the
  // file version of its fixed part as "major.minor.build.revision" under "" .
  static std::map<std::string, std::string> VersionTexts(const std::string& resource) {
    std::map<std::string, std::string> texts;
    VersionBlock(resource, 0, resource.size(), &texts);
    return texts;
  }

  // The DLLs the import table names.
  bool Imports(std::set<std::string>* dlls) const {
    const uint32_t dir = Directory(1);
    if (dir == 0) return ok_;
    for (uint32_t d = dir; ok_ && U32(d + 12) != 0; d += 20) {
      dlls->insert(Text(Offset(U32(d + 12))));
    }
    return ok_;
  }

 private:
  struct Section {
    uint32_t address, size, file;
  };

  uint32_t U16(uint32_t at) const {
    if (at + 2 > bytes_.size()) return ok_ = false, 0;
    return static_cast<uint8_t>(bytes_[at]) | static_cast<uint8_t>(bytes_[at + 1]) << 8;
  }
  uint32_t U32(uint32_t at) const { return U16(at) | U16(at + 2) << 16; }
  // File offset of a relative virtual address; 0 (and not ok) outside every section.
  uint32_t Offset(uint32_t rva) const {
    for (const Section& s : sections_) {
      if (rva >= s.address && rva < s.address + s.size) return rva - s.address + s.file;
    }
    ok_ = false;
    return 0;
  }
  // The entry of the resource directory at that names id (the first when id is 0, which is
  // how the language level is taken); 0 when there is none.
  uint32_t Entry(uint32_t at, uint32_t id) const {
    const uint32_t named = U16(at + 12), ids = U16(at + 14);
    for (uint32_t i = 0; ok_ && i < named + ids; ++i) {
      const uint32_t entry = at + 16 + 8 * i;
      if (id == 0 || (i >= named && U32(entry) == id)) return entry;
    }
    return 0;
  }

  // A block of a version resource: length, value length, type (1 text), its key in UTF-16,
  // its value and its children, each at a 4-byte boundary. Texts are ASCII here.
  static void VersionBlock(const std::string& r, size_t at, size_t end,
                           std::map<std::string, std::string>* texts) {
    auto u16 = [&r](size_t p) -> uint32_t {
      return p + 2 > r.size() ? 0 : uint8_t(r[p]) | uint8_t(r[p + 1]) << 8;
    };
    auto align = [](size_t p) { return (p + 3) & ~size_t{3}; };
    while (at + 6 <= end) {
      const size_t length = u16(at), value_length = u16(at + 2), type = u16(at + 4);
      if (length < 6 || at + length > end) return;
      std::string key;
      size_t p = at + 6;
      for (; p + 2 <= at + length && u16(p) != 0; p += 2) key += char(u16(p));
      const size_t value = align(p + 2);
      const size_t value_bytes = type == 1 ? 2 * value_length : value_length;
      if (type == 1) {
        std::string text;
        for (size_t q = value; q + 2 <= value + value_bytes && u16(q) != 0; q += 2)
          text += char(u16(q));
        (*texts)[key] = text;
      } else if (key == "VS_VERSION_INFO" && value_bytes >= 16 && u16(value) == 0x04BD &&
                 u16(value + 2) == 0xFEEF) {
        (*texts)[""] = std::to_string(u16(value + 10)) + "." + std::to_string(u16(value + 8)) +
                       "." + std::to_string(u16(value + 14)) + "." +
                       std::to_string(u16(value + 12));
      }
      VersionBlock(r, align(value + value_bytes), at + length, texts);
      at = align(at + length);
    }
  }

  uint32_t Directory(int index) const {
    const uint32_t rva = U32(directories_ + 8 * index);
    return rva == 0 ? 0 : Offset(rva);
  }
  std::string Text(uint32_t at) const {
    std::string out;
    while (at < bytes_.size() && bytes_[at] != '\0') out += bytes_[at++];
    if (at >= bytes_.size()) ok_ = false;
    return out;
  }

  std::vector<char> bytes_;
  std::vector<Section> sections_;
  uint32_t directories_ = 0;
  uint16_t subsystem_ = 0;
  mutable bool ok_ = true;
};

}  // namespace tovin_test
