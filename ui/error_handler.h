#pragma once
// The program's standard error handler. Errors are exceptions; none may cross Qt
// code, so every event handler (button, menu, timer, window event) runs inside
// RunGuarded. An error ends that handler only: its text is shown in the standard
// error box (ShowErrorText) and the program goes on.
//
// Thread: the user-interface thread only.

#include <functional>

namespace ringlova {

// Runs the handler; catches every exception it lets out and shows its text.
// A std::exception's what() is CP1252, like every text below ui/; anything else
// shows a general text. Returns normally in every case.
void RunGuarded(const std::function<void()>& handler);

// Makes common's ReportError (errors of posted handlers and worker callbacks)
// show its text in the same box. Called once by the program entry.
void InstallErrorReporter();

}  // namespace ringlova
