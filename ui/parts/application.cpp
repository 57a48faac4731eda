#include "ui/parts/application.h"

#include <QApplication>
#include <QWindow>
#include <QWidget>

namespace ringlova {

namespace {
bool HasTaskBarButton(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) return false;
    return !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}
bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }
}  // namespace

QList<QWidget*> ApplicationWindows() {
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && HasTaskBarButton(w)) windows.append(w);
    return windows;
}

void MinimizeApplication(QWidget* mainWindow) {
    // The main window first: its change is the application's minimise, on
    // which the tray icon hides every window, and the others then need no
    // minimise of their own. A window manager may carry out such a minimise
    // after the window is hidden, and show it minimised when it comes back.
    mainWindow->setWindowState(mainWindow->windowState() | Qt::WindowMinimized);
    for (QWidget* w : ApplicationWindows())
        if (w != mainWindow) w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void Unminimize(QWidget& window) {
    if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

void RestoreApplication(QWidget* mainWindow) {
    if (OnWayland() && mainWindow->isVisible()) mainWindow->hide();  // shown again just below
    // Showing the main window is what brings back the windows the tray icon hid.
    mainWindow->show();
    Unminimize(*mainWindow);
    for (QWidget* w : ApplicationWindows())
        if (w != mainWindow) Unminimize(*w);
}

void ShowAsked(QWidget& window) {
    window.show();
    Unminimize(window);
    window.raise();
    window.activateWindow();
}

bool ApplicationMinimized(const QWidget* mainWindow) {
    // On Wayland a minimise by the compositor is never told to the program:
    // the window may be out of sight whatever its flags say.
    if (OnWayland()) return true;
    const QWindow* handle = mainWindow->windowHandle();
    if (mainWindow->isVisible() && handle && !handle->isExposed()) return true;  // not on the screen
    return mainWindow->windowState().testFlag(Qt::WindowMinimized);
}

}  // namespace ringlova
