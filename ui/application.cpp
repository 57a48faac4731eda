/*
 * Minimises and restores the program's windows together, working from the visible top-level
 * windows Qt lists at that moment, with the main window's own state standing for the whole
 * application.
 */
#include "ui/application.h"

#include <QApplication>
#include <QWidget>

namespace ringlova {

namespace {
bool HasTaskBarButton(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
    return !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}
}  // namespace

QList<QWidget*> ApplicationWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && HasTaskBarButton(w)) windows.append(w);
    return windows;
}

void MinimizeApplication(QWidget* mainWindow) {
    // Adding the flag keeps the other state bits, so a maximised window is maximised again once
    // the minimised bit is cleared.
    for (QWidget* w : ApplicationWindows())
        if (w != mainWindow) w->setWindowState(w->windowState() | Qt::WindowMinimized);
    mainWindow->setWindowState(mainWindow->windowState() | Qt::WindowMinimized);
}

void RestoreApplication(QWidget* mainWindow) {
    mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    // A main window that was hidden needs show as well as the cleared flag.
    mainWindow->show();
    for (QWidget* w : ApplicationWindows())
        if (w != mainWindow && w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

bool ApplicationMinimized(const QWidget* mainWindow) { return mainWindow->windowState().testFlag(Qt::WindowMinimized); }

}  // namespace ringlova
