#pragma once
// The colour menus "&Bakgrund" and "&Textrutor" of the main window: six colours
// for the background of the program's windows and, apart, for its text boxes.
// A choice takes effect at once, is marked in its submenu and is saved in
// ringlova.ini; at start-up the saved codes are applied again. The check marks
// are the program's record of the current codes: each rewrite of the file takes
// the codes from them.
//
// Main thread only. Windows that are not created (tests) are skipped.

#include "settings/colour_codes.h"

#include <QColor>

#include <string>

namespace ringlova {

// Colour n (1 to 6): white, the desktop's button face (looked up each time, so
// it follows the desktop's scheme), red, green, blue, yellow.
QColor SchemeColour(int n);

// A "&Bakgrund" item n (1 to 6) chosen: colours the seven background windows
// (main window, name base, log viewer, pop-up, on-ring, settings, add entry),
// marks item n only, and rewrites ringlova.ini. The colours and marks stay
// when the rewrite fails.
void BackgroundChosen(int n);

// A "&Textrutor" item n (1 to 6) chosen: the eight text boxes' background
// (their text keeps its colour), the mark, and the rewrite.
void TextBoxChosen(int n);

// Start-up: applies the held BackgroundCode to six windows (the add-entry window
// keeps its design colour until a background is chosen) and the held
// TextBoxCode to the eight text boxes, marking each code's item. A code that is
// not one of its group's six colours and marks nothing. Writes nothing.
void ApplySavedColours();

// The code of the marked item of a group's submenu. With no item marked (the
// saved code was none of the six) it is the code held in memory, unchanged, so
// that the rewrite keeps its line.
std::string MarkedColourCode(ColourGroup group);

}  // namespace ringlova
