// The connection against a broker with rules of its own, as integrators set
// them up: an access list that refuses, TLS with its failures told apart,
// client certificates, displays that share an id, floods, repeats, old and
// kept calls, several lines, and Home Assistant's discovery.
#include "net/mqtt_network.h"

#include "core/call_log_file.h"
#include "net/call_message.h"
#include "net/call_queue.h"
#include "net/json.h"
#include "tests/support/broker_client.h"
#include "tests/support/broker_test.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::BrokerClient;
using test::BrokerSettings;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

// An unset or empty variable gives nullopt, on which the tests skip themselves. Text that is no
// number gives port 0, since atoi reports no error.
std::optional<int> EnvPort(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::atoi(value);
}

// A call as the program itself would hand it over. The log line is composed from the same time,
// name and place as the fields, so the two agree, and the current time keeps a display from
// marking it as old.
NetworkCall Call(const std::string& number) {
    NetworkCall call;
    call.Number = number;
    call.Name = "Nils Nilsson";
    call.Locality = "Stockholm";
    call.Time = SystemClock().Now();
    call.Line = ComposeLogLine(number, FormatLongTime(call.Time), FormatShortDate(call.Time), call.Name,
                               call.Locality);
    return call;
}

// A message as another publisher would send it, `secondsAgo` old.
std::string Message(const std::string& number, const std::string& source, const std::string& id,
                    long secondsAgo = 0, const std::string& label = "") {
    // The age is taken off the current time, and the result is written in UTC with a closing Z, so
    // the time zone of the machine does not shift it.
    std::time_t t = std::time(nullptr) - secondsAgo;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char time[32];
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%SZ", &tm);
    Json m = {{"number", number}, {"time", time}, {"source", source}, {"id", id}};
    // Without a label the member is left out altogether, not sent as an empty string.
    if (!label.empty()) m["label"] = label;
    return JsonText(m);
}

// Joins the broker of the base class with handlers that record into the members below. The
// handlers hold a pointer to the fixture, so a network that uses them must end before it; the
// tests keep theirs as local variables. Events have to be processed for anything to arrive, hence
// the waits by ProcessEventsUntil in place of plain checks.
class MqttBrokerRulesTest : public test::BrokerTest {
protected:
    MqttNetwork::Handlers Recording() {
        MqttNetwork::Handlers h;
        h.Call = [this](const NetworkCall& call) { calls.push_back(call); };
        h.State = [this](const NetworkState& state) { states.push_back(state); };
        // Once set, the flag stays set, so a connection that is lost again before the test looks
        // still counts.
        h.Status = [this](bool connected, const std::string&) { everConnected = everConnected || connected; };
        return h;
    }
    bool NoticeSays(const std::string& text) const {
        // Searches every state recorded so far, since a notice may already have been replaced by a
        // later state.
        for (const NetworkState& s : states) {
            if (s.Notice.find(text) != std::string::npos) return true;
        }
        return false;
    }
    std::string Notices() const {
        std::string all;
        for (const NetworkState& s : states) all += "[" + s.Notice + "|" + s.Text + "]";
        return all;
    }
    // Being connected comes before being subscribed, and a message published in between would be
    // missed, so 300 ms more are given after the connection. If the connection does not come in
    // time, the && skips that pause and the result is false.
    bool Subscribed() { return ProcessEventsUntil([&] { return everConnected; }) && (ProcessEventsFor(300ms), true); }

    test::TempWorkDir dir;
    std::vector<NetworkCall> calls;
    std::vector<NetworkState> states;
    bool everConnected = false;
};

