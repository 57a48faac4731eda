// The name base in memory: every look-up gives what FindByNumber reads from the
// file at that moment, and an edit by any program applies from the next one.
#include "namebase/name_base_index.h"
#include "tests/namebase/name_base_fixture.h"
#include "tests/support/file_edits.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ringlova {
namespace {

using test::Entry;
using test::kIgnored;

class NameBaseIndexTest : public test::NameBaseFixture {
protected:
    // Every number the file could be asked for: the index and the file agree.
    void ExpectSameAsTheFile(const std::vector<std::string>& numbers) {
        index.Update();
        for (const std::string& number : numbers) {
            SCOPED_TRACE(number);
            const NumberLookup fromFile = FindByNumber(number);
            const NumberLookup fromIndex = index.Find(number);
            EXPECT_EQ(fromIndex.found, fromFile.found);
            EXPECT_EQ(fromIndex.name, fromFile.name);
            EXPECT_EQ(fromIndex.ignore, fromFile.ignore);
        }
    }

    NameBaseIndex index;
};

TEST_F(NameBaseIndexTest, AgreesWithTheFileOnAwkwardFiles) {
    const std::vector<std::string> numbers = {"0812345678", "031123456", "08123456 ", "08123456", "0",
                                              "",           "0100000000~0", "Nils", "0701112233"};
    const std::string files[] = {
        "",
        Entry("0812345678", "Nils") + Entry("0812345678", "Nisse", kIgnored),
        Entry("0812345678", "Nils", kIgnored) + Entry("0812345678", ""),
        // A name that looks like a number line: a number line for that number,
        // but not for its own entry's number.
        Entry("0812345678", ":0812345678") + Entry("031123456", ":0812345678", kIgnored),
        Entry("031123456", ":0812345678") + "0100000000~0\r\n",
        Entry("08123456 ", "Blank") + Entry("08123456", "Utan"),
        ":0812345678\r\nNils\r\n1\r\n",
        ":0812345678\r\nKort",                              // cut short by the end of the file
        ":0812345678\nNils\r\n0100000000~0\r\n",            // a lone LF is an ordinary character
        Entry("0812345678", "Nils", kIgnored) + "\x1A" + Entry("0812345678", "Efter"),  // 0x1A ends the file
        "\r\n\r\n:\r\nTom\r\n0100000000~0\r\n" + Entry("0701112233", "Mobil"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        WriteBase(file);
        ExpectSameAsTheFile(numbers);
    }
}

TEST_F(NameBaseIndexTest, AnEditOfTheSameSizeRightAfterTheReadIsSeen) {
    WriteBase(Entry("0812345678", "Nils"));
    index.Update();
    EXPECT_FALSE(index.Find("0812345678").ignore);
    test::WriteInPlace(kNameBaseFile, Entry("0812345678", "Nils", kIgnored));
    index.Update();
    EXPECT_TRUE(index.Find("0812345678").ignore);
    test::OverwriteKeepingTheTime(kNameBaseFile, Entry("0812345678", "Lisa"));
    index.Update();
    EXPECT_EQ(index.Find("0812345678").name, "Lisa");
    std::filesystem::rename(kNameBaseFile, "namnbas.old");
    index.Update();  // gone: created empty, as every reader does
    EXPECT_FALSE(index.Find("0812345678").found);
    EXPECT_EQ(Base(), "");
}

TEST_F(NameBaseIndexTest, AFileThatCannotBeReadEmptiesTheIndexAndIsLeftAlone) {
    WriteBase(Entry("0812345678", "Nils"));
    index.Update();
    std::filesystem::remove(kNameBaseFile);
    std::filesystem::create_directory(kNameBaseFile);
    EXPECT_EQ(IoErrorOf([this] { index.Update(); }), "kan inte l\xE4sa namnbas.dat: Is a directory");
    EXPECT_FALSE(index.Find("0812345678").found);
    EXPECT_TRUE(std::filesystem::is_directory(kNameBaseFile));
    std::filesystem::remove(kNameBaseFile);
    WriteBase(Entry("0812345678", "Nils"));
    index.Update();
    EXPECT_TRUE(index.Find("0812345678").found);
}

}  // namespace
}  // namespace ringlova
