// What a display lets through of what the broker brings: a few calls a second
// per publisher, each call once, within bounded memory, and a count of the rest.
#include "net/reception_guard.h"

#include "net/net_log.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using Verdict = ReceptionGuard::Verdict;

TEST(ReceptionGuardTest, EachPublisherGetsItsOwnAllowanceWhichRefills) {
    ReceptionGuard guard(5, 60s);
    const auto t0 = ReceptionGuard::Clock::time_point{} + 1000s;
    int passed = 0;
    for (int i = 0; i < 100; ++i) passed += guard.Admit("flood", "f" + std::to_string(i), t0) == Verdict::Pass;
    EXPECT_EQ(passed, 5) << "a burst gets the allowance of one second";
    // Another publisher is not held back by the flood.
    EXPECT_EQ(guard.Admit("kontoret", "k1", t0), Verdict::Pass);
    // A fifth of a second later the flood has one more.
    EXPECT_EQ(guard.Admit("flood", "late-1", t0 + 200ms), Verdict::Pass);
    EXPECT_EQ(guard.Admit("flood", "late-2", t0 + 200ms), Verdict::Flood);
    // Repeats cost nothing and never pass, from the same publisher; the same id from another is another call.
    EXPECT_EQ(guard.Admit("kontoret", "k1", t0 + 10s), Verdict::Repeat);
    EXPECT_EQ(guard.Admit("hemma", "k1", t0 + 10s), Verdict::Pass);
    EXPECT_EQ(guard.Admit("kontoret", "", t0 + 10s), Verdict::Pass);
    EXPECT_EQ(guard.Admit("kontoret", "", t0 + 10s), Verdict::Pass) << "no id: never a repeat";
    EXPECT_TRUE(guard.Seen("kontoret", "k1"));
    EXPECT_FALSE(guard.Seen("kontoret", ""));
}

TEST(ReceptionGuardTest, DropsAreReportedOncePerIntervalWithTheWorstPublishers) {
    ReceptionGuard guard(5, 60s);
    const auto t0 = ReceptionGuard::Clock::time_point{} + 1000s;
    EXPECT_FALSE(guard.NextReport());
    for (int i = 0; i < 105; ++i) guard.Admit("flood", "f" + std::to_string(i), t0);
    for (int i = 0; i < 8; ++i) guard.Admit("other", "o" + std::to_string(i), t0);
    ASSERT_TRUE(guard.NextReport());
    EXPECT_EQ(*guard.NextReport(), t0 + 60s);
    EXPECT_FALSE(guard.DueReport(t0 + 59s));
    const auto report = guard.DueReport(t0 + 60s);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->Dropped, 103u);
    EXPECT_EQ(report->Text, "103 calls dropped in the last minute, more than 5 a second: 100 from flood, 3 from other");
    EXPECT_FALSE(guard.DueReport(t0 + 120s)) << "nothing dropped since";
    EXPECT_FALSE(guard.NextReport());
}

TEST(ReceptionGuardTest, ManyPublishersAndIdsStayWithinBounds) {
    ReceptionGuard guard(5, 60s);
    const auto t0 = ReceptionGuard::Clock::time_point{} + 1000s;
    // Thousands of made-up publishers in one second: together they get no more
    // than four publishers' allowance.
    int passed = 0;
    for (int i = 0; i < 5000; ++i) {
        passed += guard.Admit("fake-" + std::to_string(i), "x" + std::to_string(i), t0) == Verdict::Pass;
    }
    EXPECT_LE(passed, 20);
    // Ids are remembered up to the bound: the oldest are forgotten first.
    ReceptionGuard ids(1000000, 60s);
    for (std::size_t i = 0; i < ReceptionGuard::kMaxIds + 10; ++i) {
        ids.Admit("s", std::to_string(i), t0 + std::chrono::seconds(i));
    }
    EXPECT_FALSE(ids.Seen("s", "0"));
    EXPECT_TRUE(ids.Seen("s", std::to_string(ReceptionGuard::kMaxIds + 9)));
}

TEST(NetLogTest, AProblemRepeatedWithinAMinuteIsWrittenOnce) {
    test::TempWorkDir dir;
    for (int i = 0; i < 1000; ++i) NetLogProblem("message on x: dropped: not JSON");
    NetLogProblem("message on x: dropped: something else");
    NetLog("connected to a:1883");  // the plain log is never held back
    NetLog("connected to a:1883");
    const std::string log = dir.Read(kNetLogFile);
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("not JSON"), 1u) << log;
    EXPECT_EQ(count("something else"), 1u) << log;
    EXPECT_EQ(count("connected to"), 2u) << log;
}

}  // namespace
}  // namespace ringlova
