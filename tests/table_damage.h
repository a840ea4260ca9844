// Damage to a table's header, made by hand as a failing disk or an editor would make it.
// The one place in the tests that knows where the header keeps its record count: a change of the
// engine's file layout (docs/table-format.md) changes only this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/fs.h"

namespace tovin {
namespace testing_damage {

constexpr uint64_t kRecordCountOffset = 24;  // 4 bytes, little-endian

// Sets the record count in the header of the table at path. False when the file cannot be
// written.
inline bool SetRecordCount(FileSystem& fs, const std::string& path, uint32_t count) {
  std::unique_ptr<File> file;
  if (!fs.Open(path, OpenMode::kReadWrite, Share::kAny, file).ok()) return false;
  const char bytes[4] = {char(count & 0xff), char(count >> 8 & 0xff), char(count >> 16 & 0xff),
                         char(count >> 24 & 0xff)};
  if (!file->Write(kRecordCountOffset, bytes, 4).ok()) return false;
  return file->Close().ok();
}

}  // namespace testing_damage
}  // namespace tovin
