// Error codes and texts of the table engine. The codes are ours (5000 and up, so they never
// look like operating-system codes); the rebuild engine shows them as "code - text".
#pragma once

#include <cstdint>
#include <string>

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
  kErrCreate = 5012,           // the table or memo file could not be written
  kErrTableType = 5013,        // creation parameters we do not support
  kErrNotFound = 5020,
  kErrInUse = 5021,            // another program holds the table
  kErrNotATable = 5022,        // wrong magic
  kErrVersion = 5023,          // made by a newer engine
  kErrDamaged = 5024,          // sizes or descriptors disagree
  kErrMemoMissing = 5025,
  kErrMemoDamaged = 5026,
  kErrIo = 5030,               // read or write failed
  kErrReadOnly = 5031,         // writing through a shared (read-only) handle
};

// Our text for a code; never empty.
std::string ErrorText(uint32_t code);

}  // namespace engine
}  // namespace tovin
