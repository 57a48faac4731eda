#include "lines/lines_log.h"
#include "lines/sip_extension.h"
#include "tests/support/free_port.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace ringlova {
namespace {

using test::FreeLoopbackPort;
using test::ProcessEventsUntil;

std::string Scenario(const char* name) { return std::string(RINGLOVA_SIPP_SCENARIOS) + "/" + name; }

// Whether something takes TCP connections on the loopback port (SIPp, once it has started).
bool Listens(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = test::LoopbackAddress(port);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
    ::close(fd);
    return connected;
}

// When SIPp sent or received ("sent", "received") each message whose first
// line begins so, from its message log (-trace_msg), which heads every
// message with the time, then the transport and the direction.
std::vector<std::chrono::microseconds> MessagesIn(const std::string& log, const std::string& start,
                                                  const std::string& direction = "") {
    std::vector<std::chrono::microseconds> found;
    const std::string head = "----------------------------------------------- ";
    for (std::size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const std::size_t end = log.find('\n', at);
        const std::size_t body = log.find("\n\n", at);
        if (end == std::string::npos || body == std::string::npos) break;
        if (log.compare(body + 2, start.size(), start) != 0) continue;
        if (!direction.empty() && log.substr(end, body - end).find(" message " + direction) == std::string::npos) {
            continue;
        }
        std::tm tm{};
        int micros = 0;
        if (std::sscanf(log.c_str() + at + head.size(), "%d-%d-%d %d:%d:%d.%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                        &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &micros) != 7) {
            continue;
        }
        tm.tm_year -= 1900;
        tm.tm_mon -= 1;
        found.push_back(std::chrono::seconds(::timegm(&tm)) + std::chrono::microseconds(micros));
    }
    return found;
}

// When SIPp took each REGISTER.
std::vector<std::chrono::microseconds> RegistersIn(const std::string& log) { return MessagesIn(log, "REGISTER "); }

bool HaveSipp() { return std::system("command -v sipp >/dev/null 2>&1") == 0; }

// SIPp playing the router, as a child process of the test.
class Sipp {
public:
    explicit Sipp(std::vector<std::string> args) {
        // One call (one Call-ID) unless the test says how many.
        if (std::find(args.begin(), args.end(), "-m") == args.end()) args.insert(args.end(), {"-m", "1"});
        args.insert(args.begin(), "sipp");
        for (const char* common : {"-i", "127.0.0.1", "-timeout", "20s", "-timeout_error", "-nostdin"}) {
            args.push_back(common);
        }
        // Its control and media ports too are free ones, so that SIPp runs beside other SIPps.
        args.insert(args.end(), {"-cp", std::to_string(FreeLoopbackPort()), "-mp", std::to_string(FreeLoopbackPort())});
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "sipp.out", O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&pid_, "sipp", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Sipp() {
        if (pid_ <= 0 || status_ >= 0) return;
        // SIPp may finish its calls first on SIGTERM; a test never waits long for it.
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            ::usleep(10000);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Its exit code once it has ended (the main thread's events run meanwhile), -1 when it did not.
    int Wait() {
        ProcessEventsUntil(
            [&] {
                int status = 0;
                if (status_ < 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                }
                return status_ >= 0;
            },
            std::chrono::seconds(30));
        return status_;
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

class SipExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveSipp()) GTEST_SKIP() << "sipp is not installed";
    }
    // The extension 620 at SIPp's registrar, with the password typed in.
    SipSettings Settings(const std::string& password = "hemligt") const {
        SipSettings settings;
        settings.Registrar = "127.0.0.1";
        settings.Port = registrarPort_;
        settings.User = "620";
        settings.Password = password;
        settings.LocalPort = localPort_;
        settings.Label = "Hemtelefon";
        settings.Expiry = 3600;
        return settings;
    }
    ILineSource::StatusHandler Recorder() {
        return [this](const LineStatus& status) { states_.push_back(status); };
    }
    void Open(bool rejectEveryCall = false, SipExtensionOptions options = {}) {
        SipSettings settings = Settings();
        settings.Transport = transport_;
        extension_.reset();  // the one before, if any, ends first
        extension_ = std::make_unique<SipExtension>(
            settings,
            [this, rejectEveryCall](const LineCall& call) {
                calls_.push_back(call);
                if (rejectEveryCall) {
                    rejectedAt_ = std::chrono::steady_clock::now();
                    call.Reject();
                }
            },
            Recorder(), options);
        extension_->Start();
    }
    // A call from SIPp to the extension with the scenario and keys.
    int Call(const char* scenario, const std::string& fromUser, const std::string& identity = "X-Identity: none",
             const std::string& privacy = "X-Privacy: none") {
        std::vector<std::string> args = {"127.0.0.1:" + std::to_string(localPort_), "-sf", Scenario(scenario), "-p",
                                         std::to_string(FreeLoopbackPort()), "-key", "from_user", fromUser, "-key",
                                         "identity", identity, "-key", "privacy", privacy, "-trace_msg",
                                         "-message_file", "caller.log"};
        if (transport_ == "tcp") {
            // The extension takes connections once its thread has set up the stack.
            if (!ProcessEventsUntil([&] { return Listens(localPort_); })) return -1;
            args.insert(args.end(), {"-t", "t1"});
        }
        std::remove("caller.log");  // the messages of this call only
        Sipp caller(args);
        return caller.Wait();
    }
    std::string Log() const { return dir_.Read(kLinesLogFile); }

    test::TempWorkDir dir_;
    std::string transport_ = "udp";  // the extension's and the calling router's
    int registrarPort_ = FreeLoopbackPort();
    int localPort_ = FreeLoopbackPort();
    std::unique_ptr<SipExtension> extension_;
    std::vector<LineCall> calls_;
    std::vector<LineStatus> states_;
    std::chrono::steady_clock::time_point rejectedAt_;
};

TEST_F(SipExtensionTest, RegistersWithTheDigestAfterA401OverUdpAndTcp) {
    for (const std::string transport : {"udp", "tcp"}) {
        SCOPED_TRACE(transport);
        states_.clear();
        registrarPort_ = FreeLoopbackPort();
        Sipp registrar({"-sf", Scenario("registrar.xml"), "-p", std::to_string(registrarPort_), "-t",
                        transport == "tcp" ? "t1" : "u1"});
        if (transport == "tcp") {
            ASSERT_TRUE(ProcessEventsUntil([&] { return Listens(registrarPort_); }));
        }
        SipSettings settings = Settings();
        settings.Transport = transport;
        SipExtension extension(settings, {}, Recorder());
        extension.Start();
        EXPECT_EQ(registrar.Wait(), 0) << dir_.Read("sipp.out");
        ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().State == LineState::Ready; }));
        EXPECT_NE(states_.back().Text.find("620"), std::string::npos);
    }
    EXPECT_EQ(Log().find("hemligt"), std::string::npos);  // never the password
}

// A registrar that grants less than the hour asked for: the refreshes follow
// the granted time, and the extension is Ready all along.
struct GrantCase {
    const char* name;
    std::string contactExpires, expiresHeader, otherContact;
    bool challengeRefreshes = false;  // each with a new nonce, as many routers do
};
void PrintTo(const GrantCase& c, std::ostream* os) { *os << c.name; }

class SipGrantTest : public SipExtensionTest, public ::testing::WithParamInterface<GrantCase> {};

TEST_P(SipGrantTest, RefreshesBeforeTheGrantedTimeRunsOut) {
    const GrantCase& c = GetParam();
    std::vector<std::string> args = {"-sf", Scenario("refreshing_registrar.xml"), "-p", std::to_string(registrarPort_),
                                     "-key", "contact_expires", c.contactExpires, "-key", "expires_header",
                                     c.expiresHeader, "-key", "other_contact", c.otherContact, "-trace_msg",
                                     "-message_file", "registrar.log"};
    if (c.challengeRefreshes) args.insert(args.end(), {"-set", "challenge", "1"});
    Sipp registrar(args);
    SipExtension extension(Settings(), {}, Recorder());
    extension.Start();
    // The registrar ends well only when both refreshes came, each within a few
    // times the two seconds granted.
    EXPECT_EQ(registrar.Wait(), 0) << dir_.Read("sipp.out");
    // What was asked for is the setting's hour, on our Contact.
    EXPECT_NE(dir_.Read("registrar.log").find(":" + std::to_string(localPort_) + ">;expires=3600"), std::string::npos);
    ASSERT_FALSE(states_.empty());
    const auto ready = std::find_if(states_.begin(), states_.end(),
                                    [](const LineStatus& s) { return s.State == LineState::Ready; });
    ASSERT_NE(ready, states_.end());
    for (auto it = ready; it != states_.end(); ++it) {
        EXPECT_EQ(it->State, LineState::Ready) << it->Text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Grants, SipGrantTest,
    ::testing::Values(GrantCase{"ContactParameter", ";expires=2", "X-Expires: none", "X-Contact: none"},
                      GrantCase{"ExpiresHeader", "", "Expires: 2", "X-Contact: none"},
                      GrantCase{"AnotherPhonesBindingFirst", ";expires=2", "X-Expires: none",
                                "Contact: <sip:620@192.0.2.7:5060>;expires=3600"},
                      GrantCase{"EachRefreshChallenged", ";expires=2", "X-Expires: none", "X-Contact: none", true}),
    [](const ::testing::TestParamInfo<GrantCase>& info) { return std::string(info.param.name); });

TEST_F(SipExtensionTest, AsksForTheRegistrarsMinimumWhenTheSettingIsTooShort) {
    Sipp registrar({"-sf", Scenario("min_expires_registrar.xml"), "-p", std::to_string(registrarPort_)});
    SipExtension extension(Settings(), {}, Recorder());  // an hour, half the minimum
    extension.Start();
    EXPECT_EQ(registrar.Wait(), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().State == LineState::Ready; }))
        << (states_.empty() ? std::string() : states_.back().Text);
}

