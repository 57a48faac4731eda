#pragma once
// Ending the program at once: the event loop stops and no further handler runs;
// nothing is sent to the modem and the port is not closed (it ends with the
// process). The program entry then destroys the windows.
//
// Tests install their own ender to observe the exit instead of leaving the loop.
// Thread: the user-interface thread only.

#include <functional>

namespace ringlova {

// Runs the installed ender; by default QCoreApplication::exit(0).
void EndProgramAtOnce();

// Installs an ender; an empty one restores the default.
void SetProgramEnder(std::function<void()> ender);

}  // namespace ringlova
