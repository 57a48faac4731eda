#pragma once
// The application as one thing, as the program's menus see it: "&Minimera"
// minimises all its windows at once and "&Maxmiera" brings them back. The main
// window's minimised state is the application's; the tray icon watches it and,
// where there is a notification area, hides the windows while minimised.
//
// Thread: the user-interface thread only.

#include <QList>

class QWidget;

namespace ringlova {

// The visible windows that have a task-bar button: top-level, framed windows
// (the frameless pop-up and Qt's own menus and tips are not among them).
QList<QWidget*> ApplicationWindows();

// Minimises every such window, the main window first (its change is the
// application's minimise notification).
void MinimizeApplication(QWidget* mainWindow);

// Restores the main window and every other minimised window of the application;
// showing the main window brings back the windows the tray icon hid. On
// Wayland, where no program can un-minimise its window, the main window is
// mapped anew.
void RestoreApplication(QWidget* mainWindow);

// Un-minimises a window that is shown. Qt's platform layer un-minimises by
// mapping the window, so a hidden window changed so would appear behind the
// program's back: show it first.
void Unminimize(QWidget& window);

// Shows a window that the user asked for, minimised or not: un-minimised,
// shown, in front and active.
void ShowAsked(QWidget& window);

// True while the main window may be out of the user's sight: minimised, shown
// but not on the screen (not exposed), or on Wayland, where a minimise by the
// compositor is never told to the program. Of a window that the tray icon hid,
// the window manager may change the flag as it likes: there, ask the tray icon
// (TTrayIcon::HidesWindows).
bool ApplicationMinimized(const QWidget* mainWindow);

}  // namespace ringlova
