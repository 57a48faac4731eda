// Operations that rewrite the name base: removing, replacing and migrating
// entries, and what a failed rewrite leaves behind.

#include "common/io_error.h"
#include "namebase/name_base_file.h"
#include "tests/namebase/name_base_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using test::kOff;

class NameBaseRewriteTest : public test::NameBaseFixture {};

TEST_F(NameBaseRewriteTest, RemoveDropsEveryEntryWithTheNumber) {
    // The two lines after a matching number line go whatever they hold.
    WriteBase(Entry("1", "Anna", kOff) + Entry("2", "Bo", kOff) + Entry("1", ":2", "x") +
              Entry("3", "Cecilia", kIgnored));
    RemoveByNumber("1");
    EXPECT_EQ(Base(), Entry("2", "Bo", kOff) + Entry("3", "Cecilia", kIgnored));
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));

    RemoveByNumber("4");  // no match: the lines are written back unchanged
    EXPECT_EQ(Base(), Entry("2", "Bo", kOff) + Entry("3", "Cecilia", kIgnored));
}

TEST_F(NameBaseRewriteTest, RemoveAtTheEndOfACutShortFile) {
    WriteBase(Entry("2", "Bo", kOff) + ":1\r\nAnna");
    RemoveByNumber("1");
    EXPECT_EQ(Base(), Entry("2", "Bo", kOff));
}

TEST_F(NameBaseRewriteTest, RewriteEndsEveryLineAndDropsTextAfterEndOfFile) {
    // LF alone stays an ordinary character inside a line; a lone CR becomes CR LF.
    WriteBase(":2\rBo\n\xF6\r\n" + kOff + "\x1A:3\r\nGone\r\n");
    RemoveByNumber("1");
    EXPECT_EQ(Base(), ":2\r\nBo\n\xF6\r\n" + kOff + "\r\n");
}

TEST_F(NameBaseRewriteTest, ReplaceMovesTheEntryToTheEndWithAnElevenCharacterSettingsLine) {
    WriteBase(Entry("1", "Anna", kOff) + Entry("2", "Bo", kOff) + Entry("1", "Anna", kIgnored));
    ReplaceEntry("1", "0812345678", "Anna Berg", true);
    EXPECT_EQ(Base(), Entry("2", "Bo", kOff) + Entry("0812345678", "Anna Berg", "0100000000~"));

    ReplaceEntry("2", "2", "Bo", false);
    EXPECT_EQ(Base(), Entry("0812345678", "Anna Berg", "0100000000~") + Entry("2", "Bo", "0000000000~"));
    auto found = FindByNumber("0812345678");
    EXPECT_TRUE(found.found);
    EXPECT_TRUE(found.ignore);
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
}

TEST_F(NameBaseRewriteTest, ReplaceWritesTheNewValuesWithoutAnyTest) {
    // The change dialog may keep a number that another entry already has.
    WriteBase(Entry("1", "Anna", kOff) + Entry("2", "Bo", kOff) + "trailing");
    ReplaceEntry("1", "2", "Bo", false);
    EXPECT_EQ(Base(), Entry("2", "Bo", kOff) + "trailing\r\n" + Entry("2", "Bo", "0000000000~"));
}

TEST_F(NameBaseRewriteTest, MigrationRewritesEveryLineThatIsExactlyZero) {
    // A name line "0" is converted too; "00" and " 0" are not.
    WriteBase(":1\r\nAnna\r\n0\r\n:2\r\n0\r\n0\r\n:3\r\n00\r\n 0");
    MigrateSettingsLines();
    EXPECT_EQ(Base(), Entry("1", "Anna", kOff) + Entry("2", kOff, kOff) + Entry("3", "00", " 0"));
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
}

TEST_F(NameBaseRewriteTest, MigrationLeavesAFileWithoutOldLinesUntouched) {
    // A rewrite would end the last line and drop the bytes after 0x1A.
    const std::string bytes = Entry("1", "Anna", kIgnored) + ":2\nBo\r\n00\x1A" "0\r\n";
    WriteBase(bytes);
    MigrateSettingsLines();
    EXPECT_EQ(Base(), bytes);
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
}

TEST_F(NameBaseRewriteTest, ALeftoverTempFileIsReplaced) {
    WriteBase(Entry("1", "Anna", "0"));
    dir.Write(kNameBaseTemp, "old leftover, longer than the new content of the name base\r\n");
    MigrateSettingsLines();
    EXPECT_EQ(Base(), Entry("1", "Anna", kOff));
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
}

struct BrokenTemp {
    const char* label;
    std::function<void()> breakTemp;
    const char* reason;
};
void PrintTo(const BrokenTemp& c, std::ostream* os) { *os << c.label; }

struct Rewrite {
    const char* label;
    std::function<void()> run;
};

class FailedRewriteTest : public NameBaseRewriteTest, public ::testing::WithParamInterface<BrokenTemp> {};

// Whatever step fails, namnbas.dat keeps every byte it had and the error names
// a file of the name base and the system's reason.
TEST_P(FailedRewriteTest, LeavesTheNameBaseExactlyAsItWas) {
    const std::string before = Entry("1", "Anna", "0") + Entry("2", "Bo", kIgnored) + "\x1A";
    const Rewrite rewrites[] = {
        {"RemoveByNumber", [] { RemoveByNumber("1"); }},
        {"ReplaceEntry", [] { ReplaceEntry("1", "3", "Cecilia", true); }},
        {"MigrateSettingsLines", [] { MigrateSettingsLines(); }},
        {"AppendEntry after 0x1A", [] { AppendEntry("4", "David", false); }},
    };
    for (const auto& rewrite : rewrites) {
        SCOPED_TRACE(rewrite.label);
        WriteBase(before);
        if (!dir.Exists(kNameBaseTemp)) GetParam().breakTemp();
        const std::string text = IoErrorOf(rewrite.run);
        EXPECT_NE(text.find("amnbas."), std::string::npos) << text;
        EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
        EXPECT_EQ(Base(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    NameBase, FailedRewriteTest,
    ::testing::Values(
        BrokenTemp{"TempIsADirectory", [] { std::filesystem::create_directory(kNameBaseTemp); },
                   "Is a directory"},
        BrokenTemp{"DiskFull", [] { std::filesystem::create_symlink("/dev/full", kNameBaseTemp); },
                   "No space left on device"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ringlova
