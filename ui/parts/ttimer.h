#pragma once
// The program's periodic timer. Its rules differ from QTimer's in ways the
// windows rely on:
//  - enabling a timer that is already running does not restart its interval
//    (a second rejected call inside the hang-up delay must not put the "ATH"
//    off; a second call on the pop-up must not lengthen its countdown);
//  - setting a different interval restarts a running timer; setting the same
//    interval again changes nothing;
//  - an interval of 0 (or less) never fires, even while enabled;
//  - it fires again every interval until disabled, so a one-shot user disables
//    it in its own handler.
// A new timer is disabled with an interval of 1000 ms; set both as the window's
// design gives them. OnTimer runs inside RunGuarded, so an error it raises is
// shown in the standard error box and the timer goes on by its rules.
//
// Lifetime: owned by its owner QObject (normally the window), destroyed with it.
// Thread: the user-interface thread only.

#include <QObject>
#include <QTimer>

#include <functional>

namespace ringlova {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* owner);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    int Interval() const { return interval_; }
    void SetInterval(int ms);

    // Called on the user-interface thread at every tick while enabled.
    std::function<void()> OnTimer;

private:
    void Update();  // starts the countdown afresh, or stops it
    void Tick();

    QTimer timer_;
    bool enabled_ = false;
    int interval_ = 1000;
};

}  // namespace ringlova
