#pragma once
// The end of the user's session. On a Linux desktop, logging off or shutting
// down reaches a program as SIGTERM (or SIGHUP when its terminal goes away),
// and Ctrl+C in its terminal as SIGINT; the program then leaves as when its
// main window is closed: the position is saved, the network says goodbye, and
// it ends without asking, even when the position cannot be saved.
//
// The signal handler only writes a byte to a socket pair; the event loop sees it
// and runs the handler on the user-interface thread, inside RunGuarded.
// Lifetime: one per run, installed after the windows exist; it must outlive the
// event loop. Thread: created and used on the user-interface thread.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace ringlova {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(std::function<void()> onSessionEnd);
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    void Arrived();

    std::function<void()> onSessionEnd_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace ringlova
