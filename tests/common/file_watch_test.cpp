// Whether a file may have changed since it was read: with the kernel's
// notification, and with the stamp alone (no notification left for the user).
#include "common/file_watch.h"

#include "tests/support/file_edits.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace ringlova {

void PrintTo(FileWatch::Notification notification, std::ostream* os) {
    *os << (notification == FileWatch::Notification::Kernel ? "notification" : "stamp alone");
}

namespace {

constexpr const char* kFile = "watched.txt";

class FileWatchTest : public ::testing::TestWithParam<FileWatch::Notification> {
protected:
    // A read as a reader does it: armed, stamped, read.
    void ReadFile() {
        watch_.Arm();
        const auto stamp = StampOfPath(kFile);
        ASSERT_TRUE(stamp);
        watch_.Read(*stamp);
    }

    test::TempWorkDir dir_;
    FileWatch watch_{kFile, GetParam()};
};

TEST_P(FileWatchTest, ASameSizeEditRightAfterTheReadIsSeen) {
    dir_.Write(kFile, "one\r\n");
    ReadFile();
    test::OverwriteKeepingTheTime(kFile, "two\r\n");
    EXPECT_TRUE(watch_.MayHaveChanged());
    EXPECT_TRUE(watch_.MayHaveChanged());  // until read again
}

TEST_P(FileWatchTest, AnUnchangedFileIsTrustedOnceItsStampCanBe) {
    dir_.Write(kFile, "one\r\n");
    // Without notification a stamp from the file clock's current tick cannot
    // tell a later write in the same tick: the file reads as changed until a
    // read in a later tick.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        ReadFile();
        if (!watch_.MayHaveChanged()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(watch_.MayHaveChanged());
    if (GetParam() == FileWatch::Notification::Kernel) {
        ReadFile();
        EXPECT_FALSE(watch_.MayHaveChanged()) << "trusted at once";
    }
}

TEST_P(FileWatchTest, AFileNeverReadOrForgottenMayHaveChanged) {
    dir_.Write(kFile, "one\r\n");
    EXPECT_TRUE(watch_.MayHaveChanged());
    ReadFile();
    watch_.Forget();
    EXPECT_TRUE(watch_.MayHaveChanged());
}

INSTANTIATE_TEST_SUITE_P(Witnesses, FileWatchTest,
                         ::testing::Values(FileWatch::Notification::Kernel, FileWatch::Notification::Without),
                         [](const auto& info) {
                             return std::string(info.param == FileWatch::Notification::Kernel ? "notification"
                                                                                               : "stamp_alone");
                         });

}  // namespace
}  // namespace ringlova
