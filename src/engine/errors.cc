/*
 * Maps each engine code to a fixed text and to the error kind of the file-system layer, and builds
 * the engine's Status from a code. ErrorText and KindOfCode are separate switches, so a new code
 * needs a case in each to get a text of its own and a kind other than kIo. EngineError joins the
 * two.
 */
#include "engine/errors.h"

namespace tovin {
namespace engine {

std::string ErrorText(uint32_t code) {
  switch (code) {
    case kOk:
      return "";
    case kErrServerType:
      return "The server type is not one this engine can connect with.";
    case kErrInternet:
      return "Internet connections are not offered by this engine; use a local or remote "
             "server type.";
    case kErrConnectPath:
      return "The connection path does not exist or is not a folder.";
    case kErrBadConnection:
      return "There is no connection with this handle.";
    case kErrFieldDefinition:
      return "The field definitions are not valid.";
    case kErrTableExists:
      return "The table file already exists.";
    case kErrCreate:
      return "The table files could not be written.";
    case kErrTableType:
      return "These table creation settings are not supported.";
    case kErrNotFound:
      return "The table file does not exist.";
    case kErrInUse:
      return "The table is in use by another program.";
    case kErrNotATable:
      return "The file is not a table of this engine.";
    case kErrFieldType:
      return "The table has a field of a type this engine does not read.";
    case kErrDamaged:
      return "The table file is damaged.";
    case kErrMemoMissing:
      return "The memo file of the table is missing.";
    case kErrMemoDamaged:
      return "The memo file of the table is damaged.";
    case kErrSizeMismatch:
      return "The table file is damaged: its size does not agree with its record count.";
    case kErrDictionary:
      return "The table is bound to a data dictionary; this engine reads free tables only.";
    case kErrEncrypted:
      return "The table may be encrypted; this engine does not read encrypted tables.";
    case kErrDamagedRow:
      return "A record of the table is damaged.";
    case kErrMemoReference:
      return "A memo of the table is damaged: its reference lies outside the memo file or "
             "overlaps another.";
    case kErrReadOnlyField:
      return "The field is of a type this engine only reads.";
    case kErrIo:
      return "The table file could not be read or written.";
    case kErrReadOnly:
      return "The table is open for reading only.";
  }
  // Any code with no case above gets this text, so only kOk yields an empty one.
  return "Unknown engine error.";
}

ErrorKind KindOfCode(uint32_t code) {
  switch (code) {
    case kOk:
      return ErrorKind::kNone;
    case kErrNotFound:
      return ErrorKind::kMissing;
    case kErrTableExists:
      return ErrorKind::kExists;
    case kErrInUse:
      return ErrorKind::kInUse;
    case kErrReadOnly:
    case kErrReadOnlyField:
      return ErrorKind::kDenied;
    case kErrNotATable:
    case kErrFieldType:
    case kErrDamaged:
    case kErrMemoMissing:
    case kErrMemoDamaged:
    case kErrSizeMismatch:
    case kErrDictionary:
    case kErrEncrypted:
    case kErrDamagedRow:
    case kErrMemoReference:
      return ErrorKind::kDamaged;
    // Besides kErrIo and kErrCreate, the connection and creation-setting codes (5001 to 5004, 5010
    // and 5013) land here too, so a Status built for them reports kIo.
    default:
      return ErrorKind::kIo;
  }
}

Status EngineError(uint32_t code, const std::string& detail, ErrorKind kind) {
  // A kind of kNone means none was given, so the code's own kind is used. The detail follows the
  // text after one space: EngineError(kErrDamaged, "descriptor 3") gives "The table file is
  // damaged. descriptor 3".
  return Status::Error(kind == ErrorKind::kNone ? KindOfCode(code) : kind, code,
                       detail.empty() ? ErrorText(code) : ErrorText(code) + " " + detail);
}

}  // namespace engine
}  // namespace tovin
