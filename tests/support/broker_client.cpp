/*
 * Gives the tests an MQTT client built on libmosquitto, without a network thread: messages arrive
 * only while one of these methods runs the loop, and the callback then adds them to received_ on
 * the caller's thread, so no lock is needed.
 */
#include "tests/support/broker_client.h"

#include <QCoreApplication>

#include <mosquitto.h>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace ringlova::test {

std::optional<int> TestBrokerPort() {
    const char* port = std::getenv("RINGLOVA_TEST_MQTT_PORT");
    if (!port || !*port) return std::nullopt;
    return std::atoi(port);
}

MqttSettings BrokerSettings(int port, const std::string& name) {
    MqttSettings s;
    s.Host = "127.0.0.1";
    s.Port = port;
    // The process id keeps test programs that share a broker apart. The client id needs this too,
    // as a broker disconnects the older of two clients with the same id.
    s.Topic = "test-" + std::to_string(::getpid()) + "-" + name;
    s.ClientId = s.Topic;
    return s;
}

BrokerClient::BrokerClient(int port) {
    mosquitto_lib_init();
    mosq_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
        static_cast<BrokerClient*>(self)->received_.push_back(
            {m->topic, std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
             m->qos, m->retain});
    });
    if (mosquitto_connect(mosq_, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS) {
        throw std::runtime_error("the test broker does not answer");
    }
    // The broker's reply to the connection request is read only in the loop.
    Loop(100);
}

BrokerClient::~BrokerClient() {
    mosquitto_disconnect(mosq_);
    mosquitto_destroy(mosq_);
}

void BrokerClient::Loop(int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) mosquitto_loop(mosq_, 10, 1);
}

void BrokerClient::Subscribe(const std::string& pattern) {
    mosquitto_subscribe(mosq_, nullptr, pattern.c_str(), 1);
    Loop(100);
}

void BrokerClient::Publish(const std::string& topic, const std::string& payload, bool retain) {
    mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, retain);
    Loop(20);
}

void BrokerClient::Flood(const std::string& topic, const std::vector<std::string>& payloads) {
    for (const std::string& payload : payloads) {
        mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false);
        // Drives only the sending side, so that the payloads go out back to back.
        mosquitto_loop_write(mosq_, 1);
    }
    Loop(100);
}

// After the limit the result can hold fewer than count messages, so the caller has to check its
// size.
const std::vector<WireMessage>& BrokerClient::WaitFor(std::size_t count, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (received_.size() < count && std::chrono::steady_clock::now() < until) {
        mosquitto_loop(mosq_, 10, 1);
        // Lets Qt objects living on this thread handle their events while the test waits.
        QCoreApplication::processEvents();
    }
    return received_;
}

}  // namespace ringlova::test
