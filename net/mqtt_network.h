#pragma once
// The program's connection to an MQTT broker, over libmosquitto, on a thread
// of its own: connecting (asynchronously, with a deadline, so an address that
// never answers costs the program nothing), reconnecting after a loss with a
// growing pause, and the keep-alive all happen there. The main thread only
// hands calls in and is handed calls and states back, through its event loop.
//
// Roles:
//  - Publish: every call handed to PublishCall is first kept in the call queue
//    (net/call_queue.h), then sent, one at a time and in order, as QoS 1 on
//    <topic>/call and retained on <topic>/last; it leaves the queue when the
//    broker has acknowledged it. A call the broker refuses (MQTT 5: a reason
//    code of 0x80 or more in its PUBACK, as an ACL gives) stays in the queue
//    and nothing more is sent until the settings change or the program starts
//    again. <topic>/status is "online", retained, while connected, and
//    "offline" (the broker's last will, or said on the way out). With a line
//    id the topics are <topic>/<line>/call and so on. With homeassistant=1,
//    retained discovery messages (an event, a device trigger, two sensors and
//    a button whose presses reach the BlockLast handler); with 0 they are
//    removed.
//  - Display: subscribes to <topic>/call (or each line's), its retained
//    .../last and .../status, in a session the broker keeps while the display
//    is away. Each message is checked (net/call_message.h) on the network
//    thread: at most MaxCallsPerSecond calls a second from one publisher are
//    passed on (the rest are counted and reported once a minute), a call seen
//    before (the same id from the same publisher) is dropped, a call older
//    than OldCallSeconds is marked Old, the retained last call is marked
//    LastKept. A message that is dropped or mended gets a line in the
//    diagnostic log (net/net_log.h).
//  - Probe (the settings dialog's test): connects once with its own client id
//    ("-test" added, so the running program is not pushed off the broker),
//    reports the first outcome, publishes nothing.
//
// MQTT 5 unless the settings ask for 3.1.1 (which gives no reason for a
// refused publish). The thread sleeps in poll() on the socket and its own
// wake-up; the keep-alive is its only timer.
//
// Lifetime: the thread starts in the constructor; the destructor says
// "offline", disconnects and waits at most 1.5 s for the thread (a
// thread stuck in a name look-up is left to end with the process; it touches
// nothing of the main thread's). Handlers run on the main thread, never after
// the destructor has begun. Needs a Qt event loop on the main thread.

#include "core/network_call.h"
#include "net/mqtt_settings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ringlova {

struct MqttNetworkOptions {
    int ConnectTimeoutMs = 5000;  // no answer in this time: try again later
    int MaxRetryPauseMs = 8000;   // the pause between attempts grows to this
    int StableConnectionMs = 60000;  // a connection this long resets the pause
    int MaxCallsPerSecond = 5;       // per publisher, on a display
    int OldCallSeconds = 120;        // older received calls are logged, not rung
    int DropReportMs = 60000;        // how often dropped calls are reported
};

// What the network is doing, for the main window's indicator and the tray's
// tooltip. Texts are UTF-8.
struct NetworkState {
    enum class Link { Trying, Connected, Refused };
    Link Connection = Link::Trying;
    std::string Text;    // what happened, as in the diagnostic log
    std::string Notice;  // in Swedish: a refusal that trying again will not cure; empty otherwise
    std::vector<std::string> OfflineLines;  // a display's lines whose publisher is offline ("" the one line)
    std::uint64_t Dropped = 0;              // calls dropped for a flood in the last reported minute
};

class MqttNetwork final : public ICallPublisher {
public:
    enum class Mode { Publish, Display, Probe };

    // Main thread. `connected` says whether the broker has taken the connection;
    // the text (UTF-8) says what happened ("connected to localhost:1883",
    // "localhost:1883: Connection refused").
    using StatusHandler = std::function<void(bool connected, const std::string& text)>;
    using CallHandler = std::function<void(const NetworkCall& call)>;
    using Options = MqttNetworkOptions;
    using StateHandler = std::function<void(const NetworkState& state)>;

    struct Handlers {
        CallHandler Call;
        StatusHandler Status;
        StateHandler State;
        std::function<void()> BlockLast;  // the Home Assistant button (publisher)
    };

    // The settings must have passed CheckMqttSettings; the password file is
    // read here (unless the settings carry the password itself). Raises MqttSettingsError when it cannot be.
    MqttNetwork(const MqttSettings& settings, Mode mode, CallHandler onCall = {}, StatusHandler onStatus = {},
                MqttNetworkOptions options = {});
    MqttNetwork(const MqttSettings& settings, Mode mode, Handlers handlers, MqttNetworkOptions options = {});
    ~MqttNetwork() override;
    MqttNetwork(const MqttNetwork&) = delete;
    MqttNetwork& operator=(const MqttNetwork&) = delete;

    void PublishCall(const NetworkCall& call) noexcept override;

    // The mode the settings' role gives.
    static Mode ModeFor(const MqttSettings& settings) {
        return settings.Role == MqttRole::Display ? Mode::Display : Mode::Publish;
    }

    struct State;

private:
    std::shared_ptr<State> state_;
    class Receiver;
    std::unique_ptr<Receiver> receiver_;
};

}  // namespace ringlova
