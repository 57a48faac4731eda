#pragma once
// The start-up sequence, run once on the first tick of the main window's 1 ms
// Timer1, when every window exists and the main window is on the screen: the
// settings files (created with their defaults when missing), minimise and listen
// when so configured, the call log, the saved colours and the name base check.
//
// An error costs only its own step: it is kept in `errors` (and written to
// standard error), and the steps after it run, so that a full disk or a port
// that cannot be opened never costs the run its settings, its modem or its
// calls. A settings file that cannot be written leaves its default values held
// for the run. The caller shows the errors in one notice afterwards.
// Thread: the user-interface thread only.

namespace ringlova {

class StartupErrors;
class TForm2;

void RunStartupSequence(TForm2& main, StartupErrors& errors);

}  // namespace ringlova
