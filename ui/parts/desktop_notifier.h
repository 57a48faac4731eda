#pragma once
// TDesktopNotifier: a desktop notification for each call, through the
// desktop's notification server (org.freedesktop.Notifications on the session
// bus). It holds the caller's name, number and locality, has the actions
// "Spärra" (put the caller into the name base with the reject flag; not for a
// withheld call) and "Visa" (show the main window), is critical (a normal one is
// not shown over a fullscreen window) and of the category call.incoming.
//
// Texts are always plain: for a server that reads markup in the body, the
// body's texts are escaped. Nothing here waits for the server: the calls are
// asynchronous, and the answers come back on the event loop. Where no server
// answers, nothing is shown and the failure is reported once (OnUnavailable),
// not once per call.
//
// The bus is handed in, so that a test can stand a private session bus and a
// server of its own behind it.
//
// Lifetime: owned by the program entry (or a test). Thread: the
// user-interface thread only; every callback runs inside RunGuarded.

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDBusPendingCallWatcher;

namespace ringlova {

class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";

    explicit TDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TDesktopNotifier() override;

    // A call: number and name as the call has them (CP1252), the locality as
    // the area-code table gives it (blanks at its end are left out).
    void NotifyCall(const std::string& number, const std::string& name, const std::string& locality);

    // "Spärra" chosen on a call's notification: the call's number and the name
    // to give a new entry (empty when the call had none of its own).
    std::function<void(const std::string& number, const std::string& name)> OnBlock;
    // "Visa" chosen, or the notification itself clicked.
    std::function<void()> OnShow;
    // No notification server answered (the text names the reason); called once.
    std::function<void(const QString& text)> OnUnavailable;

    // The texts of a call's notification, as sent (tests look at them too).
    struct Texts {
        QString summary;
        QString body;
        QStringList actions;  // identifier, caption, identifier, caption ...
    };
    static Texts TextsFor(const std::string& number, const std::string& name, const std::string& locality,
                          bool bodyMarkup);

private slots:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    struct Call {
        std::string number;
        std::string name;
        std::string locality;
    };
    void Send(const Call& call);
    void Failed(const QString& text);

    QDBusConnection bus_;
    std::optional<bool> bodyMarkup_;  // known once the server has said what it reads
    bool askingCapabilities_ = false;
    std::vector<Call> waiting_;       // calls that wait for that answer
    QHash<uint, Call> shown_;         // the server's id of each notification still up
    bool reported_ = false;
};

}  // namespace ringlova
