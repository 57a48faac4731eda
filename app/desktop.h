#pragma once
// The program on the desktop, beside its windows: a desktop notification for
// each call (ui/parts/desktop_notifier.h) as ringlova-desktop.ini says, with
// its actions "Spärra" (the caller gets the reject flag in the name base) and
// "Visa" (the main window comes back), and "Skrivbordet..." after "Vid ringning..." in the
// Inställningar menu, which edits that file and the autostart entry.
//
// The file is read at every call, so a saved change applies to the next one.
// With "auto" the notification comes where the pop-up cannot be trusted to
// be seen: a Wayland session (XWayland included), or no notification area at
// the moment of the call (the pop-up may be hidden, and the call would then
// show nowhere but in the title).
//
// Lifetime: one for the run, made after the windows; it must not outlive the
// main window. Thread: the user-interface thread only.

#include <QDBusConnection>

#include <memory>
#include <string>

class QAction;

namespace ringlova {

class TDesktopDialog;
class TDesktopNotifier;
class TForm2;

class ProgramDesktop {
public:
    explicit ProgramDesktop(TForm2& main);
    ~ProgramDesktop();
    ProgramDesktop(const ProgramDesktop&) = delete;
    ProgramDesktop& operator=(const ProgramDesktop&) = delete;

    // The bus the notifications go to: the session bus unless a test gives
    // another.
    void UseBus(const QDBusConnection& bus);

    // Whether a call now gets a notification, as the file and the desktop say.
    bool NotificationWanted();

    QAction* Skrivbordet = nullptr;
    TDesktopDialog* Dialog() { return dialog_.get(); }

private:
    void CallKnown(const std::string& number, const std::string& name, const std::string& locality);

    TForm2& main_;
    std::unique_ptr<TDesktopDialog> dialog_;
    std::unique_ptr<TDesktopNotifier> notifier_;
    bool settingsReported_ = false;
};

// A Wayland session, whichever platform this program runs on.
bool WaylandSession();

}  // namespace ringlova
