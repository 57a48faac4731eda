#include "net/mqtt_network.h"

#include "common/cp1252.h"
#include "common/io_error.h"
#include "net/call_message.h"
#include "net/call_queue.h"
#include "net/json.h"
#include "net/mqtt_reasons.h"
#include "net/net_log.h"
#include "net/net_text.h"
#include "net/reception_guard.h"

#include <QMetaObject>
#include <QObject>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace ringlova {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kKeepAliveSeconds = 30;
constexpr int kQoS = 1;
// A display's session outlives a week away; MQTT 5 needs it said.
constexpr std::uint32_t kSessionExpirySeconds = 7 * 24 * 3600;
constexpr std::size_t kLibraryLogLines = 6;
constexpr int kShortConnectionsForTakeover = 3;
constexpr milliseconds kFirstRetryPause{500};
constexpr milliseconds kGoodbyeTime{500};

std::once_flag libraryInit;

// The part of a client id that a discovery topic allows.
std::string NodeId(const std::string& clientId) {
    std::string out;
    for (char c : clientId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        out += plain ? c : '_';
    }
    return out;
}

std::string TopicOf(const std::string& base, const std::string& line, const char* leaf) {
    return line.empty() ? base + "/" + leaf : base + "/" + line + "/" + leaf;
}