TEST_F(MqttBrokerRulesTest, ACallTheBrokerRefusesStaysQueuedUntilTheSettingsChange) {
    const auto aclPort = EnvPort("RINGLOVA_TEST_MQTT_ACL_PORT");
    if (!aclPort) GTEST_SKIP() << "no broker with an access list";
    MqttSettings s = BrokerSettings(*aclPort, "refused");
    // The process id in the topic keeps two runs against the same broker from hearing each other.
    s.Topic = "ringlova-acl-readonly/" + std::to_string(::getpid());
    BrokerClient outside(*aclPort);
    // Listens from before the first publish, on the whole tree, so a refused call that was passed
    // on all the same would be seen.
    outside.Subscribe("ringlova-acl-readonly/#");
    {
        // The block ends this network before the second one starts, because both work on the same
        // queue file and the second must find there what the first left.
        MqttNetwork network(s, MqttNetwork::Mode::Publish, Recording());
        network.PublishCall(Call("0812345678"));
        network.PublishCall(Call("031123456"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return NoticeSays("brokern tar inte emot"); })) << Notices();
        EXPECT_TRUE(NoticeSays("brokern tar inte emot samtal p\xC3\xA5 " + s.Topic + "/call: not authorized"))
            << Notices();
        EXPECT_EQ(states.back().Connection, NetworkState::Link::Refused);
        ProcessEventsFor(500ms);  // no second try in this run
    }
    const std::string queued = dir.Read(kCallQueueFile);
    EXPECT_NE(queued.find("0812345678"), std::string::npos) << "the refused call left the queue";
    EXPECT_NE(queued.find("031123456"), std::string::npos);
    // The wait may well end with nothing received; the loop then checks nothing, which is the good
    // outcome. Messages on topics other than the call's are let through.
    for (const test::WireMessage& m : outside.WaitFor(1, 300ms)) {
        EXPECT_EQ(m.Topic.find("/call"), std::string::npos) << "reached the wire: " << m.Topic;
    }

    // Settings the broker allows: both calls go, in order.
    s.Topic = "ringlova-acl-ok/" + std::to_string(::getpid());
    BrokerClient ok(*aclPort);
    // Subscribed before the network starts, since the queued calls go out as soon as it is
    // connected and are not expected to be kept for late listeners.
    ok.Subscribe(s.Topic + "/call");
    // No PublishCall follows: the two calls received below can come from nowhere but the queue
    // file of the first network.
    MqttNetwork network(s, MqttNetwork::Mode::Publish, Recording());
    const auto& got = ok.WaitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].Payload.find("0812345678"), std::string::npos);
    EXPECT_NE(got[1].Payload.find("031123456"), std::string::npos);
}

TEST_F(MqttBrokerRulesTest, ASubscriptionTheBrokerRefusesIsTold) {
    const auto noSubPort = EnvPort("RINGLOVA_TEST_MQTT_NOSUB_PORT");
    if (!noSubPort) GTEST_SKIP() << "no broker that refuses subscriptions";
    MqttSettings s = BrokerSettings(*noSubPort, "no-subscription");
    s.Role = MqttRole::Display;
    // The connection itself is accepted here and the subscription alone is turned down, yet the
    // link must end as Refused, because a display that hears no calls is of no use.
    MqttNetwork network(s, MqttNetwork::Mode::Display, Recording());
    ASSERT_TRUE(ProcessEventsUntil([&] { return NoticeSays("prenumerationen"); })) << Notices();
    EXPECT_TRUE(NoticeSays("brokern tar inte emot prenumerationen p\xC3\xA5 " + s.Topic + "/call: not authorized"))
        << Notices();
    EXPECT_EQ(states.back().Connection, NetworkState::Link::Refused);
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("prenumerationen"), std::string::npos);
}

TEST_F(MqttBrokerRulesTest, MqttThreeOneOneRemainsForOldBrokersInBothRoles) {
    MqttSettings pub = BrokerSettings(port, "v311");
    pub.Mqtt311 = true;
    MqttSettings disp = pub;
    disp.Role = MqttRole::Display;
    // A broker closes the older of two connections with one client id, so the display needs an id
    // of its own to stay connected beside the publisher.
    disp.ClientId += "-display";
    MqttNetwork display(disp, MqttNetwork::Mode::Display, Recording());
    // The display must be subscribed before the call is published, or it would miss it.
    ASSERT_TRUE(Subscribed());
    MqttNetwork publisher(pub, MqttNetwork::Mode::Publish);
    publisher.PublishCall(Call("0812345678"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !calls.empty(); }));
    EXPECT_EQ(calls[0].Number, "0812345678");
    // The file runs empty when the broker has acknowledged the call, which may come after the
    // display has already received it, so this is waited for too.
    EXPECT_TRUE(ProcessEventsUntil([&] { return dir.Read(kCallQueueFile).empty(); }));
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("(MQTT 3.1.1)"), std::string::npos);
}

