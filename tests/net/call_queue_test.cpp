// The calls the broker has not taken yet: kept in order, over a restart, and
// no more than the limit.
#include "net/call_queue.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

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

}  // namespace
}  // namespace ringlova
