// The one write-all and the two-step replace every writer of the program uses.
#include "common/file_write.h"

#include "common/io_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {
namespace {

namespace fs = std::filesystem;

class FileWriteTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

// WriteAllBytes returns 0 or the errno value of the write that failed.
TEST_F(FileWriteTest, AShortWriteGoesOnAndAFullDiskGivesItsOwnReason) {
    const int fd = ::open("out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string bytes(300000, 'x');  // more than one write of a pipe or a slow disk takes
    EXPECT_EQ(WriteAllBytes(fd, bytes), 0);
    {
        // With 300000 bytes in place and a limit of 300010, the first write takes 10 of the 100
        // bytes; only the next one fails, with EFBIG.
        test::ScopedFileSizeLimit full(bytes.size() + 10);
        errno = 0;
        EXPECT_EQ(WriteAllBytes(fd, std::string(100, 'y')), EFBIG) << "the write after the short one says why";
    }
    ::close(fd);
    // The 10 bytes that did fit stay: WriteAllBytes does not cut the file back.
    EXPECT_EQ(fs::file_size("out"), bytes.size() + 10);
}

TEST_F(FileWriteTest, ThePendingContentTakesThePlaceOnlyAtCommit) {
    dir.Write("data", "old");
    ASSERT_EQ(::chmod("data", 0640), 0);
    {
        // Write already puts the new content on disk under the temporary name, so a failure to
        // write shows before the old file is touched.
        PendingReplace next = PendingReplace::Write("data", "new", "data.tmp");
        EXPECT_EQ(dir.Read("data"), "old");
        EXPECT_EQ(dir.Read("data.tmp"), "new");
        next.Commit();
    }
    EXPECT_EQ(dir.Read("data"), "new");
    EXPECT_FALSE(dir.Exists("data.tmp"));
    struct stat st {};
    ASSERT_EQ(::stat("data", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the permissions of the replaced file";
}

TEST_F(FileWriteTest, APendingContentDroppedOrDiscardedLeavesTheFileAndNoTempFile) {
    dir.Write("data", "old");
    { PendingReplace dropped = PendingReplace::Write("data", "new", "data.tmp"); }
    // The destructor at the closing brace above has removed the temporary file, as no Commit came.
    EXPECT_FALSE(dir.Exists("data.tmp"));
    PendingReplace discarded = PendingReplace::Write("data", "new", "data.tmp");
    discarded.Discard();
    discarded.Commit();  // nothing left to commit
    EXPECT_EQ(dir.Read("data"), "old");
    EXPECT_FALSE(dir.Exists("data.tmp"));
}

TEST_F(FileWriteTest, ThroughALinkTheTargetIsReplacedInItsOwnFolderAndTheLinkStays) {
    fs::create_directory("elsewhere");
    dir.Write("elsewhere/data", "old");
    fs::create_symlink("elsewhere/data", "data");
    // The temporary file is made beside the link's target, not beside the link, so taking the
    // target's place stays within one folder.
    PendingReplace next = PendingReplace::Write("data", "new", "data.tmp");
    EXPECT_TRUE(dir.Exists("elsewhere/data.tmp"));
    EXPECT_FALSE(dir.Exists("data.tmp"));
    next.Commit();
    EXPECT_TRUE(fs::is_symlink("data"));
    EXPECT_EQ(dir.Read("elsewhere/data"), "new");
}

TEST_F(FileWriteTest, AWriteThatDoesNotFitLeavesTheFileAndNamesIt) {
    dir.Write("data", "old");
    // 100 bytes against a limit of 10: the error has to come from Write itself, before there is
    // anything to commit.
    test::ScopedFileSizeLimit full(10);
    try {
        (void)PendingReplace::Write("data", std::string(100, 'x'), "data.tmp");
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The message names the file the caller asked for, not data.tmp, where the write really
        // failed.
        EXPECT_EQ(std::string(e.what()), "kan inte skriva data: File too large");
    }
    EXPECT_EQ(dir.Read("data"), "old");
    EXPECT_FALSE(dir.Exists("data.tmp"));
}

}  // namespace
}  // namespace ringlova
