/*
 * Writes a bus configuration into the temporary folder, starts dbus-daemon on it and takes the bus
 * address from the daemon's first line of output; Connect then opens named connections to that
 * address. The notification server registers itself on such a connection, keeps what Notify brings
 * in a list and numbers the entries by their place in it, which is the id Invoke needs.
 */
#include "tests/support/private_session_bus.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>

namespace ringlova::test {

PrivateSessionBus::PrivateSessionBus() {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:dir=");
    file.write(folder_.path().toUtf8());
    // The own rule lets a test connection claim a service name, as Register does.
    file.write("</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n"
               "    <allow own=\"*\"/>\n"
               "  </policy>\n</busconfig>\n");
    // Closing flushes the file, so the daemon started next reads the whole configuration.
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) return;
    // Waits until a whole line is there, at most 5 seconds for each piece of output; a wait that
    // fails ends the loop.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    // Qt keeps a connection under its name until told to drop it, so each name given to Connect is
    // released here, while the daemon still runs.
    for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
}

QDBusConnection PrivateSessionBus::Connect(const QString& name) const {
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

bool StandInNotificationServer::Register(const QDBusConnection& bus, const QStringList& capabilities) {
    bus_ = bus;
    capabilities_ = capabilities;
    // The object comes before the service name, so whoever sees the name appear can already call
    // it. If the object cannot be registered, the name is not claimed. The slots appear under the
    // interface named in Q_CLASSINFO.
    return bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                               QDBusConnection::ExportAllSlots) &&
           bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void StandInNotificationServer::Invoke(uint id, const QString& action) {
    // Built by hand, since the class declares no such Qt signal.
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    signal << id << action;
    bus_.send(signal);
}

QStringList StandInNotificationServer::GetCapabilities() { return capabilities_; }

uint StandInNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                       const QString& summary, const QString& body, const QStringList& actions,
                                       const QVariantMap& hints, int expireTimeout) {
    received_.push_back({appName, appIcon, summary, body, replacesId, actions, hints, expireTimeout});
    // The size after adding is the id: the first gets 1, the second 2, so id n is Received()[n -
    // 1]. A call with replacesId set is also added as a new entry.
    return static_cast<uint>(received_.size());
}

void StandInNotificationServer::CloseNotification(uint) {}

// Qt sends the return value first and then the reference parameters, so the reply holds four
// strings.
QString StandInNotificationServer::GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("stand-in");
}

}  // namespace ringlova::test