// "<16 hex digits of this run>-": with a running number after it, unique per call and publisher.
std::string RunPrefix() {
    std::random_device random;
    const std::uint64_t value = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^
                                static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    char text[24];
    std::snprintf(text, sizeof text, "%016llx-", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// The topics of one line.
struct LineTopics {
    std::string Line;  // empty: the one line on <topic>/call
    std::string Call, Last, Status;
};

// Shared by the main thread's object and the network thread; the thread holds
// it alive, so a thread left behind at the end touches nothing freed.
struct MqttNetwork::State {
    MqttSettings settings;
    Mode mode = Mode::Publish;
    Options options;
    std::string clientId;
    std::string password;
    bool hasPassword = false;
    std::string topicCall, topicLast, topicStatus, topicBlock;  // the publisher's line
    std::vector<LineTopics> lines;  // a display's lines
    bool mqtt5 = true;
    std::unique_ptr<CallQueue> queue;  // publish only; its own lock
    std::string idPrefix = RunPrefix();
    std::atomic<std::uint64_t> idNumber{0};
    int wakeFd = -1;
    std::atomic<bool> stop{false};

    // Main thread only.
    CallHandler onCall;
    StatusHandler onStatus;
    StateHandler onState;
    std::function<void()> onBlockLast;

    // Where the thread posts to; null once the main thread's object is going.
    std::mutex postMutex;
    QObject* target = nullptr;  // guarded by postMutex

    // The end of the thread.
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;  // guarded by doneMutex

    // Network thread only.
    mosquitto* mosq = nullptr;
    bool socketOpen = false;    // an attempt under way, or a connection
    bool tcpConnected = false;  // the socket's connect has completed
    bool connected = false;     // the broker has taken the connection
    int inFlightMid = -1;  // the call on <topic>/call the broker has not acknowledged yet
    int goodbyeMid = -1;
    bool goodbyeAcked = false;
    milliseconds retryPause = kFirstRetryPause;
    SteadyClock::time_point nextAttempt{};
    SteadyClock::time_point attemptStarted{};
    SteadyClock::time_point connectedAt{};
    std::string lastProblem;
    int shortConnections = 0;     // connections in a row the broker closed soon after taking them
    bool publishRefused = false;  // the broker refused a call: nothing more is sent in this run
    std::map<int, std::string> subscriptions;  // mid -> topic, until the SUBACK
    std::vector<std::string> libraryLog;        // the library's complaints during this attempt
    NetworkState state;                         // as last reported
    std::unique_ptr<ReceptionGuard> guard;      // display only
    std::set<std::string> keptShown;            // retained last calls already shown in this run

    bool Tls() const { return !settings.CaFile.empty(); }

    std::string Where() const { return settings.Host + ":" + std::to_string(settings.Port); }

    // Runs fn on the main thread (dropped when the object is already going).
    void Post(std::function<void()> fn) {
        std::lock_guard lock(postMutex);
        if (target) QMetaObject::invokeMethod(target, std::move(fn), Qt::QueuedConnection);
    }

    void ReportStatus(bool isConnected, const std::string& text) {
        Post([this, isConnected, text] {
            if (onStatus) onStatus(isConnected, text);
        });
    }

    void ReportState() {
        Post([this, copy = state] {
            if (onState) onState(copy);
        });
    }

    // A failure worth one log line; the same failure again is not logged again.
    // `notice` (Swedish) when trying again will not cure it.
    void Problem(const std::string& text, const std::string& notice = {}) {
        if (text != lastProblem) NetLogProblem(text);
        lastProblem = text;
        ReportStatus(false, text);
        state.Connection = notice.empty() ? NetworkState::Link::Trying : NetworkState::Link::Refused;
        state.Text = text;
        state.Notice = notice;
        ReportState();
        if (mode == Mode::Probe) stop = true;
    }

    // The next attempt after the pause, which doubles up to the options' limit.
    void RetryLater() {
        nextAttempt = SteadyClock::now() + retryPause;
        retryPause = std::min(retryPause * 2, milliseconds(options.MaxRetryPauseMs));
    }

    void Run();
    void PollOnce();
    void Attempt(SteadyClock::time_point now);
    // The attempt or connection has ended: rc and errno say why, or `why` when neither can.
    void Lost(int rc, int err, const char* why = nullptr);
    void SendWaiting();
    void Goodbye();
    void OnConnect(int rc);
    void OnDisconnect(int rc);
    void OnPublish(int mid, int reason);
    void OnSubscribe(int mid, int count, const int* granted);
    void OnMessage(const mosquitto_message& message);
    void OnCall(const mosquitto_message& message, bool retainedLast);
    void OnLibraryLog(int level, const char* text);
    void Subscribe(const std::string& topic);
    void Discovery();
    void ReportDrops(SteadyClock::time_point now);
    std::string TlsAware(const std::string& reason, std::string& notice) const;
};

class MqttNetwork::Receiver : public QObject {};

// With TLS on, the library's log lines tell which TLS failure it was.
std::string MqttNetwork::State::TlsAware(const std::string& reason, std::string& notice) const {
    if (!Tls() || connected || libraryLog.empty()) return reason;
    notice = TlsNotice(libraryLog, settings);
    std::string text = reason;
    for (const std::string& line : libraryLog) text += " [" + line + "]";
    return text;
}

void MqttNetwork::State::Attempt(SteadyClock::time_point now) {
    attemptStarted = now;
    libraryLog.clear();
    errno = 0;
    const int rc = mosquitto_connect_async(mosq, settings.Host.c_str(), settings.Port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) {
        socketOpen = true;
        tcpConnected = false;
        return;
    }
    const int err = errno;
    RetryLater();
    std::string notice;
    const std::string reason =
        TlsAware(rc == MOSQ_ERR_ERRNO ? ErrnoLogText(err) : std::string(mosquitto_strerror(rc)), notice);
    Problem(Where() + ": " + reason, notice);
}

void MqttNetwork::State::Lost(int rc, int err, const char* why) {
    const bool wasConnected = connected;
    // The pause starts again from the beginning only after a connection that
    // lasted: one the broker drops at once (another program with the same id)
    // must not bring a reconnect every half second.
    const bool lasted = SteadyClock::now() - connectedAt >= milliseconds(options.StableConnectionMs);
    if (wasConnected && lasted) retryPause = kFirstRetryPause;
    // A broker that closes every connection soon after taking it, without a
    // word: most often another program that connects with the same id (a
    // broker that says so, in MQTT 5, is handled in OnDisconnect).
    bool takenOver = false;
    if (wasConnected) {
        shortConnections = lasted || rc != MOSQ_ERR_CONN_LOST ? 0 : shortConnections + 1;
        takenOver = shortConnections == kShortConnectionsForTakeover;
    }
    std::string notice;
    const std::string reason = TlsAware(rc == MOSQ_ERR_ERRNO && err != 0 ? ErrnoLogText(err)
                                        : why                            ? std::string(why)
                                                                         : std::string(mosquitto_strerror(rc)),
                                        notice);
    socketOpen = false;
    tcpConnected = false;
    connected = false;
    RetryLater();
    Problem(Where() + (wasConnected ? ": connection lost: " : ": ") + reason, notice);
    if (takenOver) {
        NetLog("the broker closed the connection " + std::to_string(shortConnections) +
               " times in a row soon after taking it: is another program connecting with the same client id \"" +
               clientId + "\"? Two programs must not share one client_id");
        state.Notice = "brokern st\u00e4nger anslutningen g\u00e5ng p\u00e5 g\u00e5ng: anv\u00e4nder en annan "
                       "klient samma client_id (" + clientId + ")?";
        state.Connection = NetworkState::Link::Refused;
        ReportState();
    }
}

void MqttNetwork::State::SendWaiting() {
    if (mode != Mode::Publish || !connected || inFlightMid != -1 || publishRefused) return;
    const auto message = queue->Front();
    if (!message) {
        queue->Compact();
        return;
    }
    int mid = 0;
    const int rc = mosquitto_publish(mosq, &mid, topicCall.c_str(), static_cast<int>(message->size()),
                                     message->data(), kQoS, false);
    if (rc != MOSQ_ERR_SUCCESS) return;  // the loss is seen by the loop; the call stays first in line
    inFlightMid = mid;
    mosquitto_publish(mosq, nullptr, topicLast.c_str(), static_cast<int>(message->size()), message->data(), kQoS,
                      true);
}

void MqttNetwork::State::OnConnect(int rc) {
    if (rc != 0) {
        // The broker closes the connection; the next attempt comes after the pause.
        socketOpen = tcpConnected = false;
        RetryLater();
        const std::string reason = mqtt5 ? ReasonText(rc) : std::string(mosquitto_connack_string(rc));
        Problem(Where() + ": the broker refused the connection: " + reason, ConnackNotice(rc, mqtt5));
        return;
    }
    connected = true;
    connectedAt = SteadyClock::now();
    lastProblem.clear();
    const std::size_t waiting = queue ? queue->Size() : 0;
    NetLog("connected to " + Where() + " as " + clientId + (mqtt5 ? " (MQTT 5)" : " (MQTT 3.1.1)") +
           (waiting ? ", " + std::to_string(waiting) + " calls to send" : std::string()));
    ReportStatus(true, "connected to " + Where());
    state.Connection = NetworkState::Link::Connected;
    state.Text = "connected to " + Where();
    state.Notice.clear();
    if (publishRefused) {
        state.Connection = NetworkState::Link::Refused;
        state.Notice = PublishRefusedNotice(topicCall, MQTT_RC_NOT_AUTHORIZED);
    }
    ReportState();
    if (mode == Mode::Probe) {
        stop = true;
        return;
    }
    if (mode == Mode::Display) {
        for (const LineTopics& line : lines) {
            Subscribe(line.Call);
            Subscribe(line.Last);
            Subscribe(line.Status);
        }
        return;
    }
    mosquitto_publish(mosq, nullptr, topicStatus.c_str(), 6, "online", kQoS, true);
    Discovery();
    if (settings.HomeAssistant) Subscribe(topicBlock);
}

void MqttNetwork::State::Subscribe(const std::string& topic) {
    int mid = 0;
    if (mosquitto_subscribe(mosq, &mid, topic.c_str(), kQoS) == MOSQ_ERR_SUCCESS) subscriptions[mid] = topic;
}

void MqttNetwork::State::OnSubscribe(int mid, int count, const int* granted) {
    const auto it = subscriptions.find(mid);
    if (it == subscriptions.end()) return;
    const std::string topic = it->second;
    subscriptions.erase(it);
    for (int i = 0; i < count; ++i) {
        if (granted[i] >= 0x80) {
            const std::string notice = SubscribeRefusedNotice(topic, granted[i]);
            NetLogProblem(notice);
            state.Connection = NetworkState::Link::Refused;
            state.Notice = notice;
            ReportState();
        }
    }
}

// Home Assistant's discovery: retained configurations (homeassistant = 1), or
// empty retained messages on the same topics, which remove them.
void MqttNetwork::State::Discovery() {
    const std::string node = NodeId(clientId);
    const Json device = {
        {"identifiers", Json::array({node})},
        {"name", "Ringlova " + clientId},
        {"manufacturer", "Ringlova"},
        {"model", "Nummerpresentat\u00f6r"},
        {"sw_version", RINGLOVA_VERSION},
    };
    const Json available = {
        {"availability_topic", topicStatus}, {"payload_available", "online"}, {"payload_not_available", "offline"}};
    const auto with = [&](Json config) {
        for (const auto& [key, value] : available.items()) config[key] = value;
        config["device"] = device;
        return config;
    };
    const std::string eventTemplate =
        "{\"event_type\":\"call\",\"number\":{{ value_json.number | to_json }},"
        "\"number_clean\":{{ value_json.number_clean | default('') | to_json }},"
        "\"name\":{{ value_json.name | default('') | to_json }},"
        "\"locality\":{{ value_json.locality | default('') | to_json }},"
        "\"time\":{{ value_json.time | to_json }},"
        "\"rejected\":{{ value_json.rejected | default(false) | to_json }},"
        "\"withheld\":{{ value_json.withheld | default(false) | to_json }},"
        "\"withheld_reason\":{{ value_json.withheld_reason | default('') | to_json }},"
        "\"known\":{{ value_json.known | default(false) | to_json }},"
        "\"label\":{{ value_json.label | default('') | to_json }},"
        "\"id\":{{ value_json.id | default('') | to_json }}}";
    const std::pair<std::string, Json> configs[] = {
        {"homeassistant/sensor/" + node + "/last_caller/config",
         with({{"name", "Senaste samtal"},
               {"unique_id", node + "_last_caller"},
               {"state_topic", topicLast},
               {"value_template", "{{ value_json.number }} {{ value_json.name }}"},
               {"json_attributes_topic", topicLast},
               {"icon", "mdi:phone-incoming"}})},
        {"homeassistant/sensor/" + node + "/last_call_time/config",
         with({{"name", "Senaste samtalets tid"},
               {"unique_id", node + "_last_call_time"},
               {"state_topic", topicLast},
               {"device_class", "timestamp"},
               {"value_template", "{{ value_json.time }}"}})},
        {"homeassistant/event/" + node + "/call/config",
         with({{"name", "Samtal"},
               {"unique_id", node + "_call"},
               {"state_topic", topicCall},
               {"event_types", Json::array({"call"})},
               {"value_template", eventTemplate},
               {"icon", "mdi:phone-ring"}})},
        {"homeassistant/device_automation/" + node + "/call/config",
         {{"automation_type", "trigger"},
          {"topic", topicCall},
          {"type", "call"},
          {"subtype", "incoming"},
          {"device", device}}},
        {"homeassistant/button/" + node + "/block_last/config",
         with({{"name", "Sp\u00e4rra senaste samtal"},
               {"unique_id", node + "_block_last"},
               {"command_topic", topicBlock},
               {"payload_press", "PRESS"},
               {"icon", "mdi:phone-cancel"}})},
    };
    for (const auto& [topic, config] : configs) {
        const std::string text = settings.HomeAssistant ? JsonText(config) : std::string();
        mosquitto_publish(mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), kQoS, true);
    }
}

void MqttNetwork::State::OnDisconnect(int rc) {
    if (!socketOpen && !connected) return;
    if (stop) {
        socketOpen = connected = false;
        return;
    }
    if (rc == MQTT_RC_SESSION_TAKEN_OVER) {
        NetLog("the broker gave this connection to another client that connected with the same client id \"" +
               clientId + "\": two programs must not share one client_id");
        shortConnections = 0;
        Lost(MOSQ_ERR_CONN_LOST, 0, "session taken over by another client with the same client id");
        state.Notice = "en annan klient anv\u00e4nder samma client_id (" + clientId + ")";
        state.Connection = NetworkState::Link::Refused;
        ReportState();
        return;
    }
    if (rc >= 0x80) {
        Lost(MOSQ_ERR_CONN_LOST, 0, ("the broker disconnected: " + ReasonText(rc)).c_str());
        return;
    }
    Lost(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, 0);
}

void MqttNetwork::State::OnPublish(int mid, int reason) {
    if (mid == goodbyeMid) goodbyeAcked = true;
    if (mid != inFlightMid) return;
    inFlightMid = -1;
    if (reason >= 0x80) {
        // Refused (an ACL, a quota): the call stays first in the queue, and
        // sending again would only be refused again.
        publishRefused = true;
        const std::string notice = PublishRefusedNotice(topicCall, reason);
        NetLogProblem(notice + " (" + std::to_string(queue->Size()) +
                      " calls wait until the settings change or the program starts again)");
        state.Connection = NetworkState::Link::Refused;
        state.Notice = notice;
        state.Text = notice;
        ReportState();
        return;
    }
    queue->PopFront();
}

void MqttNetwork::State::OnMessage(const mosquitto_message& message) {
    const std::string topic = message.topic ? message.topic : "";
    const std::string_view payload(static_cast<const char*>(message.payload),
                                   message.payloadlen > 0 ? static_cast<std::size_t>(message.payloadlen) : 0);
    if (mode == Mode::Publish) {
        // The Home Assistant button; a press the broker kept is an old one.
        if (topic == topicBlock && !message.retain && settings.HomeAssistant) {
            NetLog("block the last caller: asked on " + topic);
            Post([this] {
                if (onBlockLast) onBlockLast();
            });
        }
        return;
    }
    if (mode != Mode::Display) return;
    for (const LineTopics& line : lines) {
        if (topic == line.Status) {
            const bool offline = payload == "offline";
            auto& off = state.OfflineLines;
            const auto at = std::find(off.begin(), off.end(), line.Line);
            if (offline && at == off.end()) {
                off.push_back(line.Line);
                NetLog("the publisher on " + topic + " is offline");
            } else if (!offline && at != off.end()) {
                off.erase(at);
                NetLog("the publisher on " + topic + " is " + (payload == "online" ? "online" : "back"));
            } else {
                return;
            }
            ReportState();
            return;
        }
        if (topic == line.Last) {
            if (message.retain) OnCall(message, true);  // live copies of /call are passed over
            return;
        }
        if (topic == line.Call) {
            OnCall(message, false);
            return;
        }
    }
}

void MqttNetwork::State::OnCall(const mosquitto_message& message, bool retainedLast) {
    const std::string_view payload(static_cast<const char*>(message.payload),
                                   message.payloadlen > 0 ? static_cast<std::size_t>(message.payloadlen) : 0);
    DecodedCall decoded = DecodeCallMessage(payload);
    if (!decoded.Problem.empty()) NetLogProblem(std::string("message on ") + message.topic + ": " + decoded.Problem);
    if (!decoded.Call) return;
    NetworkCall& call = *decoded.Call;
    if (retainedLast) {
        // Shown when this display has not had it; never remembered, so that the
        // same call arriving on .../call (a session the broker kept) still rings.
        if (guard->Seen(call.Source, call.Id)) return;
        // The broker sends it again with every subscription (each reconnect): once is enough.
        const std::string key = call.Source + '\n' + call.Id + '\n' + std::string(payload);
        if (keptShown.count(key)) return;
        if (keptShown.size() >= 64) keptShown.clear();
        keptShown.insert(key);
        call.LastKept = true;
    } else {
        switch (guard->Admit(call.Source, call.Id, SteadyClock::now())) {
        case ReceptionGuard::Verdict::Pass: break;
        case ReceptionGuard::Verdict::Repeat: return;
        case ReceptionGuard::Verdict::Flood: ReportDrops(SteadyClock::now()); return;
        }
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        call.Old = now - decoded.EpochSeconds > options.OldCallSeconds;
    }
    Post([this, call = std::move(call)] {
        if (onCall) onCall(call);
    });
}

void MqttNetwork::State::ReportDrops(SteadyClock::time_point now) {
    if (!guard) return;
    const auto report = guard->DueReport(now);
    if (!report) return;
    NetLog(report->Text);
    state.Dropped = report->Dropped;
    ReportState();
}

void MqttNetwork::State::OnLibraryLog(int level, const char* text) {
    if (!(level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) || !text) return;
    libraryLog.emplace_back(text);
    if (libraryLog.size() > kLibraryLogLines) libraryLog.erase(libraryLog.begin());
}

void MqttNetwork::State::Goodbye() {
    if (!connected) return;
    if (mode == Mode::Publish) {
        mosquitto_publish(mosq, &goodbyeMid, topicStatus.c_str(), 7, "offline", kQoS, true);
        const auto until = SteadyClock::now() + kGoodbyeTime;
        while (!goodbyeAcked && connected && SteadyClock::now() < until) {
            if (mosquitto_loop(mosq, 50, 1) != MOSQ_ERR_SUCCESS) break;
        }
    }
    mosquitto_disconnect(mosq);
    mosquitto_loop_write(mosq, 1);
}

namespace {

// The socket's pending error (the end of a connect that failed), 0 for none.
int SocketError(int sock) {
    int err = 0;
    socklen_t length = sizeof err;
    if (::getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &length) != 0) return errno;
    return err;
}

}  // namespace

