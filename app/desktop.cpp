/*
 * Connects the main window's calls to desktop notifications and adds the menu item for their
 * settings. A known call arrives through the window's CallKnown hook, NotificationWanted decides
 * from the file and the session, and the notifier shows it; the notifier's own actions lead back
 * to the name base or the window. The hook holds a pointer to this object, so it is set in the
 * constructor and cleared in the destructor.
 */
#include "app/desktop.h"

#include "common/cp1252.h"
#include "namebase/block_caller.h"
#include "settings/desktop_settings.h"
#include "ui/desktop_dialog.h"
#include "ui/main_window.h"
#include "ui/parts/desktop_notifier.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/tray_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace ringlova {

// Qt's platform name alone is not enough: under XWayland it is "xcb", and only the environment
// tells of the Wayland session. A WAYLAND_DISPLAY that is set but empty does not count.
bool WaylandSession() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
    const char* type = std::getenv("XDG_SESSION_TYPE");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (type && std::string(type) == "wayland") || (display && *display);
}

ProgramDesktop::ProgramDesktop(TForm2& main) : main_(main), dialog_(std::make_unique<TDesktopDialog>()) {
    // After "Vid ringning...", before what the network adds at the end.
    const QList<QAction*> items = main.Installningar->actions();
    const qsizetype ring = items.indexOf(main.Vidringning1);
    // When Vidringning1 is not in the menu (index -1) or is its last item, there is nothing to
    // insert before; insertAction appends when given null.
    QAction* before = ring >= 0 && ring + 1 < items.size() ? items[ring + 1] : nullptr;
    Skrivbordet = new QAction(QStringLiteral("S&krivbordet..."), main.Installningar);
    main.Installningar->insertAction(before, Skrivbordet);
    // The dialog is the connection's context object, so the connection ends with the dialog that
    // the click would open.
    QObject::connect(Skrivbordet, &QAction::triggered, dialog_.get(),
                     [this] { RunGuarded([this] { dialog_->SkrivbordetClick(); }); });
    main.Hooks.CallKnown = [this](const std::string& number, const std::string& name, const std::string& locality) {
        CallKnown(number, name, locality);
    };
    UseBus(QDBusConnection::sessionBus());
}

// The main window outlives this object, and a call after this point would otherwise run the hook
// on a destroyed one.
ProgramDesktop::~ProgramDesktop() { main_.Hooks.CallKnown = {}; }

// Each call makes a new notifier and destroys the former one, so all the handlers have to be set
// again here.
void ProgramDesktop::UseBus(const QDBusConnection& bus) {
    notifier_ = std::make_unique<TDesktopNotifier>(bus);
    notifier_->OnBlock = [](const std::string& number, const std::string& name) { BlockCaller(number, name); };
    notifier_->OnShow = [this] {
        main_.MaximeraClick();  // from the notification area or the task bar
        main_.raise();
        main_.activateWindow();
    };
    notifier_->OnUnavailable = [](const QString& text) {
        std::fprintf(stderr, "ringlova: inga skrivbordsaviseringar: %s\n", text.toLocal8Bit().constData());
    };
}

bool ProgramDesktop::NotificationWanted() {
    DesktopSettings settings;
    try {
        // If the read throws, the assignment does not happen and settings keeps its
        // default-constructed values, which the switch below then uses.
        settings = ReadDesktopSettings();
    } catch (const std::exception& error) {
        // A call is never held up by this file: its fault is told once, and
        // the default holds meanwhile.
        if (!settingsReported_) std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(error.what()).c_str());
        settingsReported_ = true;
    }
    switch (settings.Notification) {
    case NotificationChoice::On: return true;
    case NotificationChoice::Off: return false;
    case NotificationChoice::Auto: break;
    }
    return WaylandSession() || !main_.TrayIcon1->ShellAvailable();
}

void ProgramDesktop::CallKnown(const std::string& number, const std::string& name, const std::string& locality) {
    if (NotificationWanted()) notifier_->NotifyCall(number, name, locality);
}

}  // namespace ringlova
