#pragma once
// A router's call monitor: a TCP client of the line protocol that many home
// routers offer (lines/monitor_line.h), on a thread of its own. It connects
// (with a deadline, so an address that never answers costs nothing), keeps
// the connection with TCP keepalive, and when the connection is refused,
// closes or dies, connects again by itself after a pause that starts at 1 s
// and doubles up to 30 s. A refused connection says how to switch the router's
// monitor on. Between events the thread sleeps in poll() without a timeout:
// only the kernel's keepalive and a pending reconnection wake it.
//
// Each RING is posted as a call. A call monitor cannot answer a call: the
// call's Reject writes a line saying so to ringlova-lines.log. Input that is
// no call (a line with the wrong fields, too long, not UTF-8, a number with
// letters) gets a line in ringlova-lines.log and nothing else.
//
// Lifetime: the thread runs from Start() to Stop() (or the destructor), which
// wakes it and waits for it. Main thread only (see lines/line_source.h).

#include "lines/line_settings.h"
#include "lines/line_source.h"
#include "lines/line_thread.h"

#include <memory>

namespace ringlova {

struct CallMonitorOptions {
    int FirstPauseMs = 1000;
    int MaxPauseMs = 30000;
    int ConnectTimeoutMs = 5000;
    // TCP keepalive: a router gone without closing (power cut, cable pulled)
    // is found gone when the first probe after this much silence and the
    // ones after it, each this far apart, all go unanswered.
    int KeepAliveIdleS = 60;
    int KeepAliveIntervalS = 10;
    int KeepAliveCount = 3;
    // A test of the settings: one attempt, its outcome reported, then the thread ends.
    bool Probe = false;
};

class CallMonitor final : public ILineSource {
public:
    CallMonitor(CallMonitorSettings settings, CallHandler onCall, StatusHandler onStatus,
                CallMonitorOptions options = {});
    ~CallMonitor() override;
    CallMonitor(const CallMonitor&) = delete;
    CallMonitor& operator=(const CallMonitor&) = delete;

    void Start() override;
    void Stop() override;
    LineStatus Status() const override;
    std::string Kind() const override;
    std::string Label() const override { return settings_.Label; }

    struct Shared;

private:
    CallMonitorSettings settings_;
    CallHandler onCall_;
    StatusHandler onStatus_;
    CallMonitorOptions options_;
    LineStatus status_;
    std::shared_ptr<Shared> shared_;
    LineThread thread_;
};

}  // namespace ringlova
