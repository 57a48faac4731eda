#pragma once
// The locality of a number, from the area-code table "ringlova.ort" in the
// working directory. The table is prepared outside the program and only read
// here (a missing table is created empty). Each line holds the code in columns
// 1-4 and the locality name in columns 6-31. The table is read from disk at
// every call, so an edited table applies at once. Main thread only.

#include <string>

namespace ringlova {

inline constexpr const char* kAreaCodeFile = "ringlova.ort";

// "******* Okänd ort ******* " (26 characters, CP1252).
inline constexpr const char* kUnknownLocality = "******* Ok\xE4nd ort ******* ";

// Exactly 26 characters: columns 6-31 of the line that matches the number's
// first 4, 3 or 2 characters (the longest length whose match gives a name not
// starting with a blank; among matches of one length the last line wins), or
// kUnknownLocality. Raises IoError when the table exists but cannot be read,
// or is missing and cannot be created.
std::string FindLocality(const std::string& number);

}  // namespace ringlova
