#pragma once
// A session bus of the test's own: a dbus-daemon started for the test, with a
// configuration of its own (no services it could start, its socket in a
// temporary folder), ended when the object goes. Two connections to it stand
// for the program and for a desktop service.
//
// StandInNotificationServer is the desktop's notification server on such a
// bus: it records each Notify, answers GetCapabilities as told, and sends
// ActionInvoked when the test chooses an action.
//
// Thread: the test's main thread.

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <vector>

namespace ringlova::test {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const QString& Address() const { return address_; }
    // A new connection to the bus under the name (a name per connection).
    QDBusConnection Connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    mutable QStringList connections_;
};

class StandInNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString appName, appIcon, summary, body;
        uint replacesId = 0;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    // Registers on the bus as org.freedesktop.Notifications; false if it could not.
    bool Register(const QDBusConnection& bus, const QStringList& capabilities);

    const std::vector<Notification>& Received() const { return received_; }
    // Sends ActionInvoked for the notification of that id (1 is the first).
    void Invoke(uint id, const QString& action);

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    QDBusConnection bus_{QString()};
    QStringList capabilities_;
    std::vector<Notification> received_;
};

}  // namespace ringlova::test
