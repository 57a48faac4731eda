#include "net/mqtt_network.h"

#include "common/cp1252.h"
#include "common/io_error.h"
#include "net/call_message.h"
#include "net/call_queue.h"
#include "net/json.h"
#include "net/net_log.h"

#include <QMetaObject>
#include <QObject>

#include <mosquitto.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <pthread.h>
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

}  // namespace

// Shared by the main thread's object and the network thread; the thread holds
// it alive, so a thread left behind at the end touches nothing freed.
struct MqttNetwork::State {
    MqttSettings settings;
    Mode mode = Mode::Publish;
    Options options;
    std::string clientId;
    std::string password;
    bool hasPassword = false;
    std::string topicCall, topicLast, topicStatus;
    std::unique_ptr<CallQueue> queue;  // publish only; its own lock
    int wakeFd = -1;
    std::atomic<bool> stop{false};

    // Main thread only.
    CallHandler onCall;
    StatusHandler onStatus;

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
    std::string lastProblem;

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

    // A failure worth one log line; the same failure again is not logged again.
    void Problem(const std::string& text) {
        if (text != lastProblem) NetLog(text);
        lastProblem = text;
        ReportStatus(false, text);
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
    void OnPublish(int mid);
    void OnMessage(const mosquitto_message& message);
};

class MqttNetwork::Receiver : public QObject {};

void MqttNetwork::State::Attempt(SteadyClock::time_point now) {
    attemptStarted = now;
    errno = 0;
    const int rc = mosquitto_connect_async(mosq, settings.Host.c_str(), settings.Port, kKeepAliveSeconds);
    if (rc == MOSQ_ERR_SUCCESS) {
        socketOpen = true;
        tcpConnected = false;
        return;
    }
    const int err = errno;
    RetryLater();
    Problem(Where() + ": " + (rc == MOSQ_ERR_ERRNO ? ErrnoLogText(err) : std::string(mosquitto_strerror(rc))));
}

void MqttNetwork::State::Lost(int rc, int err, const char* why) {
    const bool wasConnected = connected;
    socketOpen = false;
    tcpConnected = false;
    connected = false;
    RetryLater();
    const std::string reason = rc == MOSQ_ERR_ERRNO && err != 0 ? ErrnoLogText(err)
                               : why                            ? std::string(why)
                                                                : std::string(mosquitto_strerror(rc));
    Problem(Where() + (wasConnected ? ": connection lost: " : ": ") + reason);
}

void MqttNetwork::State::SendWaiting() {
    if (mode != Mode::Publish || !connected || inFlightMid != -1) return;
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
        Problem(Where() + ": the broker refused the connection: " + mosquitto_connack_string(rc));
        return;
    }
    connected = true;
    retryPause = kFirstRetryPause;
    lastProblem.clear();
    const std::size_t waiting = queue ? queue->Size() : 0;
    NetLog("connected to " + Where() + " as " + clientId +
           (waiting ? ", " + std::to_string(waiting) + " calls to send" : std::string()));
    ReportStatus(true, "connected to " + Where());
    if (mode == Mode::Probe) {
        stop = true;
        return;
    }
    if (mode == Mode::Display) {
        mosquitto_subscribe(mosq, nullptr, topicCall.c_str(), kQoS);
        return;
    }
    mosquitto_publish(mosq, nullptr, topicStatus.c_str(), 6, "online", kQoS, true);
    if (settings.HomeAssistant) {
        const std::string node = NodeId(clientId);
        const Json config = {
            {"name", "Senaste samtal"},
            {"unique_id", node + "_last_caller"},
            {"state_topic", topicLast},
            {"value_template", "{{ value_json.number }} {{ value_json.name }}"},
            {"json_attributes_topic", topicLast},
            {"availability_topic", topicStatus},
            {"payload_available", "online"},
            {"payload_not_available", "offline"},
            {"icon", "mdi:phone-incoming"},
            {"device", {{"identifiers", Json::array({node})}, {"name", "Ringlova " + clientId}}},
        };
        const std::string text = JsonText(config);
        const std::string topic = "homeassistant/sensor/" + node + "/last_caller/config";
        mosquitto_publish(mosq, nullptr, topic.c_str(), static_cast<int>(text.size()), text.data(), kQoS, true);
    }
}

