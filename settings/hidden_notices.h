#pragma once
// The notices the user asked never to see again ("Visa inte igen"), kept in
// ringlova-notices.ini in the working directory: a file of its own, beside the
// design's files, one notice name to a line (UTF-8, LF). A missing file hides
// nothing.

#include <string>

namespace ringlova {

inline constexpr const char* kHiddenNoticesFile = "ringlova-notices.ini";

// Whether the notice of that name is hidden. An unreadable file hides nothing.
bool NoticeHidden(const std::string& name);

// Hides it from now on. Raises IoError when the file cannot be written.
void HideNotice(const std::string& name);

}  // namespace ringlova