TEST_F(SipExtensionTest, ATestRegistersOnceAndSaysHowItWent) {
    Sipp registrar({"-sf", Scenario("registrar.xml"), "-p", std::to_string(registrarPort_)});
    SipSettings settings = Settings();
    settings.LocalPort = 0;
    SipExtensionOptions options;
    options.Probe = true;
    SipExtension probe(settings, {}, Recorder(), options);
    probe.Start();
    // (The test takes its registration back at once, which this registrar does not wait for.)
    registrar.Wait();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().State != LineState::Connecting; }));
    EXPECT_EQ(states_.back().State, LineState::Ready) << states_.back().Text;
}

TEST_F(SipExtensionTest, AWrongPasswordIsAProblemAndNoSecret) {
    Sipp registrar({"-sf", Scenario("registrar.xml"), "-p", std::to_string(registrarPort_)});
    SipExtension extension(Settings("fel-l\xC3\xB6senord"), {}, Recorder());
    extension.Start();
    registrar.Wait();
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return std::any_of(states_.begin(), states_.end(), [](const LineStatus& s) { return s.Problem; });
    }));
    EXPECT_EQ(Log().find("fel-l"), std::string::npos);
}

TEST_F(SipExtensionTest, AWrongPasswordIsNotTriedOverAndOver) {
    // A registrar may challenge the wrong digest again with a new nonce, or forbid it.
    for (const bool forbid : {false, true}) {
        SCOPED_TRACE(forbid ? "403" : "401 again");
        states_.clear();
        registrarPort_ = FreeLoopbackPort();
        const std::string messages = forbid ? "registrar-403.log" : "registrar-401.log";
        std::vector<std::string> args = {"-sf", Scenario("refusing_registrar.xml"), "-p", std::to_string(registrarPort_),
                                         "-m", "50", "-trace_msg", "-message_file", messages};
        if (forbid) args.insert(args.end(), {"-set", "forbid", "1"});
        Sipp registrar(args);
        SipExtensionOptions options;
        options.FirstRetryMs = 500;
        SipExtension extension(Settings("fel"), {}, Recorder(), options);
        extension.Start();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().Problem; }))
            << dir_.Read("sipp.out");
        test::ProcessEventsFor(std::chrono::seconds(3));
        // Each round is one REGISTER without the digest and one with it, and
        // the rounds begin 0.5, 1.5 and 3.5 s after the first: two or three
        // of them in these seconds (sixteen REGISTERs a round would be the
        // password given again for every challenge).
        const auto registers = RegistersIn(dir_.Read(messages));
        EXPECT_GE(registers.size(), 4u);
        EXPECT_LE(registers.size(), 8u);
        for (auto it = std::find_if(states_.begin(), states_.end(), [](const LineStatus& s) { return s.Problem; });
             it != states_.end(); ++it) {
            EXPECT_EQ(it->State, LineState::Waiting);
            EXPECT_NE(it->Text.find("tar inte emot anv\xC3\xA4ndaren 620"), std::string::npos) << it->Text;
        }
    }
}