void MqttNetwork::State::PollOnce() {
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {-1, 0, 0}};
    const int sock = socketOpen ? mosquitto_socket(mosq) : -1;
    // Asleep until the socket or the wake-up says something: the keep-alive
    // is the only timer, with the connect deadline, the next attempt and a
    // drop report. The library pings once kKeepAliveSeconds have passed
    // without traffic and the broker gives up after one and a half of them,
    // so a look every third of it is in time.
    milliseconds wait{connected ? kKeepAliveSeconds * 1000 / 3 : 1000};
    if (sock >= 0) {
        fds[1].fd = sock;
        fds[1].events = POLLIN;
        if (!tcpConnected || (connected && mosquitto_want_write(mosq))) {
            fds[1].events |= POLLOUT;
        } else if (!connected && mosquitto_want_write(mosq)) {
            // The greeting (and with TLS the handshake) under way: a connected
            // socket is always writable, so look again shortly instead of spinning.
            wait = milliseconds(10);
        }
    }
    const auto now = SteadyClock::now();
    if (!socketOpen) wait = std::min(wait, std::chrono::duration_cast<milliseconds>(nextAttempt - now));
    if (socketOpen && !connected) {
        const auto deadline = attemptStarted + milliseconds(options.ConnectTimeoutMs);
        wait = std::min(wait, std::chrono::duration_cast<milliseconds>(deadline - now) + milliseconds(1));
    }
    if (guard) {
        if (const auto report = guard->NextReport()) {
            wait = std::min(wait, std::chrono::duration_cast<milliseconds>(*report - now) + milliseconds(1));
        }
    }
    if (wait.count() < 0) wait = milliseconds(0);
    ::poll(fds, sock >= 0 ? 2 : 1, static_cast<int>(wait.count()));

    if (fds[0].revents & POLLIN) {
        eventfd_t ignored;
        ::eventfd_read(wakeFd, &ignored);
    }
    if (sock < 0) return;
    const short ready = fds[1].revents;
    bool writeNow = false;
    if (!tcpConnected) {
        if (!(ready & (POLLOUT | POLLERR | POLLHUP))) return;  // still connecting
        if (const int err = SocketError(sock)) {
            Lost(MOSQ_ERR_ERRNO, err);
            return;
        }
        tcpConnected = true;
        writeNow = true;
    }
    if (ready & (POLLIN | POLLHUP | POLLERR)) {
        errno = 0;
        const int rc = mosquitto_loop_read(mosq, 1);
        if (rc != MOSQ_ERR_SUCCESS && socketOpen) Lost(rc, errno);
    }
    if (socketOpen && !connected && (ready & (POLLHUP | POLLERR))) {
        // Closed before the broker took the connection (with TLS the library
        // has already met the refused connect and does not say so).
        const int err = SocketError(sock);
        Lost(MOSQ_ERR_ERRNO, err, "closed before the broker answered");
        return;
    }
    if (socketOpen && (writeNow || (ready & POLLOUT) || (!connected && mosquitto_want_write(mosq)))) {
        errno = 0;
        const int rc = mosquitto_loop_write(mosq, 1);
        if (rc != MOSQ_ERR_SUCCESS && socketOpen) Lost(rc, errno);
    }
    if (socketOpen && connected) {
        const int rc = mosquitto_loop_misc(mosq);
        if (rc != MOSQ_ERR_SUCCESS && socketOpen) Lost(rc, 0);
    }
}

