#pragma once
// The system's own texts (strerror, and a library's message built from it) come
// in the character set of the user's locale: UTF-8 under sv_SE.UTF-8, where
// ENOSPC reads "Enheten är full". Every text below ui/ is CP1252, so such a text
// is converted where it enters the program, never shown byte for byte.

#include <string>
#include <string_view>

namespace ringlova {

// The text, from the character set of the current locale (LC_CTYPE) into
// CP1252; what the code page cannot hold becomes '?'. Plain ASCII is returned
// as it is. Thread-safe.
std::string LocaleTextToCp1252(std::string_view text);

}  // namespace ringlova