TEST_F(SipExtensionTest, ABusyRegistrarIsAskedAgainAfterGrowingPauses) {
    using std::chrono::milliseconds;
    struct Case {
        std::string retryAfter;
        milliseconds pauses[3];
    } cases[] = {
        // 0.3 s doubling, at most 1 s.
        {"X-Retry-After: none", {milliseconds(300), milliseconds(600), milliseconds(1000)}},
        // What the registrar asks for, when that is longer.
        {"Retry-After: 1 (starting);duration=60", {milliseconds(1000), milliseconds(1000), milliseconds(1000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryAfter);
        states_.clear();
        registrarPort_ = FreeLoopbackPort();
        const std::string messages = "registrar-" + std::to_string(registrarPort_) + ".log";
        Sipp registrar({"-sf", Scenario("busy_registrar.xml"), "-p", std::to_string(registrarPort_), "-m", "4",
                        "-key", "retry_after", c.retryAfter, "-trace_msg", "-message_file", messages});
        SipExtensionOptions options;
        options.FirstRetryMs = 300;
        options.MaxRetryMs = 1000;
        SipExtension extension(Settings(), {}, Recorder(), options);
        extension.Start();
        EXPECT_EQ(registrar.Wait(), 0) << dir_.Read("sipp.out");
        ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().State == LineState::Ready; }));
        // The refusal is shown from the first 503 until the registration is in force.
        ASSERT_EQ(states_.size(), 3u);
        EXPECT_EQ(states_[0].State, LineState::Connecting);
        EXPECT_EQ(states_[1].State, LineState::Waiting);
        EXPECT_TRUE(states_[1].Problem);
        EXPECT_NE(states_[1].Text.find("avvisade registreringen (503 Service Unavailable)"), std::string::npos)
            << states_[1].Text;
        // Three 503s, then the challenge and the digest. A timer is never early,
        // so each pause is at least the one set, however loaded the machine.
        const auto at = RegistersIn(dir_.Read(messages));
        ASSERT_EQ(at.size(), 5u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_GE(at[i + 1] - at[i], c.pauses[i] - milliseconds(10)) << "pause " << i + 1;
        }
    }
}

