// Reading, looking up and appending entries of the name base.

#include "common/io_error.h"
#include "namebase/name_base_file.h"
#include "tests/namebase/name_base_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;
using test::kOff;

// Each test runs on a new fixture object and so in its own fresh directory. FindByNumberTest and
// AppendTest build on this class.
class NameBaseTest : public test::NameBaseFixture {};

TEST_F(NameBaseTest, EveryReadingOperationCreatesAMissingFileEmpty) {
    // FindByName is left out because it fails on a missing file, as the next test shows.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"EnsureNameBase", [] { EnsureNameBase(); }},
        {"ReadEntries", [] { EXPECT_TRUE(ReadEntries().empty()); }},
        {"FindByNumber", [] { EXPECT_FALSE(FindByNumber("0812345678").found); }},
        {"ScanForDuplicates",
         [] {
             auto scan = ScanForDuplicates("", "");
             EXPECT_FALSE(scan.numberTaken || scan.nameTaken);
         }},
        {"MigrateSettingsLines", [] { MigrateSettingsLines(); }},
    };
    for (const auto& [label, run] : operations) {
        SCOPED_TRACE(label);
        // The operation before this one left an empty file behind. Without the removal only the
        // first would meet a missing file; there is nothing to remove on that first round, and
        // remove() accepts that.
        std::filesystem::remove(kNameBaseFile);
        run();
        ASSERT_TRUE(dir.Exists(kNameBaseFile));
        EXPECT_EQ(std::filesystem::file_size(kNameBaseFile), 0u);
    }
    // This relies on the file that the last round of the loop left.
    EXPECT_FALSE(FindByName("").found);  // on the empty file now there
}

TEST_F(NameBaseTest, OperationsThatNeedTheFileFailWithoutCreatingIt) {
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"FindByName", [] { FindByName("Anna"); }},
        {"RemoveByNumber", [] { RemoveByNumber("1"); }},
        {"ReplaceEntry", [] { ReplaceEntry("1", "2", "Bo", false); }},
    };
    for (const auto& [label, run] : operations) {
        SCOPED_TRACE(label);
        // IoErrorOf reports a failure and returns an empty text when nothing is thrown, so the
        // search below fails as well.
        const std::string error = IoErrorOf(run);
        EXPECT_NE(error.find("namnbas.dat: No such file or directory"), std::string::npos) << error;
        EXPECT_FALSE(dir.Exists(kNameBaseFile));
        // RemoveByNumber and ReplaceEntry go through the temp file, so they must notice the
        // missing name base without leaving one behind.
        EXPECT_FALSE(dir.Exists(kNameBaseTemp));
    }
}

TEST_F(NameBaseTest, ADirectoryInThePlaceOfTheFileIsAnIoError) {
    std::filesystem::create_directory(kNameBaseFile);
    EXPECT_THROW(ReadEntries(), IoError);
    EXPECT_THROW(FindByNumber("1"), IoError);
    EXPECT_THROW(FindByName("a"), IoError);
    EXPECT_THROW(ScanForDuplicates("1", "a"), IoError);
    EXPECT_THROW(AppendEntry("1", "a", false), IoError);
    EXPECT_THROW(RemoveByNumber("1"), IoError);
    // No operation may have removed the directory or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(kNameBaseFile));
}

TEST_F(NameBaseTest, AppendedEntriesAreReadBackInFileOrder) {
    EnsureNameBase();
    AppendEntry("0812345678", "Anna \xC5kesson", true);
    AppendEntry("046123456", "Bo", false);
    EXPECT_EQ(Base(), Entry("0812345678", "Anna \xC5kesson", kIgnored) + Entry("046123456", "Bo", kOff));

    auto entries = ReadEntries();
    // An ASSERT, since indexing a shorter vector below would be undefined.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, "0812345678");
    EXPECT_EQ(entries[0].name, "Anna \xC5kesson");
    EXPECT_EQ(entries[0].settings, kIgnored);
    EXPECT_TRUE(entries[0].Ignore());
    EXPECT_EQ(entries[1].number, "046123456");
    EXPECT_FALSE(entries[1].Ignore());
}

TEST_F(NameBaseTest, ReadEntriesSkipsToTheNextColonAndKeepsCutEntries) {
    // Junk before the first ":" is skipped, even part of a line; LF alone is an
    // ordinary character; the last entry is cut short by the end of the file.
    WriteBase("junk\r\n\r\nab:123\nx\r\nCecilia\r\n0\r\n:\xE9\xFF\r\nN\xE4mn");
    // The first number begins in mid-line, after "ab", and runs over the lone LF to the CR LF,
    // giving "123\nx". The second entry has no third line, so its settings are empty and Ignore()
    // must cope with that.
    auto entries = ReadEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].number, "123\nx");
    EXPECT_EQ(entries[0].name, "Cecilia");
    EXPECT_EQ(entries[0].settings, "0");
    EXPECT_EQ(entries[1].number, "\xE9\xFF");
    EXPECT_EQ(entries[1].name, "N\xE4mn");
    EXPECT_EQ(entries[1].settings, "");
    EXPECT_FALSE(entries[1].Ignore());
}

