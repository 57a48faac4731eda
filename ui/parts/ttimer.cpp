#include "ui/parts/ttimer.h"

#include "ui/parts/error_handler.h"

namespace ringlova {

TTimer::TTimer(QObject* owner) : QObject(owner) {
    // Precise: the hang-up delay and the pop-up's countdown are whole seconds the
    // user can count, and a coarse timer may stretch them by 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;  // enabling a running timer keeps its countdown
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(int ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::Update() {
    timer_.stop();
    if (enabled_ && interval_ > 0) timer_.start(interval_);
}

void TTimer::Tick() {
    // A tick already queued when the timer was disabled must not run.
    if (!enabled_ || interval_ <= 0) return;
    if (!OnTimer) return;
    // A copy, so a handler that replaces OnTimer does not destroy itself mid-call.
    const std::function<void()> handler = OnTimer;
    RunGuarded(handler);
}

}  // namespace ringlova
