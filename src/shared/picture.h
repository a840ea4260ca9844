// Picture formatting: numbers, dates and texts laid into fixed templates ("999,999,999.99",
// "@D", "@R 99-999-999-999"). The one formatter every caller of the system uses.
#pragma once

#include <string>

#include "shared/date.h"

namespace tovin {

// A number into a picture of "9", ",", "." and literal characters. The result has the
// picture's length; a value that does not fit shows asterisks in its digit positions.
// Never trims: callers remove leading blanks where they need to.
std::string PictureNumber(double value, const std::string& picture,
                          const FormatSettings& settings = CurrentFormat());
// "@D": the date in the current format; the empty date as blanks in the format.
std::string PictureDate(Date date, const std::string& picture,
                        const FormatSettings& settings = CurrentFormat());
// "@R template": "9", "X" and "a" take the next text character, other characters are
// inserted; extra text is dropped, missing text becomes blanks.
std::string PictureText(const std::string& text, const std::string& picture);

}  // namespace tovin