TEST_F(SipExtensionTest, AFailedRefreshLeavesTheRegistrationToTheStacksLongerPause) {
    Sipp registrar({"-sf", Scenario("failing_refresh_registrar.xml"), "-p", std::to_string(registrarPort_),
                    "-trace_msg", "-message_file", "registrar.log"});
    SipExtensionOptions options;
    options.FirstRetryMs = 200;  // not for this: the registration was in force
    SipExtension extension(Settings(), {}, Recorder(), options);
    extension.Start();
    registrar.Wait();
    ASSERT_FALSE(states_.empty());
    EXPECT_EQ(states_.back().State, LineState::Waiting);
    EXPECT_NE(states_.back().Text.find("avvisade registreringen (503 Service Unavailable)"), std::string::npos)
        << states_.back().Text;
    // The challenge, the digest, the refresh: nothing more in the seconds
    // after the 503, above all no REGISTER taking the registration back,
    // which the registrar may still hold for a while.
    const std::string log = dir_.Read("registrar.log");
    EXPECT_EQ(RegistersIn(log).size(), 3u) << log;
    EXPECT_EQ(log.find("expires=0"), std::string::npos) << log;
}

TEST_F(SipExtensionTest, ARegistrationGrantedForNoTimeIsNotInForce) {
    // Zero seconds for the first registration, or for the refresh of one granted two.
    for (const std::string firstGrant : {";expires=0", ";expires=2"}) {
        SCOPED_TRACE(firstGrant);
        states_.clear();
        registrarPort_ = FreeLoopbackPort();
        const std::string messages = "registrar-" + std::to_string(registrarPort_) + ".log";
        Sipp registrar({"-sf", Scenario("zero_grant_registrar.xml"), "-p", std::to_string(registrarPort_), "-m", "50",
                        "-key", "first_grant", firstGrant, "-trace_msg", "-message_file", messages});
        SipExtensionOptions options;
        options.FirstRetryMs = 300;
        SipExtension extension(Settings(), {}, Recorder(), options);
        extension.Start();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().Problem; }));
        test::ProcessEventsFor(std::chrono::seconds(2));
        EXPECT_TRUE(std::any_of(states_.begin(), states_.end(), [](const LineStatus& s) {
            return s.Problem && s.Text.find("avvisade registreringen (giltig i 0 sekunder)") != std::string::npos;
        }));
        if (firstGrant == ";expires=0") {
            for (const LineStatus& s : states_) EXPECT_NE(s.State, LineState::Ready) << s.Text;
        }
        // A round is a few REGISTERs (the challenge, the digest, perhaps a
        // refresh and one taking it back), with pauses of 0.3, 0.6 and 1.2 s
        // between the rounds. Refreshing what lasts no time would be thousands.
        EXPECT_LE(RegistersIn(dir_.Read(messages)).size(), 15u);
    }
}

