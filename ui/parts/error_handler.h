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

// The activation handler of a window that reads its file each time it becomes
// active (the log viewer, the name base window). When that fails, the error box
// shows; closing it gives the focus back to the window, and a refresh then would
// fail again and bring the box back without end. So the activation right after a
// failed one only clears the mark.
class TActivationRefresh {
public:
    void Activated(const std::function<void()>& handler);

private:
    bool failed_ = false;
};

// Makes common's ReportError (errors of posted handlers and worker callbacks)
// show its text in the same box, without waiting (ShowErrorTextWithoutWaiting):
// such a handler must never run an event loop of its own. Called once by the
// program entry.
void InstallErrorReporter();

}  // namespace ringlova
