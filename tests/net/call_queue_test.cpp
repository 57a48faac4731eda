// The calls the broker has not taken yet: kept in order, over a restart, and
// no more than the limit.
#include "net/call_queue.h"

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

namespace ringlova {
namespace {

std::string Call(int i) { return "{\"n\":" + std::to_string(i) + "}"; }

class CallQueueTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(CallQueueTest, CallsWaitInOrderAndSurviveARestart) {
    {
        CallQueue queue;
        for (int i = 1; i <= 3; ++i) queue.Push(Call(i));
        EXPECT_EQ(dir.Read(kCallQueueFile), Call(1) + "\n" + Call(2) + "\n" + Call(3) + "\n");
        queue.PopFront();  // the broker took the first
        queue.Compact(true);
    }
    CallQueue again;
    ASSERT_EQ(again.Size(), 2u);
    EXPECT_EQ(again.Front(), Call(2));
    again.PopFront();
    EXPECT_EQ(again.Front(), Call(3));
    again.PopFront();
    EXPECT_FALSE(again.Front());
    EXPECT_EQ(dir.Read(kCallQueueFile), "") << "an empty queue leaves an empty file";
}

TEST_F(CallQueueTest, AnAcknowledgedCallLeavesTheFileAtTheLatestWhenTheQueueRunsEmpty) {
    CallQueue queue;
    queue.Push(Call(1));
    queue.Push(Call(2));
    queue.PopFront();
    // Not rewritten yet: after a crash now, call 1 would be sent once more.
    queue.PopFront();
    EXPECT_EQ(dir.Read(kCallQueueFile), "");
}

TEST_F(CallQueueTest, ARunOfAcknowledgementsIsCutFromTheFile) {
    CallQueue queue;
    for (int i = 1; i <= 150; ++i) queue.Push(Call(i));
    for (int i = 1; i <= 120; ++i) queue.PopFront();
    queue.Compact();  // due: a hundred and more acknowledged calls are still in the file
    const std::string file = dir.Read(kCallQueueFile);
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 30);
    EXPECT_EQ(file.rfind(Call(121) + "\n", 0), 0u);
    EXPECT_FALSE(dir.Exists(std::string(kCallQueueFile) + ".new"));
    queue.Push(Call(151));  // still appended to the new file
    CallQueue again;
    EXPECT_EQ(again.Size(), 31u);
    EXPECT_EQ(again.Front(), Call(121));
}

TEST_F(CallQueueTest, BeyondTheLimitTheOldestCallsGo) {
    CallQueue queue;
    for (int i = 1; i <= static_cast<int>(kCallQueueLimit) + 5; ++i) queue.Push(Call(i));
    EXPECT_EQ(queue.Size(), kCallQueueLimit);
    EXPECT_EQ(queue.Front(), Call(6));
    CallQueue again;
    EXPECT_EQ(again.Size(), kCallQueueLimit);
    EXPECT_EQ(again.Front(), Call(6));
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("the oldest dropped"), std::string::npos);
}

TEST_F(CallQueueTest, LinesThatAreNoMessageAreDroppedOnLoading) {
    dir.Write(kCallQueueFile, Call(1) + "\nnot a message\n\n[1]\n{\"cut" + "\n" + Call(2) + "\n{\"last\":true}");
    CallQueue queue;
    ASSERT_EQ(queue.Size(), 3u);
    EXPECT_EQ(queue.Front(), Call(1));
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("3 lines dropped"), std::string::npos);
}

TEST_F(CallQueueTest, ACallThatCannotBeWrittenStillWaitsInMemory) {
    // A folder in the file's place: neither readable as a file nor writable, for anybody.
    ASSERT_EQ(::mkdir(kCallQueueFile, 0700), 0);
    CallQueue queue;
    queue.Push(Call(1));
    EXPECT_EQ(queue.Front(), Call(1));
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("cannot write ringlova-mqtt.queue"), std::string::npos);
}