TEST_F(SipExtensionTest, ARegistrarThatDoesNotAnswerGetsTheRetransmissionsAndNoMore) {
    // A registrar's port that takes the datagrams and never answers.
    const int fd = test::BoundLoopbackSocket(SOCK_DGRAM | SOCK_NONBLOCK, registrarPort_);
    ASSERT_GE(fd, 0);
    SipExtensionOptions options;
    options.FirstRetryMs = 100;  // not for this: the REGISTER has had no answer yet
    SipExtension extension(Settings(), {}, Recorder(), options);
    extension.Start();
    int registers = 0;
    const auto take = [&] {
        char buffer[4096];
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) ++registers;
    };
    EXPECT_TRUE(ProcessEventsUntil([&] {
        take();
        return registers > 0;
    }));
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
         std::chrono::steady_clock::now() < until;) {  // four seconds from the first
        test::ProcessEventsFor(std::chrono::milliseconds(100));
        take();
    }
    ::close(fd);
    // The one REGISTER, sent again 0.5, 1.5 and 3.5 s after the first (and
    // later every 4 s until the stack gives up on it after 32 s).
    EXPECT_GE(registers, 2);
    EXPECT_LE(registers, 5);
    ASSERT_FALSE(states_.empty());
    EXPECT_EQ(states_.back().State, LineState::Connecting) << states_.back().Text;
}

