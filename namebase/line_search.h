#pragma once
// Finding whole lines in the text of a file without splitting it into lines.
// The name base is read from disk and searched at every call; a scan that
// splits every line costs several times the read itself, so the look-up by
// number searches for the line directly. Positions follow the rules of
// common/text_file.h's LineReader: a line ends at CR, an LF right after the CR
// belongs to that line end, and a lone LF is an ordinary character. The text
// passed in must already be cut at its first 0x1A (TextContent).
// Pure functions on the caller's bytes; any thread.

#include <cstddef>
#include <string_view>

namespace ringlova {

// True when a line starts at pos (never at or past the end of the text).
bool StartsLine(std::string_view text, std::size_t pos);

// The start of the line after the one that holds pos; text.size() when none.
std::size_t NextLineStart(std::string_view text, std::size_t pos);

// The line that starts at pos, without its line end; empty at or past the end.
std::string_view LineAt(std::string_view text, std::size_t pos);

// The start of the first line at or after `from` whose whole text equals
// `line`, or npos. `line` must not hold a CR.
std::size_t FindLine(std::string_view text, std::string_view line, std::size_t from = 0);

}  // namespace ringlova
