#pragma once
// Edits another program makes to a file the program reads, for the tests of
// how soon and how surely each is noticed. Each raises std::runtime_error when
// the file cannot be edited.

#include <string>

namespace ringlova::test {

// Truncated and written again through the same file (same inode).
void WriteInPlace(const std::string& path, const std::string& bytes);

// The bytes written over the start of the file, its size unchanged, and its
// modification time put back as it was: what a file system whose clock has
// not moved on since the last read shows (a time in whole seconds, or an edit
// within the same tick of a coarse clock).
void OverwriteKeepingTheTime(const std::string& path, const std::string& bytes);

}  // namespace ringlova::test
