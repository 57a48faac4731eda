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
    EXPECT_FALSE(watch.Feed(error.data(), error.size(), start + InitReplyWatch::kWatchTime + 1ms));
    EXPECT_FALSE(watch.Watching());

    // A new string sent starts a new watch.
    watch.Begin("ATZ", start + 10s);
    EXPECT_EQ(watch.Feed(error.data(), error.size(), start + 10s + 50ms), "ATZ");
}

}  // namespace
}  // namespace ringlova
