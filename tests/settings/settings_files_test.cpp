/*
 * Pins down the two settings files byte for byte and shows how they are read, written and
 * protected. The expected bytes are built from constants, and the fixture gives each test its own
 * folder, in which the functions under test and the checks meet under the same relative names.
 * Keys play no part in reading: values are taken from fixed line numbers, so the tests feed in
 * shifted, cut and oddly ended files. The last groups make reading or saving fail and check that
 * the old content still stands.
 */
#include "common/io_error.h"
#include "settings/settings_files.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace ringlova {
namespace {

// The default files exactly as they must stand on disk (CP1252, CR LF).
const std::string kShortMainFile =
    "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\n"
    "Aktivera=\r\n0\r\nMinimera=\r\n0\r\n";
const std::string kFullMainFile =
    kShortMainFile + "Bakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";
std::string RingFileWith(const std::string& reserved) {
    return "[OPTIONS2]\r\nVisa popupp:\r\n1\r\n5\r\nSpela ljud:\r\n1\r\n" + reserved +
           "\r\n\xC4ndra rubriken=\r\n1\r\nIgnorera skyddade nummer=\r\n0\r\n";
}

MainSettings Main(std::string port, std::string init, std::string search, std::string activate,
                  std::string minimize, std::string background, std::string textBox) {
    // Filled by position, so the order has to follow the members of MainSettings; all seven
    // arguments are strings and a swap would still compile.
    return MainSettings{port, init, search, activate, minimize, background, textBox};
}

void ExpectEqual(const MainSettings& got, const MainSettings& want) {
    EXPECT_EQ(got.PortDigit, want.PortDigit);
    EXPECT_EQ(got.InitString, want.InitString);
    EXPECT_EQ(got.SearchString, want.SearchString);
    EXPECT_EQ(got.ActivateAtStart, want.ActivateAtStart);
    EXPECT_EQ(got.MinimizeAtStart, want.MinimizeAtStart);
    EXPECT_EQ(got.BackgroundCode, want.BackgroundCode);
    EXPECT_EQ(got.TextBoxCode, want.TextBoxCode);
}

class SettingsFilesTest : public ::testing::Test {
protected:
    test::TempWorkDir dir;
};

TEST_F(SettingsFilesTest, DefaultFilesAreByteExact) {
    EXPECT_TRUE(MainSettingsMissing());
    EXPECT_TRUE(RingSettingsMissing());

    WriteMainDefaults(MainDefaults::Full);
    EXPECT_EQ(dir.Read(kMainSettingsFile), kFullMainFile);
    // Writing the short file over the full one shows that the content is replaced: colour lines
    // left at the end would break the comparison.
    WriteMainDefaults(MainDefaults::Short);
    EXPECT_EQ(dir.Read(kMainSettingsFile), kShortMainFile);

    WriteRingDefaults(kReservedLine);
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingFileWith("PLATS F\xD6R UT\xD6KNING"));
    WriteRingDefaults("standard.wav");
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingFileWith("standard.wav"));

    EXPECT_FALSE(MainSettingsMissing());
    EXPECT_FALSE(RingSettingsMissing());
    EXPECT_FALSE(dir.Exists("ringlova.ini.tmp"));
    EXPECT_FALSE(dir.Exists("ringning.ini.tmp"));
}

TEST_F(SettingsFilesTest, FullDefaultsLoadAsTheDefaultValues) {
    WriteMainDefaults(MainDefaults::Full);
    MainSettings main;
    // The number says how many values to take, in file order: 7 takes in the two colours, 5 stops
    // before them.
    LoadMainSettings(main, 7);
    ExpectEqual(main, Main("2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"));
    EXPECT_EQ(main.SearchString.size(), 6u);  // no blank after "="

    WriteRingDefaults(kReservedLine);
    RingSettings ring;
    LoadRingSettings(ring);
    EXPECT_EQ(ring.ShowPopup, "1");
    EXPECT_EQ(ring.PopupSeconds, "5");
    EXPECT_EQ(ring.PlaySound, "1");
    EXPECT_EQ(ring.Reserved, kReservedLine);
    EXPECT_EQ(ring.ChangeTitle, "1");
    EXPECT_EQ(ring.IgnoreProtected, "0");
}

