#pragma once
// Waiting on the main thread while Qt's event loop runs, so that the blocks the
// serial threads post and the windows' timers are handled meanwhile. Header
// only, for tests that link Qt: the support library itself does not.

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <functional>

#include <unistd.h>

namespace ringlova::test {

// Handles what is waiting, for at most a few milliseconds.
inline void RunEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
}

// Runs the main thread's events until the condition holds; false when the guard
// (a safety net against a hang, not a measured limit) runs out first.
inline bool ProcessEventsUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds guard = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + guard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents();
        ::usleep(1000);
    }
    return true;
}

// Runs the main thread's events for a while.
inline void ProcessEventsFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(1000);
    }
}

}  // namespace ringlova::test
