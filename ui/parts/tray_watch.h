#pragma once
// TTrayWatch: tells when the desktop's notification area may have come or
// gone, from the desktop's own events, never by looking again and again (an
// idle program must not wake up for it):
//  - on D-Bus, the StatusNotifierItem host's watcher service
//    (org.kde.StatusNotifierWatcher) getting or losing its owner;
//  - on X11, the owner of the tray selection (_NET_SYSTEM_TRAY_S<screen>)
//    changing or going away, through the XFixes extension.
// OnChange runs shortly after such an event, once Qt has taken it in too; the
// receiver then asks what is there (QSystemTrayIcon::isSystemTrayAvailable).
//
// Lifetime: a child of its owner. Thread: the user-interface thread only.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QDBusServiceWatcher;
class QTimer;

namespace ringlova {

class TTrayWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TTrayWatch(QObject* parent);
    ~TTrayWatch() override;

    std::function<void()> OnChange;

    // What is watched (tests and the benchmark say which).
    bool WatchesDBus() const { return dbusWatcher_ != nullptr; }
    bool WatchesX11() const { return x11Selection_ != 0; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // How long after an event OnChange runs.
    static constexpr int kSettleMs = 150;

private:
    void WatchX11();
    void Changed();

    QDBusServiceWatcher* dbusWatcher_ = nullptr;
    QTimer* settle_;
    std::uint32_t x11Selection_ = 0;   // the tray selection's atom
    std::uint8_t xfixesFirstEvent_ = 0;
};

}  // namespace ringlova
