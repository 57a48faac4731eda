#pragma once
// The colour menus: six colours for the windows' background and, apart, for the
// text boxes; the check marks record the current codes.

namespace ringlova {

// A "&Bakgrund" item n (1 to 6) chosen.
void BackgroundChosen(int n);

// A "&Textrutor" item n (1 to 6) chosen.
void TextBoxChosen(int n);

// Start-up: applies the held BackgroundCode and TextBoxCode.
void ApplySavedColours();

}  // namespace ringlova
