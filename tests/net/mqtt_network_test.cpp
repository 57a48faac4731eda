// The connection against a real broker: what the publisher puts on the wire,
// what a display passes on, and what happens when the broker cannot be reached.
#include "net/mqtt_network.h"

#include "core/call_log_file.h"
#include "net/call_queue.h"
#include "net/json.h"
#include "tests/support/black_hole.h"
#include "tests/support/broker_client.h"
#include "tests/support/broker_test.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::BrokerClient;
using test::BrokerSettings;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

// Line is composed from the same number, name and locality as the other fields, so a test can call
// Call(number) again and compare its Line with what came over the wire. The locality is padded
// with blanks to 26 characters, 9 letters and 17 blanks.
NetworkCall Call(const std::string& number) {
    NetworkCall call;
    call.Number = number;
    call.Name = "Nils Nilsson";
    call.Locality = "Stockholm" + std::string(17, ' ');
    call.Time = {2026, 12, 22, 14, 5, 0};
    call.Line = ComposeLogLine(number, "14:05:00", "2026-12-22", call.Name, call.Locality);
    return call;
}

// On broken JSON, or when the key is missing or holds no string, the result is the parser's error
// in angle brackets. A failed comparison then prints a reason instead of stopping the test on a
// null pointer. The member points into v, so it is copied out before v goes.
std::string Field(const std::string& json, const char* key) {
    std::string error;
    const auto v = ParseJson(json, error);
    const std::string* member = v ? JsonString(*v, key) : nullptr;
    return member ? *member : "<" + error + ">";
}

class MqttNetworkTest : public test::BrokerTest {
protected:
    // Statuses as the main thread hears them.
    MqttNetwork::StatusHandler Recorder() {
        // The handler keeps a pointer to the fixture. Each network is a local of the test body and
        // is gone before the statuses it writes to.
        return [this](bool connected, const std::string& text) { statuses.push_back({connected, text}); };
    }
    // Only the latest status counts: a connection that was made and then lost gives false, and so
    // does an empty list.
    bool Connected() const { return !statuses.empty() && statuses.back().first; }

    // This becomes the current directory, so the queue file, the log and relative names such as
    // "wrong-password" all land here.
    test::TempWorkDir dir;
    std::vector<std::pair<bool, std::string>> statuses;
};

TEST_F(MqttNetworkTest, ThePublisherSendsEachCallInOrderAndRetainsTheLast) {
    const MqttSettings s = BrokerSettings(port, "publish");
    BrokerClient wire(port);
    // The subscription comes before the publisher exists. A later one would get only the retained
    // messages, not the three calls one by one.
    wire.Subscribe(s.Topic + "/#");
    {
        // The network lives only inside this block. Its end is what turns the status from "online"
        // to "offline" before the late client subscribes. A publisher needs no call handler, hence
        // the empty one.
        MqttNetwork network(s, MqttNetwork::Mode::Publish, {}, Recorder());
        // No wait for the connection here: calls handed over early must still come out after
        // "online" and in this order.
        for (const char* number : {"0812345678", "031123456", "0701234567"}) network.PublishCall(Call(number));
        const auto& got = wire.WaitFor(7);  // online, 3 x (call, last)
        ASSERT_EQ(got.size(), 7u);
        EXPECT_EQ(got[0].Topic, s.Topic + "/status");
        EXPECT_EQ(got[0].Payload, "online");
        const char* numbers[] = {"0812345678", "031123456", "0701234567"};
        for (int i = 0; i < 3; ++i) {
            // Message 0 is the status, then each call takes two places: i = 0 reads 1 and 2, i = 2
            // reads 5 and 6, the last of the seven.
            const test::WireMessage& call = got[1 + 2 * i];
            const test::WireMessage& last = got[2 + 2 * i];
            EXPECT_EQ(call.Topic, s.Topic + "/call");
            EXPECT_EQ(call.QoS, 1);
            EXPECT_EQ(Field(call.Payload, "number"), numbers[i]);
            EXPECT_EQ(Field(call.Payload, "source"), s.ClientId);
            EXPECT_EQ(Field(call.Payload, "line"), Call(numbers[i]).Line);
            EXPECT_EQ(last.Topic, s.Topic + "/last");
            EXPECT_EQ(last.Payload, call.Payload);
        }
        // That the other client has the calls does not mean that the publisher has seen their
        // acknowledgements, so the events are run until the queue file is empty.
        EXPECT_TRUE(ProcessEventsUntil([&] { return dir.Read(kCallQueueFile).empty(); })) << "acknowledged calls stay queued";
    }
    // A newcomer gets the last call and the status the publisher left.
    BrokerClient late(port);
    late.Subscribe(s.Topic + "/#");
    const auto& retained = late.WaitFor(2, 3s);
    ASSERT_EQ(retained.size(), 2u);
    for (const test::WireMessage& m : retained) {
        EXPECT_TRUE(m.Retained) << m.Topic;
        // Any topic other than /last must say "offline" here, so a retained /call would fail as
        // well.
        if (m.Topic == s.Topic + "/last") {
            EXPECT_EQ(Field(m.Payload, "number"), "0701234567");
        } else {
            EXPECT_EQ(m.Payload, "offline") << m.Topic;
        }
    }
}