TEST_F(MqttBrokerRulesTest, EachTlsFailureHasItsOwnText) {
    const auto tlsPort = EnvPort("RINGLOVA_TEST_MQTTS_PORT");
    const auto certPort = EnvPort("RINGLOVA_TEST_MQTTS_CERT_PORT");
    const auto wrongNamePort = EnvPort("RINGLOVA_TEST_MQTTS_WRONGNAME_PORT");
    const char* credentials = std::getenv("RINGLOVA_TEST_MQTT_DIR");
    if (!tlsPort || !certPort || !wrongNamePort || !credentials) GTEST_SKIP() << "the test broker has no TLS";
    const std::string folder = credentials;
    // An authority of the test's own, which signed nothing of the broker's, and a file that is no certificate.
    ASSERT_EQ(std::system("openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 1 "
                          "-subj /CN=other 2>/dev/null"),
              0);
    dir.Write("not-a-certificate.pem", "hello\n");
    dir.Write("wrong-password", "not the password\n");
    ASSERT_EQ(::chmod("wrong-password", 0600), 0);
    // One connection attempt with its settings. Empty strings leave a setting unused, and the
    // notice is a part of the text the user is shown.
    struct Case {
        const char* what;
        int port;
        std::string ca, cert, key, username, passwordFile;
        const char* notice;  // empty: connected
    };
    const std::string ca = folder + "/ca.pem";
    const Case cases[] = {
        {"a client certificate", *certPort, ca, folder + "/client.pem", folder + "/client.key", "", "", ""},
        {"no client certificate", *certPort, ca, "", "", "", "", "kr\xC3\xA4ver ett klientcertifikat"},
        {"a certificate for another host", *wrongNamePort, ca, "", "", "", "", "fel v\xC3\xA4rdnamn"},
        {"an unknown authority", *tlsPort, "other.pem", "", "", "ringlova", folder + "/password",
         "ok\xC3\xA4nd certifikatutf\xC3\xA4rdare"},
        {"not a certificate", *tlsPort, "not-a-certificate.pem", "", "", "ringlova", folder + "/password",
         "inte ett certifikat: not-a-certificate.pem"},
        // The broker does not say it was the password.
        {"a wrong password", *tlsPort, ca, "", "", "ringlova", "wrong-password", "inte beh\xC3\xB6rig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MqttSettings s = BrokerSettings(c.port, "tls-failure");
        s.CaFile = c.ca;
        s.CertFile = c.cert;
        s.KeyFile = c.key;
        s.Username = c.username;
        s.PasswordFile = c.passwordFile;
        // The settings pass their own check in every case, even with a file that is no
        // certificate, so each failure below comes from the attempt to connect.
        ASSERT_NO_THROW(CheckMqttSettings(s));
        // Under TLS 1.3 the broker refuses a missing client certificate after
        // the handshake. When it closes the connection before the client has
        // read its alert, the client sees only a protocol error, which is worth
        // another try (as the program's own retry or a second "Testa" makes).
        // On a loaded machine the race is lost often enough that a few tries
        // are needed before the refusal itself is heard.
        for (int attempt = 0; attempt < 6; ++attempt) {
            // Cleared for each attempt, so that the front state below is the first one of the
            // latest probe and not left from an earlier one.
            states.clear();
            MqttNetwork probe(s, MqttNetwork::Mode::Probe, Recording(),
                              {.ConnectTimeoutMs = 3000, .MaxRetryPauseMs = 500});
            ASSERT_TRUE(ProcessEventsUntil([&] { return !states.empty(); }));
            // Trying is the one outcome worth another round. Connected and Refused are both final
            // answers and end the loop, whichever of them the case expects.
            if (states.front().Connection != NetworkState::Link::Trying) break;
        }
        const NetworkState& first = states.front();
        if (*c.notice == '\0') {
            EXPECT_EQ(first.Connection, NetworkState::Link::Connected) << first.Text;
        } else {
            EXPECT_EQ(first.Connection, NetworkState::Link::Refused) << first.Text;
            EXPECT_NE(first.Notice.find(c.notice), std::string::npos) << first.Notice << " / " << first.Text;
        }
    }
}

TEST_F(MqttBrokerRulesTest, TwoProgramsWithOneClientIdAreToldSo) {
    MqttSettings s = BrokerSettings(port, "same-id");
    s.Role = MqttRole::Display;
    // Short pauses between the retries let the two programs push each other out several times
    // within the wait below.
    const MqttNetworkOptions quick{.MaxRetryPauseMs = 200};
    MqttNetwork first(s, MqttNetwork::Mode::Display, Recording(), quick);
    // The first must hold the connection before the second comes, so that there is one to be taken
    // over.
    ASSERT_TRUE(ProcessEventsUntil([&] { return everConnected; }));
    std::vector<NetworkState> secondStates;
    MqttNetwork::Handlers h;
    // The second program records into a list of its own; the fixture's list holds the states of
    // the first.
    h.State = [&](const NetworkState& state) { secondStates.push_back(state); };
    MqttNetwork second(s, MqttNetwork::Mode::Display, h, quick);
    // The broker closes the older connection without a word; each program
    // then hears it three times in a row and says what is most likely.
    const auto told = [&] {
        // Either program may be the first to reach its third loss in a row, so the notice is
        // looked for in both lists.
        for (const auto* list : {&states, &secondStates}) {
            for (const NetworkState& st : *list) {
                if (st.Notice.find("samma client_id") != std::string::npos) return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(ProcessEventsUntil(told, 15s)) << Notices();
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("Two programs must not share one client_id"), std::string::npos);
}

TEST_F(MqttBrokerRulesTest, AFloodFromOnePublisherNeitherFloodsTheDisplayNorHoldsBackAnother) {
    MqttSettings s = BrokerSettings(port, "flood");
    s.Role = MqttRole::Display;
    // Five calls a second are let through, and drops are reported after 300 ms, so that the test
    // need not wait long for the report.
    MqttNetwork network(s, MqttNetwork::Mode::Display, Recording(),
                        {.MaxCallsPerSecond = 5, .DropReportMs = 300});
    ASSERT_TRUE(Subscribed());
    BrokerClient wire(port);
    std::vector<std::string> flood;
    // Each message has an id of its own, f-0 to f-499. With one id for all they would be dropped
    // as repeats and the limit would not be tested.
    for (int i = 0; i < 500; ++i) flood.push_back(Message("0812345678", "flooder", "f-" + std::to_string(i)));
    wire.Flood(s.Topic + "/call", flood);
    // Sent after the whole flood but from another source. It must still arrive, which shows that
    // the flooder's calls do not use up the other publisher's share.
    wire.Publish(s.Topic + "/call", Message("031123456", "kontoret", "k-1"));
    ASSERT_TRUE(ProcessEventsUntil([&] {
        for (const NetworkCall& c : calls) {
            if (c.Number == "031123456") return true;
        }
        return false;
    }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !states.empty() && states.back().Dropped > 0; })) << Notices();
    std::size_t fromFlood = 0;
    // The comparison adds 1 for a call from the flooder and 0 for another.
    for (const NetworkCall& c : calls) fromFlood += c.Source == "flooder";
    // The bounds are loose because the number let through depends on how long the flood takes to
    // arrive. Of 500 calls at least 1 and fewer than 50 may get through, and more than 400 must be
    // counted as dropped.
    EXPECT_LT(fromFlood, 50u) << "the flood got through";
    EXPECT_GE(fromFlood, 1u);
    EXPECT_GT(states.back().Dropped, 400u);
    const std::string log = dir.Read("ringlova-mqtt.log");
    EXPECT_NE(log.find("calls dropped in the last"), std::string::npos) << log;
    EXPECT_NE(log.find("from flooder"), std::string::npos) << log;
}

TEST_F(MqttBrokerRulesTest, RepeatsOldCallsKeptCallsAndStatusesReachTheDisplayAsTheyShould) {
    MqttSettings s = BrokerSettings(port, "kinds");
    s.Role = MqttRole::Display;
    BrokerClient wire(port);
    // Kept by the broker before the display starts.
    wire.Publish(s.Topic + "/last", Message("0701234567", "kontoret", "last-1", 3600), true);
    MqttNetwork network(s, MqttNetwork::Mode::Display, Recording());
    ASSERT_TRUE(Subscribed());
    wire.Publish(s.Topic + "/call", Message("0812345678", "kontoret", "a-1"));
    wire.Publish(s.Topic + "/call", Message("0812345678", "kontoret", "a-1"));  // the same call again
    // Ten minutes is 600 seconds, enough for the display to mark the call as old; it is still
    // delivered.
    wire.Publish(s.Topic + "/call", Message("031123456", "kontoret", "a-2", 10 * 60));
    wire.Publish(s.Topic + "/last", Message("0812345678", "kontoret", "a-1"));  // live copy, not kept
    wire.Publish(s.Topic + "/status", "offline", true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls.size() >= 3 && !states.empty() && !states.back().OfflineLines.empty(); }));
    // Three calls are already there. The extra time lets a repeat or the live copy arrive if one
    // were wrongly passed on, so that the count below would show it.
    ProcessEventsFor(300ms);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Number, "0701234567");
    // The kept call is an hour old and comes first, marked as the last one before the start and
    // not as a new call.
    EXPECT_TRUE(calls[0].LastKept);
    EXPECT_EQ(calls[1].Number, "0812345678");
    EXPECT_FALSE(calls[1].LastKept || calls[1].Old);
    EXPECT_EQ(calls[2].Number, "031123456");
    EXPECT_TRUE(calls[2].Old) << "ten minutes old";
    // A publisher without a line name is listed under the empty name, so the list holds one empty
    // string. An empty list would mean that nobody is offline.
    EXPECT_EQ(states.back().OfflineLines, std::vector<std::string>{""});
    wire.Publish(s.Topic + "/status", "online", true);
    EXPECT_TRUE(ProcessEventsUntil([&] { return states.back().OfflineLines.empty(); }));

    // An empty kept message makes the broker forget the one it holds, so neither the call nor the
    // status is left behind on it.
    wire.Publish(s.Topic + "/last", "", true);
    wire.Publish(s.Topic + "/status", "", true);
}

