/*
 * Checks how a modem's answer is matched to the initialisation string sent before it. Begin stores
 * the string and the start time, Feed reads received bytes and returns the string when the answer
 * is ERROR, and TimedOut reports once that no answer came in time. OK or ERROR ends the wait,
 * while other lines leave it running. Time is passed into the calls, so the tests move it forward
 * without sleeping.
 */
#include "core/init_reply_watch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using Clock = InitReplyWatch::Clock;

struct ReplyCase {
    // Becomes part of the test name through the lambda at the end of the table, so it must be
    // unique and hold just letters, digits and underscores.
    const char* what;
    std::vector<std::string> blocks;  // received one after another, 100 ms apart
    std::optional<std::string> refused;
};

class InitReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(InitReply, IsReadFromTheLinesThatFollowTheString) {
    const auto& c = GetParam();
    InitReplyWatch watch;
    const auto start = Clock::now();
    watch.Begin("AT#CID=4", start);
    std::optional<std::string> refused;
    auto at = start;
    for (const auto& block : c.blocks) {
        at += 100ms;
        if (auto r = watch.Feed(block.data(), block.size(), at)) {
            // Runs before the new value is stored, so a second report fails here even if it holds
            // the same string.
            EXPECT_FALSE(refused) << "reported twice";
            refused = r;
        }
    }
    EXPECT_EQ(refused, c.refused);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitReply,
    ::testing::Values(
        ReplyCase{"Error", {"\r\nERROR\r\n"}, "AT#CID=4"},
        ReplyCase{"Ok", {"\r\nOK\r\n"}, std::nullopt},
        ReplyCase{"EchoThenError", {"AT#CID=4\r\r\nERROR\r\n"}, "AT#CID=4"},
        ReplyCase{"SplitAcrossBlocks", {"\r\nER", "ROR\r\n"}, "AT#CID=4"},
        ReplyCase{"BareLineFeeds", {"\nERROR\n"}, "AT#CID=4"},
        // The first reply decides: an ERROR after the OK belongs to another command.
        ReplyCase{"OkThenError", {"\r\nOK\r\n", "\r\nERROR\r\n"}, std::nullopt},
        ReplyCase{"ErrorTwice", {"\r\nERROR\r\n\r\nERROR\r\n"}, "AT#CID=4"},
        // Only a whole line counts.
        ReplyCase{"ErrorInsideALine", {"\r\nNAME = ERROR AB\r\nNO ERROR\r\n"}, std::nullopt},
        ReplyCase{"NoLineEndYet", {"\r\nERROR"}, std::nullopt},
        ReplyCase{"RingFirst", {"\r\nRING\r\n", "\r\nERROR\r\n"}, "AT#CID=4"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(InitReplyTime, AReplyAfterTheWatchTimeIsNotTakenForTheInitString) {
    InitReplyWatch watch;
    const auto start = Clock::now();
    watch.Begin("AT#CID=4", start);
    const std::string error = "\r\nERROR\r\n";
    // Feed checks the time itself: an ERROR 1 ms past the limit is dropped and the watch ends
    // without TimedOut being asked.
    EXPECT_FALSE(watch.Feed(error.data(), error.size(), start + InitReplyWatch::kWatchTime + 1ms));
    EXPECT_FALSE(watch.Watching());

    // A new string sent starts a new watch.
    watch.Begin("ATZ", start + 10s);
    EXPECT_EQ(watch.Feed(error.data(), error.size(), start + 10s + 50ms), "ATZ");
}

TEST(InitReplyTime, NothingWithinTheWatchTimeIsToldOnce) {
    const auto start = Clock::now();
    const auto late = start + InitReplyWatch::kWatchTime + 1ms;
    const std::string ok = "\r\nOK\r\n", ring = "\r\nRING\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> blocks;  // received before the time runs out
        std::string lateBlock;            // received after it, before TimedOut is asked
        bool timedOut;
        std::string reply;
    } cases[] = {
        {"nothing at all", {}, "", true, ""},
        {"only a RING", {ring}, "", true, ""},
        {"OK in time", {ok}, "", false, "OK"},
        {"ERROR in time", {"\r\nERROR\r\n"}, "", false, "ERROR"},
        {"OK too late, seen before the timer", {}, ok, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitReplyWatch watch;
        watch.Begin("AT#CID=4", start);
        for (const std::string& block : c.blocks) watch.Feed(block.data(), block.size(), start + 10ms);
        EXPECT_FALSE(watch.TimedOut(start + 20ms));
        // A late block reaches Feed before TimedOut is asked; the timeout must still be reported
        // afterwards, and the late OK must not show up as the reply.
        if (!c.lateBlock.empty()) watch.Feed(c.lateBlock.data(), c.lateBlock.size(), late);
        EXPECT_EQ(watch.TimedOut(late), c.timedOut);
        EXPECT_FALSE(watch.TimedOut(late + 1s));  // once only
        EXPECT_EQ(watch.Reply(), c.reply);
        EXPECT_EQ(watch.InitString(), "AT#CID=4");
    }
    // After Cancel the deadline no longer counts, so even an hour later nothing is reported.
    InitReplyWatch cancelled;
    cancelled.Begin("AT", start);
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.TimedOut(start + 1h));
}

}  // namespace
}  // namespace ringlova
