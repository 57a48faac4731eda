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

// Minimises every such window, the main window last (its change is the
// application's minimise notification).
void MinimizeApplication(QWidget* mainWindow);

// Restores the main window and every other minimised window of the application.
void RestoreApplication(QWidget* mainWindow);

// True while the main window is minimised (shown minimised or hidden by the
// tray icon).
bool ApplicationMinimized(const QWidget* mainWindow);

}  // namespace ringlova