TEST_F(SipExtensionTest, ARegistrarThatIsNotThereIsAskedAgainUntilItIs) {
    SipSettings settings = Settings();
    settings.Transport = "tcp";  // nothing listening refuses the connection at once
    SipExtensionOptions options;
    options.FirstRetryMs = 200;
    options.MaxRetryMs = 800;
    SipExtension extension(settings, {}, Recorder(), options);
    extension.Start();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().Problem; }));
    EXPECT_EQ(states_.back().State, LineState::Waiting);
    EXPECT_NE(states_.back().Text.find("svarar inte"), std::string::npos) << states_.back().Text;
    Sipp registrar({"-sf", Scenario("registrar.xml"), "-p", std::to_string(registrarPort_), "-t", "t1"});
    EXPECT_EQ(registrar.Wait(), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return states_.back().State == LineState::Ready; })) << states_.back().Text;
}

// The calls, over UDP and over TCP: the router connects to the extension's
// port, and the extension connects to the router's Contact for the BYE.
class SipCallTest : public SipExtensionTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SipExtensionTest::SetUp();
        transport_ = GetParam();
    }
};

TEST_P(SipCallTest, RingsAndTakesTheCallerFromTheRightHeader) {
    Open();
    struct Case {
        const char* name;
        std::string fromUser, identity, privacy, number;
    } cases[] = {
        {"From", "0812345678", "X-Identity: none", "X-Privacy: none", "0812345678"},
        {"P-Asserted-Identity", "620", "P-Asserted-Identity: <sip:+46701234567@router.test>", "X-Privacy: none",
         "+46701234567"},
        {"P-Asserted-Identity as a tel URI", "620", "P-Asserted-Identity: \"Nils\" <tel:+46812345678>",
         "X-Privacy: none", "+46812345678"},
        {"anonymous with Privacy: id", "anonymous", "X-Identity: none", "Privacy: id", ""},
        {"Privacy: id hides the asserted one", "0812345678", "P-Asserted-Identity: <sip:0812345678@router.test>",
         "Privacy: id", ""},
    };
    for (const Case& c : cases) {
        calls_.clear();
        // The caller gives up after the 180: 200 for the CANCEL, 487 for the INVITE, never a 200 for it.
        EXPECT_EQ(Call("cancelled_invite.xml", c.fromUser, c.identity, c.privacy), 0) << c.name << dir_.Read("sipp.out");
        ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 1; })) << c.name;
        EXPECT_EQ(calls_[0].Number, c.number) << c.name;
        EXPECT_EQ(calls_[0].Kind, "sip");
        EXPECT_EQ(calls_[0].Label, "Hemtelefon");
    }
}

TEST_P(SipCallTest, ACallToRejectIsAnsweredAndHungUpTwoSecondsLater) {
    Open(true);
    // The caller takes the 180, then the 200 with an SDP answer, and waits for the BYE.
    EXPECT_EQ(Call("rejected_invite.xml", "0812345678"), 0) << dir_.Read("sipp.out");
    const auto hungUp = std::chrono::steady_clock::now();
    ASSERT_EQ(calls_.size(), 1u);
    // The BYE waits as the modem's ATH does (at least; never before): from
    // the reject, and in the caller's own record from the answer.
    EXPECT_GE(hungUp - rejectedAt_, std::chrono::milliseconds(1900));
    const std::string messages = dir_.Read("caller.log");
    const auto answered = MessagesIn(messages, "SIP/2.0 200 ", "received");
    const auto bye = MessagesIn(messages, "BYE ", "received");
    ASSERT_EQ(answered.size(), 1u) << messages;
    ASSERT_EQ(bye.size(), 1u) << messages;
    EXPECT_GE(bye[0] - answered[0], std::chrono::milliseconds(1900));
    EXPECT_NE(Log().find("hung up"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Transports, SipCallTest, ::testing::Values("udp", "tcp"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(SipExtensionTest, ARouterThatClosesItsConnectionMidCallLeavesTheExtensionTakingCalls) {
    transport_ = "tcp";
    Open();
    // The router goes away after the 180: no CANCEL, its connection closed.
    EXPECT_EQ(Call("abandoned_invite.xml", "0812345678"), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 1; }));
    // Rejecting that call now answers and hangs up towards no one.
    calls_[0].Reject();
    ASSERT_TRUE(ProcessEventsUntil([&] { return Log().find("hung up") != std::string::npos; })) << Log();
    // The next call rings, over a new connection.
    EXPECT_EQ(Call("cancelled_invite.xml", "0701234567"), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 2; }));
    EXPECT_EQ(calls_[1].Number, "0701234567");
    // Started again (as changed settings do) while the answer of the call
    // rejected still waits for the router's ACK: the port is free for the new
    // one, and calls ring.
    states_.clear();
    Open();
    EXPECT_EQ(Call("cancelled_invite.xml", "0812345678"), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 3; }));
    for (const LineStatus& s : states_) EXPECT_EQ(s.Text.find("kan inte ta emot SIP"), std::string::npos) << s.Text;
}

