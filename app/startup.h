#pragma once
// The start-up sequence, run once on the first tick of the main window's 1 ms
// Timer1, when every window exists and the main window is on the screen: the
// settings files (created with their defaults when missing), minimise and listen
// when so configured, the call log, the saved colours and the name base check.
//
// An error ends the sequence where it happens, and the caller's RunGuarded
// shows it. A port that cannot be opened is the exception: the steps after it
// still run (so the on-ring settings hold for the run), then its error shows.
// Thread: the user-interface thread only.

namespace ringlova {

class TForm2;

void RunStartupSequence(TForm2& main);

}  // namespace ringlova