TEST_F(MqttBrokerRulesTest, LinesHaveTopicsOfTheirOwnAndADisplayFollowsSeveral) {
    MqttSettings pub = BrokerSettings(port, "lines");
    // With a line name the topics get one more level: the status goes to Topic/kontoret/status in
    // place of Topic/status.
    pub.Line = "kontoret";
    pub.Label = "Kontoret";
    MqttSettings disp = pub;
    disp.ClientId += "-display";
    disp.Role = MqttRole::Display;
    disp.Lines = {"kontoret", "hemma"};
    BrokerClient wire(port);
    wire.Subscribe(pub.Topic + "/#");
    MqttNetwork display(disp, MqttNetwork::Mode::Display, Recording());
    ASSERT_TRUE(Subscribed());
    {
        MqttNetwork publisher(pub, MqttNetwork::Mode::Publish);
        publisher.PublishCall(Call("0812345678"));
        // Waited for inside the block, because the publisher must live until its call has gone
        // through. Its end right after is what the offline check further down relies on.
        ASSERT_TRUE(ProcessEventsUntil([&] { return !calls.empty(); }));
    }
    wire.Publish(pub.Topic + "/hemma/call", Message("031123456", "hemmet", "h-1", 0, "Hemma"));
    wire.Publish(pub.Topic + "/call", Message("0701234567", "other", "o-1"));  // a line not followed
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls.size() >= 2; }));
    // Gives the call on the line not followed time to arrive, should the display have subscribed
    // to too much.
    ProcessEventsFor(300ms);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Label, "Kontoret");
    EXPECT_EQ(calls[1].Label, "Hemma");
    bool sawLineStatus = false;
    // Collects what the publisher sent on the wire. One status under the line's name is enough,
    // but no message at all may use the status topic without it.
    for (const test::WireMessage& m : wire.WaitFor(3, 1s)) {
        sawLineStatus = sawLineStatus || m.Topic == pub.Topic + "/kontoret/status";
        EXPECT_NE(m.Topic, pub.Topic + "/status") << "the one-line topic used for a line";
    }
    EXPECT_TRUE(sawLineStatus);
    // The publisher's end: the display hears that line's publisher is offline.
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return !states.empty() && states.back().OfflineLines == std::vector<std::string>{"kontoret"};
    }));
    // Removes the kept messages of the line, as a later subscriber would otherwise be given them.
    wire.Publish(pub.Topic + "/kontoret/status", "", true);
    wire.Publish(pub.Topic + "/kontoret/last", "", true);
}