TEST_F(CallQueueTest, ACallThatDoesNotFitIsCutBackWholeAndTheTrueCauseIsLogged) {
    // The first call is long, so that the limit leaves room for the diagnostic log.
    const std::string first = "{\"name\":\"" + std::string(4000, 'x') + "\"}";
    const std::string longCall = "{\"name\":\"" + std::string(200, 'y') + "\"}";
    {
        CallQueue queue;
        queue.Push(first);
        test::ScopedFileSizeLimit full(first.size() + 1 + 20);  // a part of the next call fits, not all of it
        queue.Push(longCall);
        EXPECT_EQ(dir.Read(kCallQueueFile), first + "\n") << "half a call was kept";
        EXPECT_EQ(queue.Size(), 2u) << "the call no longer waits in memory";
    }
    // The cause is the write that failed after the short one, not a stale errno.
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("File too large"), std::string::npos)
        << dir.Read("ringlova-mqtt.log");
    CallQueue queue;
    queue.Push(Call(3));
    EXPECT_EQ(dir.Read(kCallQueueFile), first + "\n" + Call(3) + "\n");
}

TEST_F(CallQueueTest, AQueueBehindASymbolicLinkStaysALinkWhenCompacted) {
    std::filesystem::create_directory("elsewhere");
    std::filesystem::create_symlink("elsewhere/queue", kCallQueueFile);
    CallQueue queue;
    for (int i = 1; i <= 3; ++i) queue.Push(Call(i));
    queue.PopFront();
    queue.Compact(true);
    EXPECT_TRUE(std::filesystem::is_symlink(kCallQueueFile));
    EXPECT_EQ(dir.Read("elsewhere/queue"), Call(2) + "\n" + Call(3) + "\n");
    EXPECT_FALSE(dir.Exists(std::string(kCallQueueFile) + ".new"));
    EXPECT_FALSE(dir.Exists("elsewhere/" + std::string(kCallQueueFile) + ".new"));
    // Beyond the limit the file is rewritten the other way; a link it stays.
    for (int i = 4; i <= static_cast<int>(kCallQueueLimit) + 4; ++i) queue.Push(Call(i));
    EXPECT_TRUE(std::filesystem::is_symlink(kCallQueueFile));
    CallQueue again;
    EXPECT_EQ(again.Size(), kCallQueueLimit);
    EXPECT_EQ(again.Front(), Call(5));
}

TEST_F(CallQueueTest, ACallPushedWhileACompactionWritesIsNeverLost) {
    // The compaction writes its copy without the lock; a call that comes
    // meanwhile must not be overwritten by that older copy.
    std::string file;
    for (int i = 1; i <= 150; ++i) file += Call(i) + "\n";
    for (int round = 0; round < 100; ++round) {
        dir.Write(kCallQueueFile, file);
        CallQueue queue;
        for (int i = 1; i <= 120; ++i) queue.PopFront();
        std::thread network([&queue] { queue.Compact(true); });
        queue.Push(Call(1000 + round));
        network.join();
        queue.Compact(true);  // the one that was put off, if any
        CallQueue again;
        ASSERT_EQ(again.Size(), 31u) << "round " << round;
        for (int i = 0; i < 30; ++i) again.PopFront();
        ASSERT_EQ(again.Front(), Call(1000 + round)) << "round " << round;
    }
}

TEST_F(CallQueueTest, AFileOfMoreCallsThanTheLimitKeepsTheNewestAtStart) {
    std::string file;
    for (int i = 1; i <= static_cast<int>(kCallQueueLimit) + 7; ++i) file += Call(i) + "\n";
    dir.Write(kCallQueueFile, file);
    CallQueue queue;
    EXPECT_EQ(queue.Size(), kCallQueueLimit);
    EXPECT_EQ(queue.Front(), Call(8));
    for (std::size_t i = 1; i < kCallQueueLimit; ++i) queue.PopFront();
    EXPECT_EQ(queue.Front(), Call(static_cast<int>(kCallQueueLimit) + 7)) << "the newest call was lost";
}

}  // namespace
}  // namespace ringlova
