#pragma once
// The three ways out of the program. Only the menus ask, and only while the
// program listens, since no calls are registered once it has ended; closing the
// window (Alt+F4, logging off) never asks. The two that save the position do it
// first, so a position that cannot be saved keeps the program running.
//
// Thread: the user-interface thread only.

namespace ringlova {

class TForm2;

// "&Arkiv" > "&Avsluta": saves the position; asks while listening.
void ExitFromMenu(TForm2& main);

// The tray menu's "&Avsluta": saves nothing; asks while listening.
void ExitFromTrayMenu(TForm2& main);

// The main window asked to close: saves the position and ends at once.
void ExitOnClose(TForm2& main);

// The end of the user's session (SIGTERM, SIGHUP at log-off or shut-down):
// saves the position and ends at once, always. A position that cannot be saved
// (a full disk) is reported on standard error, as nobody is left to read a box.
void ExitOnSessionEnd(TForm2& main);

}  // namespace ringlova