TEST_F(MqttNetworkTest, ADisplayPassesOnGoodCallsAndNoHostileMessageStopsTheNext) {
    MqttSettings s = BrokerSettings(port, "display");
    s.Role = MqttRole::Display;
    std::vector<NetworkCall> shown;
    MqttNetwork network(s, MqttNetwork::Mode::Display, [&](const NetworkCall& call) { shown.push_back(call); },
                        Recorder());
    // The display has to be connected first, since a message that is not retained does not reach a
    // subscriber who comes later.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Connected(); }));
    BrokerClient wire(port);
    const std::string topic = s.Topic + "/call";
    const std::string time = R"("time":"2026-12-22T14:05:00+01:00")";
    wire.Publish(topic, R"({"number":"0812345678",)" + time + "}");
    // 1 << 20 is 1048576, the size looked for in the log below.
    wire.Publish(topic, std::string(1 << 20, '{'));
    // This is valid JSON, but 500 digits are not accepted as a telephone number.
    wire.Publish(topic, "{\"number\":\"" + std::string(500, '9') + "\"," + time + "}");
    // The length 4 covers the two bytes that are not UTF-8 and the two braces.
    wire.Publish(topic, std::string("\xFF\xFE{}", 4));
    // In the raw string \n stays two characters, a JSON escape. The parser turns it into a line
    // feed, and the display must pass it on as a blank: "Rad brytning".
    wire.Publish(topic, R"({"number":"031123456","name":"Rad\nbrytning",)" + time + "}");
    // A well-formed call on a neighbouring topic must not be shown.
    wire.Publish(s.Topic + "/other", R"({"number":"0700000000",)" + time + "}");
    // Waiting for two or more and then a little longer lets a wrongly accepted third call arrive,
    // which the exact count then catches. Of the six messages only the first and the fifth may
    // pass.
    ASSERT_TRUE(ProcessEventsUntil([&] { return shown.size() >= 2; }));
    ProcessEventsFor(300ms);  // anything else would come now
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Number, "0812345678");
    EXPECT_EQ(shown[1].Name, "Rad brytning");
    const std::string log = dir.Read("ringlova-mqtt.log");
    EXPECT_NE(log.find("message of 1048576 bytes"), std::string::npos) << log;
    EXPECT_NE(log.find("no telephone number"), std::string::npos) << log;
    EXPECT_NE(log.find("not JSON"), std::string::npos) << log;
    EXPECT_NE(log.find("made blanks"), std::string::npos) << log;
}

TEST_F(MqttNetworkTest, CallsMadeWhileTheBrokerDoesNotAnswerAreKeptInTheQueueFile) {
    test::BlackHole hole;
    MqttSettings s = BrokerSettings(hole.Port(), "blackhole");
    // The short timeout lets the failure be reported well within the 3 seconds waited below.
    MqttNetwork network(s, MqttNetwork::Mode::Publish, {}, Recorder(), {.ConnectTimeoutMs = 300, .MaxRetryPauseMs = 500});
    network.PublishCall(Call("0812345678"));
    network.PublishCall(Call("031123456"));
    // The file is read before any events are run, so the calls must be on disk without help from
    // the event loop. Each call takes one line.
    const std::string queued = dir.Read(kCallQueueFile);
    EXPECT_EQ(std::count(queued.begin(), queued.end(), '\n'), 2);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !statuses.empty(); }, 3s));
    EXPECT_FALSE(statuses.back().first);
    EXPECT_NE(statuses.back().second.find("no answer"), std::string::npos) << statuses.back().second;
}