TEST_F(SipExtensionTest, APortTakenAtTheStartIsTriedAgainUntilItIsFree) {
    // Another program has the port (a softphone, say), and closes it later.
    const int other = test::BoundLoopbackSocket(SOCK_DGRAM, localPort_);
    ASSERT_GE(other, 0);
    SipExtensionOptions options;
    options.FirstRetryMs = 200;
    options.MaxRetryMs = 400;
    Open(false, options);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !states_.empty() && states_.back().Problem; }));
    EXPECT_NE(states_.back().Text.find("kan inte ta emot SIP p\xC3\xA5 port " + std::to_string(localPort_)),
              std::string::npos)
        << states_.back().Text;
    ::close(other);
    ASSERT_TRUE(ProcessEventsUntil([&] { return states_.back().Text.find("registrerar") != std::string::npos; }))
        << states_.back().Text;
    EXPECT_EQ(Call("cancelled_invite.xml", "0812345678"), 0) << dir_.Read("sipp.out");
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 1; }));
}

TEST_F(SipExtensionTest, RubbishGetsALogLineAndNoCallAndTheExtensionGoesOn) {
    Open();
    ProcessEventsUntil([&] { return !states_.empty(); });
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = test::LoopbackAddress(localPort_);
    const std::string unknownMethod =
        "FOO sip:620@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKfoo\r\n"
        "From: <sip:a@router.test>;tag=1\r\nTo: <sip:620@router.test>\r\nCall-ID: foo1\r\nCSeq: 1 FOO\r\n"
        "Max-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
    const std::string options =
        "OPTIONS sip:620@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKopt\r\n"
        "From: <sip:a@router.test>;tag=1\r\nTo: <sip:620@router.test>\r\nCall-ID: opt1\r\nCSeq: 1 OPTIONS\r\n"
        "Max-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
    for (const std::string& datagram : {options, std::string("\x01\x02 not SIP at all\r\n\r\n"), std::string(65000, 'A'),
                                        std::string("INVITE sip:620@127.0.0.1 SIP/2.0\r\nVia: "), unknownMethod}) {
        ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
    EXPECT_TRUE(ProcessEventsUntil([&] { return Log().find("request FOO thrown away") != std::string::npos; }));
    EXPECT_EQ(Call("cancelled_invite.xml", "0812345678"), 0) << dir_.Read("sipp.out");
    ASSERT_EQ(calls_.size(), 1u);  // no call from the rubbish
    const std::string log = Log();
    EXPECT_NE(log.find("bytes from 127.0.0.1"), std::string::npos) << log;
    EXPECT_NE(log.find("not a SIP message"), std::string::npos) << log;
    EXPECT_LT(log.size(), 4096u);

}

}  // namespace
}  // namespace ringlova