void MqttNetwork::State::Run() {
    // Callbacks come from mosquitto_loop_read on this thread.
    mosquitto_connect_v5_callback_set(mosq, [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
        static_cast<State*>(self)->OnConnect(rc);
    });
    mosquitto_disconnect_v5_callback_set(mosq, [](mosquitto*, void* self, int rc, const mosquitto_property*) {
        static_cast<State*>(self)->OnDisconnect(rc);
    });
    mosquitto_publish_v5_callback_set(mosq, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
        static_cast<State*>(self)->OnPublish(mid, reason);
    });
    mosquitto_subscribe_v5_callback_set(
        mosq, [](mosquitto*, void* self, int mid, int count, const int* granted, const mosquitto_property*) {
            static_cast<State*>(self)->OnSubscribe(mid, count, granted);
        });
    mosquitto_message_v5_callback_set(mosq, [](mosquitto*, void* self, const mosquitto_message* m,
                                               const mosquitto_property*) { static_cast<State*>(self)->OnMessage(*m); });
    mosquitto_log_callback_set(mosq, [](mosquitto*, void* self, int level, const char* text) {
        static_cast<State*>(self)->OnLibraryLog(level, text);
    });

    while (!stop) {
        auto now = SteadyClock::now();
        if (!socketOpen && now >= nextAttempt) Attempt(now);
        if (socketOpen && !connected && now - attemptStarted > milliseconds(options.ConnectTimeoutMs)) {
            // An address that takes the packets and never answers: give up on
            // this attempt (the next one closes its socket) and try again later.
            socketOpen = false;
            RetryLater();
            Problem(Where() + ": no answer in " + std::to_string(options.ConnectTimeoutMs / 1000) + " s");
        }
        SendWaiting();
        ReportDrops(now);
        if (stop) break;

        PollOnce();
    }
    Goodbye();
    if (queue) queue->Compact(true);
}

