// The outcome of an operation that can fail, as one value: success, or what went wrong as a
// kind (for callers that decide by it), the system's code and the text for users. The file
// system, the engine and the table files return it, so a failure on a worker thread travels
// with its value instead of through thread-local state. Cheap when ok: nothing is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

// Xlib defines Status as a macro; a file that needs both includes the X11 headers last, and
// there names the value by auto.
#ifdef Status
#error "Xlib's Status macro is defined: include X11 headers after platform/status.h"
#endif

namespace tovin {

// What a failure was, beside its text, so that a caller can tell "not there" from "there
// but not usable" without reading words.
enum class ErrorKind : uint8_t {
  kNone = 0,
  kMissing,  // the file, or a folder on its path, does not exist (ENOENT, ENOTDIR)
  kExists,   // the name to create or to rename to is taken (EEXIST, ENOTEMPTY)
  kInUse,    // another program or handle holds it (EWOULDBLOCK, EBUSY, ETXTBSY)
  kDenied,   // read-only file or volume, no permission, a folder where a file is wanted
  kNoSpace,  // the volume or the user's quota is full (ENOSPC, EDQUOT, EFBIG)
  kDamaged,  // the content is not what it must be: set by the engine, never by a FileSystem
  kIo,       // the device failed (EIO), and every cause not named above
};

// "missing", "exists", "in use", "denied", "no space", "damaged", "I/O", "none".
const char* ErrorKindName(ErrorKind kind);

// Marked nodiscard: a failure dropped on the floor is the mistake this value exists to
// prevent; a caller that means to ignore one says so with a cast to void.
class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status OK() { return Status(); }

  // A failure. kind must not be kNone (it becomes kIo). code: the Windows result code for a
  // system failure (WindowsErrorCode), the engine's code (50xx) for an engine failure, 0
  // when there is none. text: worded for users, never empty for a failure.
  static Status Error(ErrorKind kind, uint32_t code, std::string text) {
    return Status(kind == ErrorKind::kNone ? ErrorKind::kIo : kind, code, std::move(text));
  }

  bool ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  uint32_t code() const { return code_; }
  const std::string& text() const { return text_; }  // empty when ok

  // The same failure with context in front of its text ("<context>: <text>"); ok stays ok.
  Status Prefixed(const std::string& context) const {
    if (ok()) return *this;
    return Status(kind_, code_, context + ": " + text_);
  }

 private:
  Status(ErrorKind kind, uint32_t code, std::string text)
      : kind_(kind), code_(code), text_(std::move(text)) {}

  ErrorKind kind_ = ErrorKind::kNone;
  uint32_t code_ = 0;
  std::string text_;
};

}  // namespace tovin