TEST_F(NameBaseTest, NothingAfterAnEndOfFileByteIsSeen) {
    // ReadEntries skips junk up to the next colon, so if 0x1A were an ordinary byte the second
    // entry would be found and the count would be 2.
    WriteBase(Entry("1", "Anna", kOff) + "\x1A" + Entry("2", "Bo", kOff));
    EXPECT_EQ(ReadEntries().size(), 1u);
    EXPECT_FALSE(FindByNumber("2").found);
    EXPECT_FALSE(FindByName("Bo").found);
    EXPECT_FALSE(ScanForDuplicates("2", "Bo").numberTaken);
}

TEST_F(NameBaseTest, LookupsTakeTheLastOfSeveralMatches) {
    // The matches differ in their other lines, so a result mixed from two entries would show:
    // number 1 is ignored in its first entry but not in its last.
    WriteBase(Entry("1", "Anna", kIgnored) + Entry("2", "Bo", kOff) + Entry("1", "Cecilia", kOff) +
              Entry("3", "Bo", kIgnored));
    auto byNumber = FindByNumber("1");
    EXPECT_TRUE(byNumber.found);
    EXPECT_EQ(byNumber.name, "Cecilia");
    EXPECT_FALSE(byNumber.ignore);

    auto byName = FindByName("Bo");
    EXPECT_TRUE(byName.found);
    EXPECT_EQ(byName.number, "3");
    EXPECT_EQ(byName.settings, kIgnored);
}

// The number and the name are looked up separately and need not belong to the same entry.
struct MatchCase {
    const char* number;
    const char* name;
    bool numberFound;
    bool nameFound;
};