void MqttNetwork::State::OnDisconnect(int rc) {
    if (!socketOpen && !connected) return;
    if (stop) {
        socketOpen = connected = false;
        return;
    }
    Lost(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, 0);
}

void MqttNetwork::State::OnPublish(int mid) {
    if (mid == goodbyeMid) goodbyeAcked = true;
    if (mid != inFlightMid) return;
    inFlightMid = -1;
    queue->PopFront();
}

void MqttNetwork::State::OnMessage(const mosquitto_message& message) {
    if (mode != Mode::Display) return;
    const std::string_view payload(static_cast<const char*>(message.payload),
                                   message.payloadlen > 0 ? static_cast<std::size_t>(message.payloadlen) : 0);
    DecodedCall decoded = DecodeCallMessage(payload);
    if (!decoded.Problem.empty()) NetLog(std::string("message on ") + message.topic + ": " + decoded.Problem);
    if (!decoded.Call) return;
    Post([this, call = std::move(*decoded.Call)] {
        if (onCall) onCall(call);
    });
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
    milliseconds wait{1000};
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
    mosquitto_connect_callback_set(mosq, [](mosquitto*, void* self, int rc) { static_cast<State*>(self)->OnConnect(rc); });
    mosquitto_disconnect_callback_set(mosq, [](mosquitto*, void* self, int rc) {
        static_cast<State*>(self)->OnDisconnect(rc);
    });
    mosquitto_publish_callback_set(mosq, [](mosquitto*, void* self, int mid) { static_cast<State*>(self)->OnPublish(mid); });
    mosquitto_message_callback_set(mosq, [](mosquitto*, void* self, const mosquitto_message* m) {
        static_cast<State*>(self)->OnMessage(*m);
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
        if (stop) break;

        PollOnce();
    }
    Goodbye();
    if (queue) queue->Compact(true);
}

MqttNetwork::MqttNetwork(const MqttSettings& settings, Mode mode, CallHandler onCall, StatusHandler onStatus,
                         Options options)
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
    s.topicCall = settings.Topic + "/call";
    s.topicLast = settings.Topic + "/last";
    s.topicStatus = settings.Topic + "/status";
    s.onCall = std::move(onCall);
    s.onStatus = std::move(onStatus);
    s.target = receiver_.get();
    if (mode == Mode::Publish) s.queue = std::make_unique<CallQueue>();

    // A display keeps its session on the broker, so calls made while it was
    // away for a moment (its own reconnect, a restart of the broker that keeps
    // its sessions) still reach it; the others need none.
    s.mosq = mosquitto_new(s.clientId.c_str(), mode != Mode::Display, &s);
    if (!s.mosq) throw MqttSettingsError("kan inte starta n\xE4tverket: " + ErrnoText(errno));
    mosquitto_int_option(s.mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    if (!settings.Username.empty()) {
        mosquitto_username_pw_set(s.mosq, settings.Username.c_str(), s.hasPassword ? s.password.c_str() : nullptr);
    }
    if (!settings.CaFile.empty()) {
        const int rc = mosquitto_tls_set(s.mosq, settings.CaFile.c_str(), nullptr, nullptr, nullptr, nullptr);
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
        state_->queue->Push(EncodeCallMessage(call, state_->clientId));
        ::eventfd_write(state_->wakeFd, 1);
    } catch (const std::exception& error) {
        NetLog(std::string("call not kept for the network: ") + Cp1252ToUtf8(error.what()));
    } catch (...) {
        NetLog("call not kept for the network");
    }
}

}  // namespace ringlova