TEST_F(SettingsFilesTest, LoadingFiveKeepsTheColoursInMemory) {
    dir.Write(kMainSettingsFile, kFullMainFile);
    // The x values have to be overwritten, while b5 and t6 differ from the b2 and t1 on disk, so a
    // colour read by mistake would show.
    MainSettings main = Main("x", "x", "x", "x", "x", "b5", "t6");
    LoadMainSettings(main, 5);
    ExpectEqual(main, Main("2", "AT#CID=4", "NMBR =", "0", "0", "b5", "t6"));

    // The short defaults have no colour lines: a full load reads them as empty.
    WriteMainDefaults(MainDefaults::Short);
    LoadMainSettings(main, 7);
    ExpectEqual(main, Main("2", "AT#CID=4", "NMBR =", "0", "0", "", ""));
}

struct PositionCase {
    const char* label;
    std::string bytes;
    MainSettings expected;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.label; }

class MainPositionTest : public SettingsFilesTest,
                         public ::testing::WithParamInterface<PositionCase> {};

TEST_P(MainPositionTest, ValuesAreKnownByTheirLineOnly) {
    dir.Write(kMainSettingsFile, GetParam().bytes);
    // Every member starts as x, so one that the load skipped would not pass as an empty value.
    MainSettings main = Main("x", "x", "x", "x", "x", "x", "x");
    LoadMainSettings(main, 7);
    ExpectEqual(main, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, MainPositionTest,
    ::testing::Values(
        PositionCase{"KeyLinesAreNotLookedAt",
                     "anything\r\nwhatever\r\n3\r\n\r\nATZ\r\nx\r\nRING \r\n-\r\n1\r\n-\r\n1\r\n"
                     "-\r\nb4\r\n-\r\nt5\r\n",
                     Main("3", "ATZ", "RING ", "1", "1", "b4", "t5")},
        PositionCase{"AnInsertedLineShiftsEveryLaterValue", "[OPTION]\r\nextra\r\n" + kFullMainFile.substr(10),
                     Main("Port=", "Init=", "Handle =", "Aktivera=", "Minimera=", "Bakgrundsf\xE4rg=",
                          "Textrutef\xE4rg=")},
        PositionCase{"LfOnlyLineEndsMakeOneLine",
                     "[OPTION]\nPort=\n2\nInit=\nAT#CID=4\nHandle =\nNMBR =\n",
                     Main("", "", "", "", "", "", "")},
        PositionCase{"EmptyFileReadsAsEmptyValues", "", Main("", "", "", "", "", "", "")},
        PositionCase{"ShortFileWithoutFinalLineEnd", "[OPTION]\r\nPort=\r\n4\r\nInit=\r\n AT Z ",
                     Main("4", " AT Z ", "", "", "", "", "")},
        PositionCase{"LoneCrEndsALineAndHighBytesAreKept",
                     "[OPTION]\rPort=\r1\rInit=\rAT\xE5\xE4\xF6\xFF\r",
                     Main("1", "AT\xE5\xE4\xF6\xFF", "", "", "", "", "")},
        PositionCase{"NothingAfterAnEndOfFileByte", "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT\x1A" "ZZ\r\n"
                                                    "Handle =\r\nNMBR =\r\n",
                     Main("2", "AT", "", "", "", "", "")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SettingsFilesTest, ReservedLineTextDoesNotChangeWhatLoads) {
    RingSettings fromReserved, fromWav;
    WriteRingDefaults(kReservedLine);
    LoadRingSettings(fromReserved);
    WriteRingDefaults("standard.wav");
    LoadRingSettings(fromWav);
    EXPECT_EQ(fromWav.Reserved, "standard.wav");
    EXPECT_EQ(fromWav.ShowPopup, fromReserved.ShowPopup);
    EXPECT_EQ(fromWav.PopupSeconds, fromReserved.PopupSeconds);
    EXPECT_EQ(fromWav.PlaySound, fromReserved.PlaySound);
    EXPECT_EQ(fromWav.ChangeTitle, fromReserved.ChangeTitle);
    EXPECT_EQ(fromWav.IgnoreProtected, fromReserved.IgnoreProtected);
}

TEST_F(SettingsFilesTest, ShortRingFileLoadsTheMissingValuesEmpty) {
    dir.Write(kRingSettingsFile, "[OPTIONS2]\r\nVisa popupp:\r\n0\r\n12");
    RingSettings ring{"x", "x", "x", "x", "x", "x"};
    LoadRingSettings(ring);
    EXPECT_EQ(ring.ShowPopup, "0");
    EXPECT_EQ(ring.PopupSeconds, "12");
    EXPECT_EQ(ring.PlaySound, "");
    EXPECT_EQ(ring.Reserved, "");
    EXPECT_EQ(ring.ChangeTitle, "");
    EXPECT_EQ(ring.IgnoreProtected, "");
}

TEST_F(SettingsFilesTest, SavesWriteTheGivenValuesOnTheirLines) {
    // A colour pick with port 3 in memory writes every value back unchanged.
    SaveMainSettings(Main("3", "AT#CID=1", "NMBR = ", "1", "0", "b5", ""));
    EXPECT_EQ(dir.Read(kMainSettingsFile),
              "[OPTION]\r\nPort=\r\n3\r\nInit=\r\nAT#CID=1\r\nHandle =\r\nNMBR = \r\n"
              "Aktivera=\r\n1\r\nMinimera=\r\n0\r\nBakgrundsf\xE4rg=\r\nb5\r\nTextrutef\xE4rg=\r\n\r\n");

    // Line 7 is always the reserved text; the seconds stand exactly as typed.
    SaveRingSettings(RingSettings{"0", "", "0", "standard.wav", "0", "1"});
    EXPECT_EQ(dir.Read(kRingSettingsFile),
              "[OPTIONS2]\r\nVisa popupp:\r\n0\r\n\r\nSpela ljud:\r\n0\r\nPLATS F\xD6R UT\xD6KNING\r\n"
              "\xC4ndra rubriken=\r\n0\r\nIgnorera skyddade nummer=\r\n1\r\n");

    MainSettings main;
    LoadMainSettings(main, 7);
    ExpectEqual(main, Main("3", "AT#CID=1", "NMBR = ", "1", "0", "b5", ""));
}

TEST_F(SettingsFilesTest, AnEmptyFileIsReadableAndEveryFlagIsOff) {
    dir.Write(kRingSettingsFile, "");
    ASSERT_FALSE(RingSettingsMissing());
    RingSettings ring{"1", "5", "1", "x", "1", "1"};
    LoadRingSettings(ring);
    EXPECT_FALSE(IsOn(ring.ShowPopup) || IsOn(ring.PlaySound) || IsOn(ring.ChangeTitle) ||
                 IsOn(ring.IgnoreProtected));
    EXPECT_EQ(ring.PopupSeconds, "");
    // Blanks around the 1 are not trimmed, so neither text counts as on.
    EXPECT_FALSE(IsOn(" 1"));
    EXPECT_FALSE(IsOn("1 "));
}

TEST_F(SettingsFilesTest, LoadingAFileThatCannotBeReadRaisesIoError) {
    // A folder under the file's name makes the read fail for root too, unlike taking away
    // permissions.
    std::filesystem::create_directory(kMainSettingsFile);
    MainSettings main;
    try {
        LoadMainSettings(main, 7);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("ringlova.ini: Is a directory"), std::string::npos) << e.what();
    }
    RingSettings ring;
    EXPECT_THROW(LoadRingSettings(ring), IoError);  // missing
}

// Settings kept elsewhere (a dotfiles folder) and linked into the working
// directory: every save goes to the linked file, which stays private.
TEST_F(SettingsFilesTest, SavesThroughALinkChangeTheLinkedFileAndKeepItsMode) {
    std::filesystem::create_directory("dotfiles");
    for (const char* file : {kMainSettingsFile, kRingSettingsFile}) {
        dir.Write(std::string("dotfiles/") + file, "old\r\n");
        std::filesystem::permissions(std::string("dotfiles/") + file, std::filesystem::perms::owner_read |
                                                                         std::filesystem::perms::owner_write);
        std::filesystem::create_symlink(std::string("dotfiles/") + file, file);
    }
    SaveMainSettings(Main("3", "ATZ", "NMBR =", "1", "0", "b4", "t2"));
    SaveRingSettings(RingSettings{"1", "7", "0", "", "1", "1"});

    MainSettings main;
    LoadMainSettings(main, 7);
    ExpectEqual(main, Main("3", "ATZ", "NMBR =", "1", "0", "b4", "t2"));
    for (const char* file : {kMainSettingsFile, kRingSettingsFile}) {
        SCOPED_TRACE(file);
        // Renaming a temporary file onto the link's own name would replace the link with a plain
        // file and leave the old text in dotfiles.
        EXPECT_TRUE(std::filesystem::is_symlink(file));
        EXPECT_NE(dir.Read(std::string("dotfiles/") + file), "old\r\n");
        EXPECT_EQ(std::filesystem::status(std::string("dotfiles/") + file).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    RingSettings ring;
    LoadRingSettings(ring);
    EXPECT_EQ(ring.PopupSeconds, "7");
    EXPECT_EQ(ring.IgnoreProtected, "1");
}

// File permissions need a user they apply to: root reads everything. CTest runs
// this suite again as another user (tests/support/as_other_user.sh).
class UnreadableSettingsTest : public SettingsFilesTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running. The effective user is asked because
        // that is the one file access goes by.
        if (::geteuid() == 0) GTEST_SKIP() << "root reads every file; run as another user";
    }
};

TEST_F(UnreadableSettingsTest, AreNeverTakenForMissingNorReplacedByDefaults) {
    dir.Write(kMainSettingsFile, kFullMainFile);
    dir.Write(kRingSettingsFile, RingFileWith("standard.wav"));
    ::chmod(kMainSettingsFile, 0200);
    ::chmod(kRingSettingsFile, 0200);
    // Mode 0200 lets the owner write but not read. Missing means that there is no file, so both
    // answers are no; a yes could lead a caller to write defaults over the user's settings.
    EXPECT_FALSE(MainSettingsMissing());
    EXPECT_FALSE(RingSettingsMissing());
    MainSettings main;
    try {
        LoadMainSettings(main, 7);
        // ADD_FAILURE goes on where FAIL would return, so the modes are still set back below,
        // which the last two reads need.
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(std::string(e.what()), "kan inte l\xE4sa ringlova.ini: Permission denied");
    }
    RingSettings ring;
    EXPECT_THROW(LoadRingSettings(ring), IoError);
    ::chmod(kMainSettingsFile, 0600);
    ::chmod(kRingSettingsFile, 0600);
    EXPECT_EQ(dir.Read(kMainSettingsFile), kFullMainFile);
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingFileWith("standard.wav"));
}

struct FailureCase {
    const char* label;
    void (*breakTemp)(const std::string& tempName);
    const char* reason;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

class SaveFailureTest : public SettingsFilesTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed save leaves the previous file whole instead of cut short.
TEST_P(SaveFailureTest, LeavesThePreviousFileIntact) {
    dir.Write(kMainSettingsFile, kFullMainFile);
    dir.Write(kRingSettingsFile, RingFileWith("standard.wav"));

    auto expectFailure = [&](auto save, const char* file) {
        const std::string temp = std::string(file) + ".tmp";
        // A failed save may leave the obstacle in place, and creating the link again would then
        // throw; it is made only when it is gone, so the second save of each file meets it too.
        if (!dir.Exists(temp)) GetParam().breakTemp(temp);
        try {
            save();
            ADD_FAILURE() << file << ": no error";
        } catch (const IoError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(file), std::string::npos) << text;
            EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
        }
    };
    expectFailure([] { SaveMainSettings(Main("1", "ATZ", "X", "1", "1", "b1", "t1")); }, "ringlova.ini");
    expectFailure([] { WriteMainDefaults(MainDefaults::Short); }, "ringlova.ini");
    expectFailure([] { SaveRingSettings(RingSettings{"0", "9", "0", "", "0", "0"}); }, "ringning.ini");
    expectFailure([] { WriteRingDefaults(kReservedLine); }, "ringning.ini");

    EXPECT_EQ(dir.Read(kMainSettingsFile), kFullMainFile);
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingFileWith("standard.wav"));
}

// A folder under the temporary name fails at opening. /dev/full can be opened but refuses the
// data, so that case passes only if the result of writing is checked before the old file is
// replaced.
INSTANTIATE_TEST_SUITE_P(
    SettingsFiles, SaveFailureTest,
    ::testing::Values(
        FailureCase{"TempIsADirectory",
                    [](const std::string& name) { std::filesystem::create_directory(name); },
                    "Is a directory"},
        FailureCase{"DiskFull",
                    [](const std::string& name) { std::filesystem::create_symlink("/dev/full", name); },
                    "No space left on device"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ringlova
