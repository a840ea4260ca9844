// Test helper: the export and import tables of a Windows PE file (.dll, .exe), read from the
// file itself, as exports_test.cc reads the ELF dynamic symbols on Linux. 32- and 64-bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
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