// Comparisons are exact and on whole lines: no trimming, case-sensitive.
TEST_F(NameBaseTest, MatchesAreExactWholeLines) {
    // "\xD6" and "berg" are separate literals because b and e are hex digits and would be read as
    // part of the escape.
    WriteBase(Entry("0812345678", "Anna", kIgnored) + Entry("046 12 34", "\xC5sa \xD6" "berg", "1"));
    // The misses differ from a stored line by one thing each: a trailing or missing blank, a
    // missing last character, or the case of letters, also for \xC5 and \xE5. Empty texts match
    // nothing here.
    const MatchCase cases[] = {
        {"0812345678", "Anna", true, true},      {"0812345678 ", "anna", false, false},
        {"081234567", "Ann", false, false},      {"046 12 34", "\xC5sa \xD6" "berg", true, true},
        {"04612 34", "\xE5sa \xF6" "berg", false, false}, {"", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(FindByNumber(c.number).found, c.numberFound);
        EXPECT_EQ(FindByName(c.name).found, c.nameFound);
        auto scan = ScanForDuplicates(c.number, c.name);
        EXPECT_EQ(scan.numberTaken, c.numberFound);
        EXPECT_EQ(scan.nameTaken, c.nameFound);
    }
    // A settings line shorter than two characters means the flag is off.
    auto shortSettings = FindByNumber("046 12 34");
    EXPECT_TRUE(shortSettings.found);
    // The line is "1", but the flag is the second character, so a 1 in first place does not set
    // it.
    EXPECT_FALSE(shortSettings.ignore);
    EXPECT_TRUE(FindByNumber("0812345678").ignore);
}

// `bytes` is the whole file. `name` and `ignore` are checked on a miss too, where they must be
// empty and false.
struct NumberCase {
    const char* label;
    std::string bytes;
    bool found;
    std::string name;
    bool ignore;
};
// GoogleTest finds PrintTo through the namespace of its argument; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.label; }

// NameBaseTest already brings ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class FindByNumberTest : public NameBaseTest, public ::testing::WithParamInterface<NumberCase> {};

// Looking for "1": the look-up reads the file as the line rules say.
TEST_P(FindByNumberTest, ReadsTheFileLineByLine) {
    WriteBase(GetParam().bytes);
    auto found = FindByNumber("1");
    EXPECT_EQ(found.found, GetParam().found);
    EXPECT_EQ(found.name, GetParam().name);
    EXPECT_EQ(found.ignore, GetParam().ignore);
}

INSTANTIATE_TEST_SUITE_P(
    NameBase, FindByNumberTest,
    ::testing::Values(
        // A name line that looks like the number line is the name, not a match.
        NumberCase{"NameLineLikeTheNumberLine", ":1\r\n:1\r\n01\r\n", true, ":1", true},
        NumberCase{"SettingsLineLikeTheNumberLine", ":1\r\nAnna\r\n:1\r\nBo\r\n00\r\n", true, "Anna", true},
        NumberCase{"LoneCrLineEnds", ":2\rBo\r01\r:1\rAnna\r01\r", true, "Anna", true},
        // After a lone LF the line goes on: "x\n:1" is one line.
        NumberCase{"AfterALoneLf", "x\n:1\r\nAnna\r\n01\r\n", false, "", false},
        NumberCase{"CrLfCrLf", "\r\n\r\n:1\r\nAnna\r\n01", true, "Anna", true},
        NumberCase{"CutShortAtTheName", Entry("1", "Anna", kIgnored) + ":1", true, "", false},
        NumberCase{"TrailingBlankIsAnotherNumber", ":1 \r\nAnna\r\n01\r\n", false, "", false},
        NumberCase{"LfOnlyFileIsOneLine", ":1\nAnna\n01\n", false, "", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(NameBaseTest, FindByNameLeavesANonMatchingNameLineBehind) {
    // The name line ":2" of entry 1 is not a number line for the scan.
    WriteBase(":1\r\n:2\r\nBo\r\n" + kOff + "\r\n");
    // The lines are number ":1", name ":2", settings "Bo". If the name line were tried again as a
    // number line, "Bo" would be taken for the name of number 2.
    EXPECT_FALSE(FindByName("Bo").found);
    auto taken = FindByName(":2");
    EXPECT_TRUE(taken.found);
    EXPECT_EQ(taken.number, "1");
    EXPECT_EQ(taken.settings, "Bo");
}

TEST_F(NameBaseTest, ScanComparesEveryLineWithTheName) {
    EnsureNameBase();
    // The file is still empty, so the same text is free before the append and taken after it.
    EXPECT_FALSE(ScanForDuplicates("1", kOff).nameTaken);
    AppendEntry("1", "Anna", false);
    // The appended entry's settings line equals kOff, and that alone makes the name taken.
    auto scan = ScanForDuplicates("2", kOff);
    EXPECT_TRUE(scan.nameTaken);
    EXPECT_FALSE(scan.numberTaken);
    EXPECT_TRUE(ScanForDuplicates(":1", ":1").nameTaken);
    // The number is given without its colon: the line ":1" stands for number 1, not for number
    // ":1".
    EXPECT_FALSE(ScanForDuplicates(":1", "x").numberTaken);
}

TEST_F(NameBaseTest, MegabyteLinesAreReadWhole) {
    // The long entry comes first, so the short one is found only if reading resumes exactly behind
    // two lines of over 1048576 bytes.
    const std::string longName(1 << 20, '\xE4');
    const std::string longNumber(1 << 20, '7');
    WriteBase(Entry(longNumber, longName, kIgnored) + Entry("1", "Anna", kOff));
    auto entries = ReadEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, longName);
    auto found = FindByNumber(longNumber);
    EXPECT_TRUE(found.found);
    EXPECT_EQ(found.name, longName);
    EXPECT_TRUE(found.ignore);
    EXPECT_EQ(FindByName(longName).number, longNumber);
}

struct AppendCase {
    const char* label;
    std::string before;
    std::string after;  // the file after AppendEntry("2", "Bo", false)
};
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.label; }

class AppendTest : public NameBaseTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendTest, TheNewEntryStartsOnALineOfItsOwn) {
    WriteBase(GetParam().before);
    AppendEntry("2", "Bo", false);
    EXPECT_EQ(Base(), GetParam().after);
    // Equal bytes show the layout; the look-up shows that the number line was not joined to an
    // unfinished line, as in "0:2".
    EXPECT_TRUE(FindByNumber("2").found);
    EXPECT_EQ(FindByNumber("2").name, "Bo");
    // This matters for the 0x1A case, where the append goes through a rewrite.
    EXPECT_FALSE(dir.Exists(kNameBaseTemp));
}

// A line end is added only where the last line lacks one. A lone CR counts as an end, so nothing
// is added; a lone LF does not, so "0\n" gets its CR LF behind the LF. The labels become test
// names and must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    NameBase, AppendTest,
    ::testing::Values(
        AppendCase{"EmptyFile", "", Entry("2", "Bo", kOff)},
        AppendCase{"EndedLines", Entry("1", "Anna", kOff), Entry("1", "Anna", kOff) + Entry("2", "Bo", kOff)},
        AppendCase{"LoneCrEndsTheLastLine", ":1\rAnna\r0\r", ":1\rAnna\r0\r" + Entry("2", "Bo", kOff)},
        AppendCase{"MissingFinalLineEnd", ":1\r\nAnna\r\n0", ":1\r\nAnna\r\n0\r\n" + Entry("2", "Bo", kOff)},
        AppendCase{"LfIsNoLineEnd", ":1\r\nAnna\r\n0\n", ":1\r\nAnna\r\n0\n\r\n" + Entry("2", "Bo", kOff)},
        // After a 0x1A the entry would be hidden: the file is rewritten as its text.
        AppendCase{"EndOfFileByte", ":1\r\nAnna\r\n0\x1A:9\r\nGone\r\n",
                   Entry("1", "Anna", "0") + Entry("2", "Bo", kOff)}),
    [](const auto& info) { return std::string(info.param.label); });

// No EnsureNameBase comes first: the append itself has to create the file.
TEST_F(NameBaseTest, AppendCreatesAMissingFile) {
    AppendEntry("1", "Anna", true);
    EXPECT_EQ(Base(), Entry("1", "Anna", kIgnored));
}

}  // namespace
}  // namespace ringlova