TEST_F(MqttNetworkTest, TheTestOfASettingSaysWhetherTheBrokerTookTheConnection) {
    test::BlackHole hole;
    struct Case {
        int port;
        bool connected;
        const char* says;
    };
    const Case cases[] = {{port, true, "connected to 127.0.0.1"},
                          {hole.Port(), false, "no answer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        // The list belongs to the fixture and is shared by all turns. The previous probe is
        // already destroyed, so nothing is added to it between the turns.
        statuses.clear();
        MqttNetwork probe(BrokerSettings(c.port, "probe"), MqttNetwork::Mode::Probe, {}, Recorder(),
                          {.ConnectTimeoutMs = 300, .MaxRetryPauseMs = 500});
        ASSERT_TRUE(ProcessEventsUntil([&] { return !statuses.empty(); }));
        // The extra time gives a second report the chance to show up before the count is checked.
        ProcessEventsFor(200ms);
        ASSERT_EQ(statuses.size(), 1u) << "a test reports once";
        EXPECT_EQ(statuses[0].first, c.connected);
        EXPECT_NE(statuses[0].second.find(c.says), std::string::npos) << statuses[0].second;
    }
    // Neither the probe that connected nor the one that failed may leave a queue file.
    EXPECT_FALSE(dir.Exists(kCallQueueFile));
}

TEST_F(MqttNetworkTest, TlsWithAPasswordReachesTheBrokerAndWrongSettingsAreToldApart) {
    const char* tlsPort = std::getenv("RINGLOVA_TEST_MQTTS_PORT");
    const char* credentials = std::getenv("RINGLOVA_TEST_MQTT_DIR");
    if (!tlsPort || !credentials) GTEST_SKIP() << "the test broker has no TLS listener";
    const std::string folder = credentials;
    dir.Write("wrong-password", "not the password\n");
    // CheckMqttSettings refuses a password file that others can read. Without this mode the case
    // would stop there and not reach the broker.
    ASSERT_EQ(::chmod("wrong-password", 0600), 0);
    struct Case {
        const char* what;
        std::string ca, username, passwordFile;
        bool connected;
        const char* says;
    };
    const Case cases[] = {
        {"TLS and the password", folder + "/ca.pem", "ringlova", folder + "/password", true, "connected to"},
        {"a wrong password", folder + "/ca.pem", "ringlova", "wrong-password", false, "refused the connection"},
        {"no user", folder + "/ca.pem", "", "", false, "refused the connection"},
        {"no TLS", "", "ringlova", folder + "/password", false, "127.0.0.1"},
    };
    // An empty CaFile means a connection without TLS, here to the TLS port. That fails before the
    // broker can judge the password, so its text names the address and not a refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MqttSettings s = BrokerSettings(std::atoi(tlsPort), "tls");
        s.CaFile = c.ca;
        s.Username = c.username;
        s.PasswordFile = c.passwordFile;
        // All four settings are sound as far as can be told locally; the differences show only
        // when connecting.
        ASSERT_NO_THROW(CheckMqttSettings(s));
        statuses.clear();
        MqttNetwork probe(s, MqttNetwork::Mode::Probe, {}, Recorder(), {.ConnectTimeoutMs = 2000, .MaxRetryPauseMs = 500});
        ASSERT_TRUE(ProcessEventsUntil([&] { return !statuses.empty(); }));
        EXPECT_EQ(statuses[0].first, c.connected) << statuses[0].second;
        EXPECT_NE(statuses[0].second.find(c.says), std::string::npos) << statuses[0].second;
    }

    // A call over TLS arrives like any other.
    MqttSettings s = BrokerSettings(std::atoi(tlsPort), "tls-publish");
    s.CaFile = folder + "/ca.pem";
    s.Username = "ringlova";
    s.PasswordFile = folder + "/password";
    // The listener uses the plain port and the publisher the TLS port, so the call has to cross
    // from one to the other inside the broker.
    BrokerClient wire(port);
    wire.Subscribe(s.Topic + "/call");
    MqttNetwork network(s, MqttNetwork::Mode::Publish);
    network.PublishCall(Call("0812345678"));
    const auto& got = wire.WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Field(got[0].Payload, "number"), "0812345678");
}

TEST_F(MqttNetworkTest, HomeAssistantFindsALastCallerSensor) {
    MqttSettings s = BrokerSettings(port, "ha");
    s.HomeAssistant = true;
    s.ClientId = "ringlova kök";
    BrokerClient wire(port);
    // The client id is made fit for a topic byte by byte: the blank gives one "_" and "ö", two
    // bytes in UTF-8, gives two, so "ringlova kök" becomes "ringlova_k__k".
    wire.Subscribe("homeassistant/sensor/ringlova_k__k/#");
    // No call is published: the sensor is announced by the connection alone.
    MqttNetwork network(s, MqttNetwork::Mode::Publish);
    const auto& got = wire.WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Topic, "homeassistant/sensor/ringlova_k__k/last_caller/config");
    // The sensor reads the two topics that the publisher retains, so it has a value and a state as
    // soon as it subscribes.
    EXPECT_EQ(Field(got[0].Payload, "state_topic"), s.Topic + "/last");
    EXPECT_EQ(Field(got[0].Payload, "availability_topic"), s.Topic + "/status");
    // An empty retained message removes the one the broker has kept for that topic. Otherwise the
    // sensor would outlive the test.
    wire.Publish(got[0].Topic, "", true);  // the broker forgets the sensor again
}

}  // namespace
}  // namespace ringlova
