#pragma once
// A line the program takes calls from besides the modem: a router's call
// monitor or a SIP extension. Each runs on a thread of its own; what it has to
// say (a call, a change of state) is posted to the main thread's event loop and
// handed to the handlers there, never after Stop() or the destructor has begun.
//
// Thread: every member is for the main thread, which needs a Qt event loop.

#include <functional>
#include <string>

namespace ringlova {

enum class LineState {
    Stopped,     // not started, or stopped
    Connecting,  // connecting or registering
    Ready,       // connected or registered: calls can come
    Waiting,     // failed or lost; tries again after a pause
};

struct LineStatus {
    LineState State = LineState::Stopped;
    std::string Text;      // what happened, UTF-8, plain Swedish, for the user
    bool Problem = false;  // something the user should hear of
};

// A received call. The number is as the line sent it (digits, perhaps a
// leading '+'; empty for a withheld caller); the main thread cleans it.
struct LineCall {
    std::string Number;
    std::string Kind;   // kCallMonitorKind or kSipKind (core/call_origin.h)
    std::string Label;  // UTF-8, as in the settings
    // Rejects the call on its line, or (a line that cannot) says so in
    // ringlova-lines.log. Main thread; safe after the source has gone.
    std::function<void()> Reject;
};

class ILineSource {
public:
    using CallHandler = std::function<void(const LineCall&)>;
    using StatusHandler = std::function<void(const LineStatus&)>;

    virtual ~ILineSource() = default;

    // Starts the thread (again, after a Stop). The handlers given at
    // construction are called from the main thread from then on.
    virtual void Start() = 0;
    // Ends the thread and waits for it; the state becomes Stopped.
    virtual void Stop() = 0;

    virtual LineStatus Status() const = 0;
    virtual std::string Kind() const = 0;
    virtual std::string Label() const = 0;  // UTF-8
};

}  // namespace ringlova
