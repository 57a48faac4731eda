#include "core/call_origin.h"
#include "lines/call_monitor.h"
#include "lines/lines_log.h"
#include "tests/support/black_hole.h"
#include "tests/support/monitor_server.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace ringlova {
namespace {

using test::MonitorServer;
using test::ProcessEventsUntil;

class CallMonitorTest : public ::testing::Test {
protected:
    static CallMonitorOptions ShortPauses(int connectTimeoutMs = 5000) {
        CallMonitorOptions options;
        options.FirstPauseMs = 50;
        options.MaxPauseMs = 400;
        options.ConnectTimeoutMs = connectTimeoutMs;
        return options;
    }
    void Open(int port, int connectTimeoutMs = 5000) { Open(port, ShortPauses(connectTimeoutMs)); }
    void Open(int port, const CallMonitorOptions& options) {
        monitor_ = std::make_unique<CallMonitor>(
            CallMonitorSettings{.Host = "127.0.0.1", .Port = port, .Label = "Routern"},
            [this](const LineCall& call) { calls_.push_back(call); },
            [this](const LineStatus& status) { states_.push_back(status); }, options);
        monitor_->Start();
    }
    bool ReachesState(LineState state) {
        return ProcessEventsUntil([&] {
            return std::any_of(states_.begin(), states_.end(), [&](const LineStatus& s) { return s.State == state; });
        });
    }
    std::vector<std::string> Numbers() const {
        std::vector<std::string> numbers;
        for (const LineCall& call : calls_) numbers.push_back(call.Number);
        return numbers;
    }
    std::size_t LogCount(const std::string& text) const {
        const std::string log = dir_.Read(kLinesLogFile);
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
        return count;
    }

    test::TempWorkDir dir_;
    std::unique_ptr<CallMonitor> monitor_;
    std::vector<LineCall> calls_;
    std::vector<LineStatus> states_;
};

TEST_F(CallMonitorTest, RecordedLinesGiveTheRingsAndRubbishOnlyALogLine) {
    MonitorServer router;
    Open(router.Port());
    ASSERT_TRUE(ReachesState(LineState::Ready));
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1; }));

    // An evening as a router reports it, with the rubbish a hostile or broken peer sends.
    router.Send(MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
    router.Send(MonitorServer::Line("CONNECT;0;10;0812345678;") + MonitorServer::Line("DISCONNECT;0;57;"));
    router.Send(MonitorServer::Line("CALL;1;10;0701234567;620;SIP0;"));
    router.Send(MonitorServer::Line("RING;2;;620;SIP0;"));
    router.Send(MonitorServer::Line("RING;3;0812345678;620;"));                 // a field short
    router.Send(MonitorServer::Line("RING;4;08ABC45678;620;SIP0;"));            // letters
    router.Send(MonitorServer::Line("RING;5;0812345678;\xC3\x28;SIP0;"));        // not UTF-8
    router.Send(std::string(100 * 1024, 'R') + "\n");                           // 100 kB without a line end
    router.Send("22.12.26 14:07:00;RING;6;+4670");                              // a line in two parts
    router.Send("1234567;620;SIP1;\n");

    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() >= 3; }));
    test::ProcessEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"0812345678", "", "+46701234567"}));
    EXPECT_EQ(calls_[0].Kind, kCallMonitorKind);
    EXPECT_EQ(calls_[0].Label, "Routern");
    EXPECT_EQ(LogCount("thrown away"), 4u);
    EXPECT_LT(dir_.Read(kLinesLogFile).size(), 4096u);

    // It cannot answer: rejecting says so and nothing else.
    calls_[1].Reject();
    EXPECT_EQ(LogCount("cannot answer"), 1u);
}

TEST_F(CallMonitorTest, AConnectionTheRouterClosesIsOpenedAgain) {
    MonitorServer router;
    Open(router.Port());
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1; }));
    router.DropClients();
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1 && router.Accepted() == 2; }));
    EXPECT_TRUE(std::any_of(states_.begin(), states_.end(),
                            [](const LineStatus& s) { return s.State == LineState::Waiting && s.Problem; }));
    ProcessEventsUntil([&] { return states_.back().State == LineState::Ready; });
    router.Send(MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 1; }));
    EXPECT_EQ(calls_[0].Number, "0812345678");
}

TEST_F(CallMonitorTest, ARefusedConnectionSaysHowToSwitchTheMonitorOnAndKeepsTrying) {
    const int port = test::RefusingPort();
    Open(port);
    ASSERT_TRUE(ReachesState(LineState::Waiting));
    const LineStatus& refused = states_.back();
    EXPECT_TRUE(refused.Problem);
    EXPECT_NE(refused.Text.find("#96*5*"), std::string::npos) << refused.Text;
    // The pause doubles (50, 100, 200 ms here): a few attempts, not a busy loop.
    test::ProcessEventsFor(std::chrono::milliseconds(500));
    const auto attempts = std::count_if(states_.begin(), states_.end(),
                                        [](const LineStatus& s) { return s.State == LineState::Connecting; });
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 6);
}

