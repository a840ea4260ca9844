// Table text is single-byte (the Windows code page 1252 of the installations); JSON is
// Unicode. Every JSON reader and writer of the project maps between the two here, so a
// name with "é" reads back as the same byte it was stored as.
#pragma once

#include <string>
#include <string_view>

namespace tovin {

// Each byte as its code page 1252 character, in UTF-8. Bytes that code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same number.
std::string TableTextToUtf8(std::string_view bytes);

// The reverse: false with the offending character named in message when the text is not
// valid UTF-8 or holds a character outside code page 1252.
bool Utf8ToTableText(std::string_view utf8, std::string& bytes, std::string& message);

}  // namespace tovin
