#include "core/call_origin.h"
#include "lines/call_monitor.h"
#include "lines/lines_log.h"
#include "tests/support/black_hole.h"
#include "tests/support/monitor_server.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using test::MonitorServer;
using test::ProcessEventsUntil;

class CallMonitorTest : public ::testing::Test {
protected:
    void Open(int port, int connectTimeoutMs = 5000) {
        CallMonitorOptions options;
        options.FirstPauseMs = 50;
        options.MaxPauseMs = 400;
        options.ConnectTimeoutMs = connectTimeoutMs;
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

}  // namespace
}  // namespace ringlova
