#pragma once
// ringlova.pos: where the main window was, so the next start puts it back.
// Three CR LF lines: "[POSITION]" (skipped unread when read back), Left, Top,
// as decimal integers. The values are the window's outer position as it holds
// it, applied unchanged even when they lie outside the screen.
//
// Thread: the user-interface thread only.

#include <stdexcept>
#include <string>

class QWidget;

namespace ringlova {

inline constexpr const char* kPositionFile = "ringlova.pos";

// A text that is not a decimal integer where one is needed.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole text as a decimal integer (an optional minus sign, then digits,
// nothing else); raises ConversionError otherwise.
int TextToInt(const std::string& text);

// The main window's creation: when ringlova.pos cannot be opened, writes it with
// the window's current (design) position; otherwise moves the window to the
// saved position. A line that is not an integer raises ConversionError, after
// the coordinates before it have been applied.
void RestorePosition(QWidget& window);

// Writes ringlova.pos with the window's position (atomic replace: a failed write
// leaves the old file as it was and raises IoError).
void SavePosition(const QWidget& window);

}  // namespace ringlova
