#pragma once
// The caller's number as the call pipeline had it, read back from a call line
// (the main window's call list, ringlova.log): the line's first 13 columns hold
// the cleaned number padded with blanks, and a cleaned number has 9, 10 or 12
// characters, so the blanks that belong to it can be told from the padding.

#include <string>

namespace ringlova {

// "08123456 " for a line that begins "08123456     " ; empty for a line too
// short to hold a number or with nothing in its number columns.
std::string NumberOfCallLine(const std::string& line);

}  // namespace ringlova