TEST_F(MqttBrokerRulesTest, HomeAssistantFindsEveryEntityAndItsButtonBlocksTheLastCaller) {
    MqttSettings s = BrokerSettings(port, "ha");
    s.HomeAssistant = true;
    BrokerClient wire(port);
    wire.Subscribe("homeassistant/+/" + s.ClientId + "/#");
    // Declared before the network, whose handler counts into it through a reference.
    int blocks = 0;
    MqttNetwork::Handlers h;
    h.BlockLast = [&] { ++blocks; };
    h.Status = [&](bool connected, const std::string&) { everConnected = everConnected || connected; };
    {
        MqttNetwork network(s, MqttNetwork::Mode::Publish, h);
        const auto& got = wire.WaitFor(5);
        ASSERT_EQ(got.size(), 5u);
        std::map<std::string, Json> configs;
        for (const test::WireMessage& m : got) {
            std::string error;
            const auto v = ParseJson(m.Payload, error);
            ASSERT_TRUE(v) << error;
            // The prefix "homeassistant/" is 14 characters long, and the kind of entity reaches
            // from there to the next slash. In "homeassistant/event/..." that slash is at 19, so
            // 19 - 14 = 5 characters are taken: "event". The two sensors share one key, which is
            // why five messages give four entries.
            configs[m.Topic.substr(std::string("homeassistant/").size(), m.Topic.find('/', 14) - 14)] = *v;
            const Json& device = v->at("device");
            EXPECT_EQ(device.at("identifiers"), Json::array({s.ClientId}));
            for (const char* key : {"manufacturer", "model", "sw_version", "name"}) {
                EXPECT_TRUE(device.contains(key)) << m.Topic << " " << key;
            }
        }
        ASSERT_EQ(configs.size(), 4u);  // sensor (two), event, device_automation, button
        EXPECT_EQ(configs["event"].at("event_types"), Json::array({"call"}));
        EXPECT_EQ(configs["event"].at("state_topic"), s.Topic + "/call");
        EXPECT_NE(configs["event"].at("value_template").get<std::string>().find("\"event_type\":\"call\""),
                  std::string::npos);
        EXPECT_EQ(configs["device_automation"].at("automation_type"), "trigger");
        EXPECT_EQ(configs["device_automation"].at("topic"), s.Topic + "/call");
        EXPECT_EQ(configs["button"].at("name"), "Sp\xC3\xA4rra senaste samtal");
        // The topic is taken from the button's own configuration, as Home Assistant would do, so
        // the test also shows that the network listens where it says it does.
        const std::string command = configs["button"].at("command_topic");
        ASSERT_TRUE(ProcessEventsUntil([&] { return everConnected; }));
        ProcessEventsFor(200ms);  // the subscription
        wire.Publish(command, "PRESS");
        EXPECT_TRUE(ProcessEventsUntil([&] { return blocks == 1; }));
    }
    // Switched off: every configuration is removed.
    s.HomeAssistant = false;
    BrokerClient off(port);
    off.Subscribe("homeassistant/+/" + s.ClientId + "/#");
    // The five configurations outlive the network that published them because the broker keeps
    // them, and a new subscriber is given them at once.
    const std::size_t before = off.WaitFor(5, 1s).size();
    EXPECT_EQ(before, 5u) << "the kept configurations";
    MqttNetwork network(s, MqttNetwork::Mode::Publish, h);
    const auto& all = off.WaitFor(10);
    // The messages add up for this client: the 5 kept ones come first, then the 5 empty ones that
    // remove them, so the removals start at index 5.
    ASSERT_EQ(all.size(), 10u);
    for (std::size_t i = 5; i < all.size(); ++i) EXPECT_EQ(all[i].Payload, "") << all[i].Topic;
    // A client that was subscribed all along cannot tell what is still kept. One that comes now is
    // sent just what the broker holds, and that must be nothing.
    BrokerClient late(port);
    late.Subscribe("homeassistant/+/" + s.ClientId + "/#");
    EXPECT_TRUE(late.WaitFor(1, 500ms).empty()) << "a configuration is still kept";
}

}  // namespace
}  // namespace ringlova