MqttNetwork::MqttNetwork(const MqttSettings& settings, Mode mode, CallHandler onCall, StatusHandler onStatus,
                         Options options)
    : MqttNetwork(settings, mode, Handlers{std::move(onCall), std::move(onStatus), {}, {}}, options) {}

MqttNetwork::MqttNetwork(const MqttSettings& settings, Mode mode, Handlers handlers, Options options)
    : state_(std::make_shared<State>()), receiver_(std::make_unique<Receiver>()) {
    std::call_once(libraryInit, [] { mosquitto_lib_init(); });
    State& s = *state_;
    s.settings = settings;
    s.mode = mode;
    s.options = options;
    s.clientId = EffectiveClientId(settings);
    if (mode == Mode::Probe) s.clientId += "-test";  // never pushes the running program off the broker
    if (settings.Password) {
        s.password = *settings.Password;
        s.hasPassword = true;
    } else if (!settings.PasswordFile.empty()) {
        s.password = ReadPasswordFile(settings.PasswordFile);
        s.hasPassword = true;
    }
    s.topicCall = TopicOf(settings.Topic, settings.Line, "call");
    s.topicLast = TopicOf(settings.Topic, settings.Line, "last");
    s.topicStatus = TopicOf(settings.Topic, settings.Line, "status");
    s.topicBlock = TopicOf(settings.Topic, settings.Line, "block_last");
    const std::vector<std::string> followed = settings.Lines.empty() ? std::vector<std::string>{""} : settings.Lines;
    for (const std::string& line : followed) {
        s.lines.push_back({line, TopicOf(settings.Topic, line, "call"), TopicOf(settings.Topic, line, "last"),
                           TopicOf(settings.Topic, line, "status")});
    }
    s.mqtt5 = !settings.Mqtt311;
    if (mode == Mode::Display) {
        s.guard = std::make_unique<ReceptionGuard>(options.MaxCallsPerSecond, milliseconds(options.DropReportMs));
    }
    s.onCall = std::move(handlers.Call);
    s.onStatus = std::move(handlers.Status);
    s.onState = std::move(handlers.State);
    s.onBlockLast = std::move(handlers.BlockLast);
    s.target = receiver_.get();
    if (mode == Mode::Publish) s.queue = std::make_unique<CallQueue>();

    // A display keeps its session on the broker, so calls made while it was
    // away for a moment (its own reconnect, a restart of the broker that keeps
    // its sessions) still reach it; the others need none.
    s.mosq = mosquitto_new(s.clientId.c_str(), mode != Mode::Display, &s);
    if (!s.mosq) throw MqttSettingsError("kan inte starta n\xE4tverket: " + ErrnoText(errno));
    mosquitto_int_option(s.mosq, MOSQ_OPT_PROTOCOL_VERSION, s.mqtt5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
    if (s.mqtt5 && mode == Mode::Display) {
        // MQTT 5 keeps a session only as long as the CONNECT asks. The library
        // sends the properties given to its (blocking) connect on every later
        // connect as well, and it keeps them before it checks the port: given
        // a port that cannot be, it keeps them and connects nowhere, and the
        // asynchronous connect then sends them.
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
        mosquitto_connect_bind_v5(s.mosq, settings.Host.c_str(), -1, kKeepAliveSeconds, nullptr, properties);
        mosquitto_property_free_all(&properties);
    }
    if (!settings.Username.empty()) {
        mosquitto_username_pw_set(s.mosq, settings.Username.c_str(), s.hasPassword ? s.password.c_str() : nullptr);
    }
    if (!settings.CaFile.empty()) {
        const int rc = mosquitto_tls_set(s.mosq, settings.CaFile.c_str(), nullptr,
                                         settings.CertFile.empty() ? nullptr : settings.CertFile.c_str(),
                                         settings.KeyFile.empty() ? nullptr : settings.KeyFile.c_str(), nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            mosquitto_destroy(s.mosq);
            throw MqttSettingsError("ca_file " + std::string(mosquitto_strerror(rc)));
        }
    }
    if (mode == Mode::Publish) mosquitto_will_set(s.mosq, s.topicStatus.c_str(), 7, "offline", kQoS, true);
    s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);

    std::thread([state = state_] {
        ::pthread_setname_np(::pthread_self(), "ringlova-mqtt");
        state->Run();
        mosquitto_destroy(state->mosq);
        std::lock_guard lock(state->doneMutex);
        state->done = true;
        state->doneCv.notify_all();
    }).detach();
}

MqttNetwork::~MqttNetwork() {
    {
        std::lock_guard lock(state_->postMutex);
        state_->target = nullptr;
    }
    state_->stop = true;
    ::eventfd_write(state_->wakeFd, 1);
    std::unique_lock lock(state_->doneMutex);
    state_->doneCv.wait_for(lock, std::chrono::milliseconds(1500), [this] { return state_->done; });
    // A thread still running (a name look-up that hangs) ends with the process.
}

void MqttNetwork::PublishCall(const NetworkCall& call) noexcept {
    if (state_->mode != Mode::Publish) return;
    try {
        NetworkCall withId = call;
        withId.Id = state_->idPrefix + std::to_string(++state_->idNumber);
        if (withId.Label.empty()) withId.Label = Utf8ToSafeCp1252(state_->settings.Label).Bytes;
        state_->queue->Push(EncodeCallMessage(withId, state_->clientId));
        ::eventfd_write(state_->wakeFd, 1);
    } catch (const std::exception& error) {
        NetLog(std::string("call not kept for the network: ") + Cp1252ToUtf8(error.what()));
    } catch (...) {
        NetLog("call not kept for the network");
    }
}

}  // namespace ringlova
