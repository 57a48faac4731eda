#pragma once
// ringlova.pos: where the main window was, so the next start puts it back.
// Three CR LF lines: "[POSITION]" (skipped unread when read back), Left, Top,
// as decimal integers. The values are the window's outer position as it holds
// it, applied unchanged even when they lie outside the screen.
//
// What is saved is the place where the user last saw the window, kept as it
// moves (PositionRecord): a hidden or minimised window's own position is what
// the window system said last, which on X11 may be its place inside a frame
// it no longer has, the frame's size negated, and on Wayland is always 0/0.
//
// On a Wayland platform a window cannot place itself, nor learn where it is:
// the file is then neither applied nor written, and stays as it was.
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

// Whether the windowing platform lets a window know and choose its position
// (false on Wayland).
bool PlatformKeepsPositions();

// The main window's creation: when ringlova.pos cannot be opened, writes it with
// the window's current (design) position; otherwise moves the window to the
// saved position. A line that is not an integer raises ConversionError, after
// the coordinates before it have been applied. From then on the window's
// position is recorded while it is on the screen. Does nothing on Wayland.
void RestorePosition(QWidget& window);

// Writes ringlova.pos with the window's recorded position, or its own when
// none is recorded (atomic replace: a failed write leaves the old file as it
// was and raises IoError). Does nothing on Wayland.
void SavePosition(const QWidget& window);

}  // namespace ringlova
