#pragma once
// The main window's start controls while a settings dialog is open. The
// settings dialog and the on-ring dialog edit what listening uses, so while
// either is open neither the menu, the tray menu nor a lamp may start or stop
// the modem. Both dialogs can be open together; the controls come back only
// when the second one closes.
//
// Main thread only. A main window that is not created (tests) is skipped.

namespace ringlova {

// Disables "Start/Sto&pp", the tray menu's "&Start" and "Sto&p" and both lamps.
void DisableStartControls();

// The closing step shared by both dialogs, run after the caller has cleared its
// own flag: when neither dialog is open any more, enables "Start/Sto&pp", the
// tray menu's "&Start" and both lamps, and disables the tray menu's "Sto&p"
// (the dialogs open only while not listening, so that is the state to return to).
void RestoreStartControlsWhenNoDialogOpen();

}  // namespace ringlova