TEST_F(CallMonitorTest, ARouterThatNeverAnswersCostsNothingAndStopsAtOnce) {
    test::BlackHole silent;
    Open(silent.Port(), 300);
    ASSERT_TRUE(ReachesState(LineState::Waiting));
    EXPECT_NE(states_.back().Text.find("svarar inte"), std::string::npos) << states_.back().Text;
    monitor_->Stop();
    EXPECT_EQ(monitor_->Status().State, LineState::Stopped);
    const std::size_t seen = states_.size();
    test::ProcessEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(states_.size(), seen);  // nothing after Stop
}

// Brings up the loopback interface of a network namespace of our own, which
// starts down. False when it was up already (the machine's own network, where
// the test must never touch the firewall) or cannot be brought up.
bool FreshLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq lo{};
    std::strcpy(lo.ifr_name, "lo");
    bool fresh = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &lo) == 0 && (lo.ifr_flags & IFF_UP) == 0;
    lo.ifr_flags |= IFF_UP;
    fresh = fresh && ::ioctl(fd, SIOCSIFFLAGS, &lo) == 0;
    if (fd >= 0) ::close(fd);
    return fresh;
}

// Whatever goes to or comes from the loopback port vanishes, as it does when
// the router's power is cut: no reset, no close, nothing answered (the
// namespace's own firewall; false when nft is not there).
bool BlackHole(int port, bool on) {
    const std::string p = std::to_string(port);
    const std::string command =
        on ? "nft 'add table inet ringlova_test; add chain inet ringlova_test out "
             "{ type filter hook output priority 0 ; }; add rule inet ringlova_test out tcp dport " +
                 p + " drop; add rule inet ringlova_test out tcp sport " + p + " drop'"
           : std::string("nft delete table inet ringlova_test");
    return std::system(command.c_str()) == 0;
}

// Set in the copy of the test that runs in a network namespace of its own.
constexpr const char* kOwnNetwork = "RINGLOVA_TEST_OWN_NETWORK";

TEST_F(CallMonitorTest, ARouterGoneWithoutClosingIsFoundGoneAndConnectedToAgainWhenBack) {
    if (!std::getenv(kOwnNetwork)) {
        // A black hole needs a network of the test's own: the test runs itself
        // again in a new network namespace (in a user namespace of its own
        // too, where it is not root or root may not make one).
        if (std::system("command -v nft >/dev/null 2>&1") != 0) GTEST_SKIP() << "nft is not installed";
        std::string how;
        for (const char* option : {"-n", "-rn"}) {
            if (std::string(option) == "-n" && ::geteuid() != 0) continue;
            const std::string probe = std::string("unshare ") + option + " nft add table inet ringlova_probe 2>/dev/null";
            if (std::system(probe.c_str()) == 0) {
                how = option;
                break;
            }
        }
        if (how.empty()) GTEST_SKIP() << "no network namespace with a firewall of its own here (unshare -rn nft failed)";
        char self[PATH_MAX] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::vector<std::string> args = {"unshare", how, self,
                                         std::string("--gtest_filter=") + test->test_suite_name() + "." +
                                             test->name()};
        std::vector<std::string> env = {std::string(kOwnNetwork) + "=1"};
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawnp(&pid, "unshare", nullptr, nullptr, argv.data(), envp.data()), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the test in its own network failed";
        return;
    }

    // Never the machine's own firewall: only in a new network namespace,
    // whose loopback is still down.
    ASSERT_TRUE(FreshLoopbackUp()) << "not in a network namespace of its own";
    MonitorServer router;
    // Found gone after 1 s of silence and two probes 1 s apart unanswered.
    CallMonitorOptions options = ShortPauses(1000);
    options.KeepAliveIdleS = 1;
    options.KeepAliveIntervalS = 1;
    options.KeepAliveCount = 2;
    Open(router.Port(), options);
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1 && !states_.empty() &&
                                                 states_.back().State == LineState::Ready; }));

    // A router that is there answers the probes: a silence longer than it
    // takes to find a router gone keeps the connection.
    test::ProcessEventsFor(std::chrono::milliseconds(3500));
    EXPECT_EQ(states_.back().State, LineState::Ready) << states_.back().Text;
    EXPECT_EQ(router.Accepted(), 1);

    ASSERT_TRUE(BlackHole(router.Port(), true));
    const auto lost = [&] {
        return std::find_if(states_.begin(), states_.end(), [](const LineStatus& s) { return s.Problem; });
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return lost() != states_.end(); })) << "the router gone is never noticed";
    EXPECT_EQ(lost()->State, LineState::Waiting);
    EXPECT_NE(lost()->Text.find(std::strerror(ETIMEDOUT)), std::string::npos) << lost()->Text;
    // Tried again meanwhile, without an answer.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        return std::any_of(states_.begin(), states_.end(),
                           [](const LineStatus& s) { return s.Text.find("svarar inte") != std::string::npos; });
    }));

    // The router is back.
    ASSERT_TRUE(BlackHole(router.Port(), false));
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Accepted() == 2 && states_.back().State == LineState::Ready; }))
        << states_.back().Text;
    router.Send(MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return calls_.size() == 1; }));
    EXPECT_EQ(calls_[0].Number, "0812345678");
}

}  // namespace
}  // namespace ringlova
