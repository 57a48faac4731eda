#pragma once
// The tests' side of the broker: the test runner's broker (its port in
// RINGLOVA_TEST_MQTT_PORT) and a plain libmosquitto client that publishes raw
// payloads and collects what arrives on a topic, so the tests see exactly what
// is on the wire. Compiled into the tests
// that use it (they link libmosquitto and Qt; the support library does not).

#include "net/mqtt_settings.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct mosquitto;

namespace ringlova::test {

// The broker's port, or nothing when the runner started none.
std::optional<int> TestBrokerPort();

// Settings for the test broker, with a topic and client id of the test's own.
MqttSettings BrokerSettings(int port, const std::string& name);

struct WireMessage {
    std::string Topic;
    std::string Payload;
    int QoS = 0;
    bool Retained = false;
};

class BrokerClient {
public:
    explicit BrokerClient(int port);
    ~BrokerClient();
    BrokerClient(const BrokerClient&) = delete;
    BrokerClient& operator=(const BrokerClient&) = delete;

    void Subscribe(const std::string& pattern);
    void Publish(const std::string& topic, const std::string& payload, bool retain = false);
    // Many messages at once (QoS 0), as fast as the socket takes them.
    void Flood(const std::string& topic, const std::vector<std::string>& payloads);
    // Waits until `count` messages have arrived in all, or the time is up; all so far.
    const std::vector<WireMessage>& WaitFor(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    void Loop(int ms);
    mosquitto* mosq_ = nullptr;
    std::vector<WireMessage> received_;
};

}  // namespace ringlova::test
