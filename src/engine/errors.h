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
  kErrNotATable = 5022,  // no table signature
  kErrFieldType = 5023,  // a field of a type code we do not read
  kErrDamaged = 5024,    // header and descriptors disagree
  kErrMemoMissing = 5025,
  kErrMemoDamaged = 5026,    // memo file header not one we know, or cut short
  kErrSizeMismatch = 5027,   // the file's size disagrees with data offset + count x length
  kErrDictionary = 5028,     // bound to a data dictionary
  kErrEncrypted = 5029,      // may be encrypted
  kErrIo = 5030,             // read or write failed
  kErrReadOnly = 5031,       // writing through a shared (read-only) handle
  kErrDamagedRow = 5032,     // a row's status or prefix not one we know
  kErrMemoReference = 5033,  // a memo reference outside the memo file, or overlapping another
  kErrReadOnlyField = 5034,  // writing a field of a type this engine only reads
};

// Our text for a code; never empty.
std::string ErrorText(uint32_t code);

// The kind a code stands for, for the codes that stand for one: kErrNotFound kMissing,
// kErrTableExists kExists, kErrInUse kInUse, kErrReadOnly and kErrReadOnlyField kDenied,
// and kDamaged for a file this engine cannot use (5022 to 5029, 5032 and 5033: not a table,
// a type not read, damaged, memo file missing or damaged, size mismatch, bound to a
// dictionary, maybe encrypted, a damaged row or memo reference: the files exist but must not
// be touched). kIo for the others; kErrIo and kErrCreate carry the file system's kind
// instead.
ErrorKind KindOfCode(uint32_t code);

// The engine's failure as a Status: the code, its text with detail after it (when there is
// one), and kind, or KindOfCode(code) when kind is kNone.
Status EngineError(uint32_t code, const std::string& detail = std::string(),
                   ErrorKind kind = ErrorKind::kNone);

}  // namespace engine
}  // namespace tovin
