/*
 * Turns desktop events about the notification area into one delayed OnChange call. The constructor
 * sets up two independent sources, a D-Bus service watcher and an XFixes selection watch, and goes
 * on without either one if its connection is missing. Both end in Changed, which starts the shared
 * settle timer, and the timer's end runs OnChange.
 */
#include "ui/parts/tray_watch.h"

#include "ui/parts/error_handler.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

namespace ringlova {

TTrayWatch::TTrayWatch(QObject* parent) : QObject(parent), settle_(new QTimer(this)) {
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, [this] {
        if (OnChange) RunGuarded(OnChange);
    });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        dbusWatcher_ = new QDBusServiceWatcher(QStringLiteral("org.kde.StatusNotifierWatcher"), bus,
                                               QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(dbusWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { Changed(); });
    }
    WatchX11();
}

TTrayWatch::~TTrayWatch() {
    if (x11Selection_ != 0) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Starting a running timer begins its wait again, so a burst gives one call: events at 0 and 100
// ms run OnChange once, at 250 ms.
void TTrayWatch::Changed() { settle_->start(); }

void TTrayWatch::WatchX11() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present) return;
    // XFixes wants the client to state its version before any other request. The reply's content
    // is not used, but it must be freed.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::string name = "_NET_SYSTEM_TRAY_S0";  // Qt's screens are one X screen's outputs
    // The 0 lets the server create the atom when no tray has named it yet, so a tray that starts
    // later is noticed too.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    if (!atom || !screen) {
        std::free(atom);
        return;
    }
    x11Selection_ = atom->atom;
    std::free(atom);
    xfixesFirstEvent_ = xfixes->first_event;
    xcb_xfixes_select_selection_input(connection, screen->root, x11Selection_,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    // xcb only queues requests; without the flush the selection request could stay in the buffer.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool TTrayWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7F) != xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection == x11Selection_) Changed();
    return false;  // Qt's own handling goes on
}

}  // namespace ringlova
