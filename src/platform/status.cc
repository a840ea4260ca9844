/*
 * Maps each ErrorKind to its short name in words.
 */
#include "platform/status.h"

namespace tovin {

const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kNone:
      return "none";
    case ErrorKind::kMissing:
      return "missing";
    case ErrorKind::kExists:
      return "exists";
    case ErrorKind::kInUse:
      return "in use";
    case ErrorKind::kDenied:
      return "denied";
    case ErrorKind::kNoSpace:
      return "no space";
    case ErrorKind::kDamaged:
      return "damaged";
    case ErrorKind::kIo:
      return "I/O";
  }
  // A value outside the enum, as from a cast, matches no case and reads as "I/O", like kIo.
  return "I/O";
}

}  // namespace tovin
