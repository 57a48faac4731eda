// The name base under real faults: a full disk while an entry is appended, a
// file that is there but cannot be read, a name base kept elsewhere behind a
// symbolic link, and the program killed in the middle of rewrites.

#include "common/io_error.h"
#include "namebase/name_base_file.h"
#include "tests/namebase/name_base_fixture.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using test::kOff;

class NameBaseFaultsTest : public test::NameBaseFixture {};

TEST_F(NameBaseFaultsTest, AnEntryThatDoesNotFitLeavesTheFileAsItWasAndTheNextIsWhole) {
    const std::string before = Entry("0812345678", "Anna", kOff);
    WriteBase(before);
    const std::size_t entrySize = Entry("0701234567", "Bo", kIgnored).size();
    // Cut in the number line, between lines, in the name, in the settings line.
    for (std::size_t fits : {std::size_t{0}, std::size_t{5}, std::size_t{13}, std::size_t{15}, entrySize - 1}) {
        SCOPED_TRACE(fits);
        test::ScopedFileSizeLimit full(before.size() + fits);
        EXPECT_THROW(AppendEntry("0701234567", "Bo", true), IoError);
        ASSERT_EQ(Base(), before);
    }
    AppendEntry("0313131313", "Cilla", false);
    EXPECT_EQ(Base(), before + Entry("0313131313", "Cilla", kOff));
    EXPECT_EQ(FindByNumber("0313131313").name, "Cilla");
    EXPECT_FALSE(FindByNumber("0701234567").found);
}

// File permissions need a user they apply to: root reads everything. CTest runs
// this suite again as another user (tests/support/as_other_user.sh).
class UnreadableNameBaseTest : public NameBaseFaultsTest {
protected:
    void SetUp() override {
        if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user";
    }
};

TEST_F(UnreadableNameBaseTest, EveryOperationReportsItAndNoneEmptiesIt) {
    const std::string before = Entry("0812345678", "Anna", kOff) + ":1\r\nOld\r\n0\r\n";
    WriteBase(before);
    ::chmod(kNameBaseFile, 0200);  // write-only: what used to be emptied
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"EnsureNameBase", [] { EnsureNameBase(); }},
        {"ReadEntries", [] { ReadEntries(); }},
        {"FindByNumber", [] { FindByNumber("0812345678"); }},
        {"FindByName", [] { FindByName("Anna"); }},
        {"ScanForDuplicates", [] { ScanForDuplicates("1", "Anna"); }},
        {"AppendEntry", [] { AppendEntry("2", "Bo", false); }},
        {"RemoveByNumber", [] { RemoveByNumber("0812345678"); }},
        {"ReplaceEntry", [] { ReplaceEntry("0812345678", "3", "Cilla", true); }},
        {"MigrateSettingsLines", [] { MigrateSettingsLines(); }},
    };
    for (const auto& [label, run] : operations) {
        SCOPED_TRACE(label);
        EXPECT_EQ(IoErrorOf(run), "kan inte l\xE4sa namnbas.dat: Permission denied");
    }
    ::chmod(kNameBaseFile, 0600);
    EXPECT_EQ(Base(), before);
}

TEST_F(NameBaseFaultsTest, EditsThroughALinkChangeTheLinkedFileAndKeepItPrivate) {
    std::filesystem::create_directory("private");
    dir.Write("private/names.dat", Entry("1", "Anna", kOff) + Entry("2", "Bo", kOff) + ":3\r\nOld\r\n0\r\n");
    ::chmod("private/names.dat", 0600);
    std::filesystem::create_symlink("private/names.dat", kNameBaseFile);

    RemoveByNumber("1");
    ReplaceEntry("2", "22", "Bosse", true);
    MigrateSettingsLines();
    AppendEntry("4", "Doris", false);

    EXPECT_TRUE(std::filesystem::is_symlink(kNameBaseFile));
    EXPECT_EQ(dir.Read("private/names.dat"),
              ":3\r\nOld\r\n" + kOff + "\r\n" + Entry("22", "Bosse", "0100000000~") + Entry("4", "Doris", kOff));
    struct stat st {};
    ASSERT_EQ(::stat("private/names.dat", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
    EXPECT_FALSE(dir.Exists(std::string("private/") + kNameBaseTemp));
}

// A process that changes one entry back and forth without end is killed at
// random moments; after every kill namnbas.dat must be one of the two whole
// files, never a mix, a fragment or nothing.
TEST_F(NameBaseFaultsTest, AKillInTheMiddleOfARewriteLeavesTheOldOrTheNewFileWhole) {
    const std::string others = Entry("0812345678", "Anna", kOff) + Entry("0701234567", "Bo", kIgnored);
    const std::string stateA = others + Entry("031", "Cilla", "0000000000~");
    const std::string stateB = others + Entry("031", "Cilla Ceder", "0100000000~");
    WriteBase(stateA);
    constexpr int kKills = 150;
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int sawA = 0;
    int sawB = 0;
    int midRewrite = 0;  // killed between writing Namnbas.tmp and the rename
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (bool toB = FindByNumber("031").name == "Cilla";; toB = !toB)
                    ReplaceEntry("031", "031", toB ? "Cilla Ceder" : "Cilla", toB);
            } catch (...) {
            }
            ::_exit(1);  // never back into the test runner
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = Base();
        ASSERT_TRUE(now == stateA || now == stateB) << "after kill " << kill << ": " << now;
        (now == stateA ? sawA : sawB)++;
        if (dir.Exists(kNameBaseTemp)) {
            ++midRewrite;
            std::filesystem::remove(kNameBaseTemp);
        }
    }
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    EXPECT_GT(midRewrite, 0) << "no kill came in the middle of a rewrite";
    std::cout << "[ figures  ] " << kKills << " kills (" << midRewrite << " before the rename, Namnbas.tmp left behind): " << sawA
              << " left the old file, " << sawB << " the new one, none anything else\n";
}

}  // namespace
}  // namespace ringlova
