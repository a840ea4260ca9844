// Error codes and texts of the table engine. The codes are ours (5000 and up, so they never
// look like operating-system codes); the rebuild engine shows them as "code - text".
#pragma once

#include <cstdint>
#include <string>

#include "platform/fs.h"

namespace tovin {
namespace engine {

enum ErrorCode : uint32_t {
  kOk = 0,
  kErrServerType = 5001,       // a server type we do not know
  kErrInternet = 5002,         // internet server type: not offered by this engine
  kErrConnectPath = 5003,      // connection path missing or not a folder
  kErrBadConnection = 5004,    // handle 0 or not a live connection
  kErrFieldDefinition = 5010,  // the field-definition text cannot be used
  kErrTableExists = 5011,
  kErrCreate = 5012,     // the table or memo file could not be written
  kErrTableType = 5013,  // creation parameters we do not support
  kErrNotFound = 5020,
  kErrInUse = 5021,      // another program holds the table
  kErrNotATable = 5022,  // wrong magic
  kErrVersion = 5023,    // made by a newer engine
  kErrDamaged = 5024,    // sizes or descriptors disagree
  kErrMemoMissing = 5025,
  kErrMemoDamaged = 5026,   // no memo header, or shorter than its committed memos
  kErrSizeMismatch = 5027,  // the file's size disagrees with header + count x length
  kErrIo = 5030,            // read or write failed
  kErrReadOnly = 5031,      // writing through a shared (read-only) handle
};

// Our text for a code; never empty.
std::string ErrorText(uint32_t code);

// The kind a code stands for, for the codes that stand for one: kErrNotFound kMissing,
// kErrTableExists kExists, kErrInUse kInUse, kErrReadOnly kDenied, and kDamaged for a file
// this engine cannot use (5022 to 5027: not a table, newer version, damaged, memo missing
// or damaged, size mismatch: the files exist but must not be touched). kIo for the others;
// kErrIo and kErrCreate carry the file system's kind instead.
ErrorKind KindOfCode(uint32_t code);

// The engine's failure as a Status: the code, its text with detail after it (when there is
// one), and kind, or KindOfCode(code) when kind is kNone.
Status EngineError(uint32_t code, const std::string& detail = std::string(),
                   ErrorKind kind = ErrorKind::kNone);

}  // namespace engine
}  // namespace tovin
