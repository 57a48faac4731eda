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
//    broker has acknowledged it. <topic>/status is "online", retained, while
//    connected, and "offline" (the broker's last will, or said on the way out).
//    With homeassistant=1, a retained discovery message for a sensor.
//  - Display: subscribes to <topic>/call in a session the broker keeps while
//    the display is away; each message is checked (net/call_message.h) on the
//    network thread, and each good call is handed to the call handler on the
//    main thread. A message that is dropped or mended gets a line in the
//    diagnostic log (net/net_log.h).
//  - Probe (the settings dialog's test): connects once with its own client id
//    ("-test" added, so the running program is not pushed off the broker),
//    reports the first outcome, publishes nothing.
//
// Lifetime: the thread starts in the constructor; the destructor says
// "offline", disconnects and waits at most 1.5 s for the thread (a
// thread stuck in a name look-up is left to end with the process; it touches
// nothing of the main thread's). Handlers run on the main thread, never after
// the destructor has begun. Needs a Qt event loop on the main thread.

#include "core/network_call.h"
#include "net/mqtt_settings.h"

#include <functional>
#include <memory>
#include <string>

namespace ringlova {

struct MqttNetworkOptions {
    int ConnectTimeoutMs = 5000;  // no answer in this time: try again later
    int MaxRetryPauseMs = 8000;   // the pause between attempts grows to this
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

    // The settings must have passed CheckMqttSettings; the password file is
    // read here (unless the settings carry the password itself). Raises MqttSettingsError when it cannot be.
    MqttNetwork(const MqttSettings& settings, Mode mode, CallHandler onCall = {}, StatusHandler onStatus = {},
                MqttNetworkOptions options = {});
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
