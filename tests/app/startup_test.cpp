// The program's start: window creation with ringlova.pos, and the start-up
// sequence in a working directory, from an empty one to configured flags.
#include "app/program.h"

#include "core/call_decision.h"

#include "serial/comm32.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/about_window.h"
#include "ui/add_entry_dialog.h"
#include "ui/change_entry_dialog.h"
#include "ui/exit_confirmation.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/on_ring_dialog.h"
#include "ui/parts/message_box.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/settings_dialog.h"
#include "ui/text.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace ringlova {
namespace {

using namespace std::chrono_literals;

// Compared byte for byte with what the first start writes, so the CRLFs count, and \xE4 is the
// single CP1252 byte for ä. The hex escapes need no split literal, because the letter after each
// is not a hex digit.
const std::string kDefaultMain =
    "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n0\r\nMinimera=\r\n0\r\n"
    "Bakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";
const std::string kDefaultRing =
    "[OPTIONS2]\r\nVisa popupp:\r\n1\r\n5\r\nSpela ljud:\r\n1\r\nPLATS F\xD6R UT\xD6KNING\r\n"
    "\xC4ndra rubriken=\r\n1\r\nIgnorera skyddade nummer=\r\n0\r\n";

// Both values go in unchecked, so a test can pass " 1" or an empty line. MainIni("0", "0") gives
// exactly kDefaultMain.
std::string MainIni(const std::string& activate, const std::string& minimize) {
    return "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n" + activate +
           "\r\nMinimera=\r\n" + minimize + "\r\nBakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";
}

class StartupTest : public ::testing::Test {
protected:
    // Held() is reached through a free function and outlives the fixture, so it is cleared before
    // and after each test to keep one test's settings out of the next.
    StartupTest() { Held() = {}; }
    ~StartupTest() override {
        // program is null here when a test has already reset it, as the looping tests do.
        // Otherwise the port is stopped while the main window that owns Modem still exists.
        if (program) program->Main().Modem->StopComm();
        program.reset();
        Held() = {};
        TTrayIcon::OverrideShellAvailable(std::nullopt);
    }

    // Creates the windows and shows the main window, as the program entry does,
    // then lets the start-up timer fire.
    void StartProgram() {
        // The new Program is built before the assignment destroys the old one. A test that starts
        // several times therefore calls program.reset() first, so that two sets of windows never
        // exist together.
        program = std::make_unique<Program>(clock, player);
        program->Main().show();
        QElapsedTimer waited;
        waited.start();
        // Timer1 turning itself off is the sign that the start-up sequence has run. The 5000 ms
        // limit keeps a stuck start from hanging the test, and the assertion below tells the two
        // ways out of the loop apart.
        while (program->Main().Timer1->Enabled() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(program->Main().Timer1->Enabled());
    }

    TForm2& Main() { return program->Main(); }

    // The errors of the start: all of them in the one notice, none in a box
    // that waits for a click.
    QStringList StartupNotice() {
        QStringList texts;
        for (const std::string& text : program->Startup().Texts()) texts << FromCp1252(text);
        EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty()) << "nothing at start-up waits for a click";
        const TNoticeBox* notice = program->Startup().Notice();
        // With no errors there is no notice to look for. While Timer1 is still enabled the texts
        // are returned without checking the notice, so a test can also ask after only constructing
        // Program.
        if (texts.isEmpty() || Main().Timer1->Enabled()) return texts;
        EXPECT_TRUE(notice && notice->Showing());
        // The expectation above does not stop the test on a null notice, so the pointer is checked
        // again before it is used.
        if (notice) {
            for (const QString& text : texts) EXPECT_TRUE(notice->Text().contains(text)) << text.toStdString();
        }
        return texts;
    }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
};

TEST_F(StartupTest, FirstStartInAnEmptyDirectoryCreatesEveryFile) {
    StartProgram();
    // With no file to read, the design position 104, 220 is written out, and the window must stand
    // at that same point.
    EXPECT_EQ(dir.Read("ringlova.pos"), "[POSITION]\r\n104\r\n220\r\n");
    EXPECT_EQ(dir.Read("ringlova.ini"), kDefaultMain);
    EXPECT_EQ(dir.Read("ringning.ini"), kDefaultRing);
    EXPECT_TRUE(dir.Exists("ringlova.log"));
    EXPECT_EQ(dir.Read("ringlova.log"), "");
    EXPECT_TRUE(dir.Exists("namnbas.dat"));
    EXPECT_EQ(dir.Read("namnbas.dat"), "");
    EXPECT_FALSE(dir.Exists("Namnbas.tmp"));
    EXPECT_EQ(dir.Read("ringlova-block.ini"), "[block]\nprefix =\nunknown = 0\nquiet =\n");  // nothing on

    EXPECT_EQ(Main().pos(), QPoint(104, 220));
    EXPECT_FALSE(Main().Listening());
    EXPECT_FALSE(Main().isMinimized());
    EXPECT_EQ(Held().Main.InitString, "AT#CID=4");
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
    EXPECT_TRUE(Main().b2->isChecked());
    EXPECT_TRUE(Main().t1->isChecked());
    EXPECT_FALSE(Forms().Form8->isVisible());
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(StartupTest, EveryWindowIsCreatedOnceAndOnlyTheMainWindowIsShown) {
    StartProgram();
    const FormSet& f = Forms();
    EXPECT_EQ(f.Form2, &Main());
    EXPECT_TRUE(Main().isVisible());
    const QWidget* others[] = {f.Form3, f.Form4, f.Form7, f.Form8, f.Form9, f.Form10, f.Form11, f.Form13, f.Form14};
    for (const QWidget* w : others) {
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
    }
}

TEST_F(StartupTest, TheSavedPositionIsAppliedAndABadLineIsShown) {
    struct Case {
        std::string file;
        QPoint position;
        bool error;
    };
    // The first line is not checked, and the next two are left and top, applied one at a time. In
    // the fourth case 50 is applied before the empty line fails, which gives 50, 220. In the third
    // "abc" fails first, so the valid 600 is not applied either. A leading space, as in " 7", is
    // an error too.
    const Case cases[] = {
        {"[POSITION]\r\n-4\r\n600\r\n", {-4, 600}, false},
        {"anything at all\r\n10\r\n20\r\n", {10, 20}, false},
        {"[POSITION]\r\nabc\r\n600\r\n", {104, 220}, true},  // the failed one and those after keep the design
        {"[POSITION]\r\n50\r\n\r\n", {50, 220}, true},
        {"[POSITION]\r\n50\r\n 7\r\n", {50, 220}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("ringlova.pos", c.file);
        // StartProgram is not used: the constructor alone reads and applies the position, before
        // the window is shown.
        program = std::make_unique<Program>(clock, player);
        EXPECT_EQ(Main().pos(), c.position);
        EXPECT_EQ(StartupNotice().size(), c.error ? 1 : 0);
        EXPECT_EQ(dir.Read("ringlova.pos"), c.file);  // reading never rewrites it
        program.reset();
    }
}

TEST_F(StartupTest, OnlyExactlyOneStartsListening) {
    // The value is compared as text: spaces are not trimmed, and "11" does not pass for beginning
    // with 1.
    for (const char* value : {"1", "1 ", " 1", "11", "0", ""}) {
        SCOPED_TRACE(std::string("Aktivera=") + value);
        test::PtyPair modem("COM2", test::RunEvents);
        dir.Write("ringlova.ini", MainIni(value, "0"));
        StartProgram();
        const bool on = std::string(value) == "1";
        EXPECT_EQ(Main().Listening(), on);
        if (on)
            EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
        else
            EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");
        // The port is stopped and the program destroyed before modem goes out of scope at the end
        // of the pass, so the next pass opens a fresh pair under the same name.
        Main().Modem->StopComm();
        program.reset();
    }
}

TEST_F(StartupTest, OnlyExactlyOneStartsMinimised) {
    for (const char* value : {"1", "1 ", "01", ""}) {
        SCOPED_TRACE(std::string("Minimera=") + value);
        // Aktivera is 0, so no port is opened and the test needs no modem. "01" equals 1 as a
        // number but not as text.
        dir.Write("ringlova.ini", MainIni("0", value));
        StartProgram();
        EXPECT_EQ(Main().isMinimized(), std::string(value) == "1");
        program.reset();
    }
}

TEST_F(StartupTest, MinimisedAndListeningLivesInTheNotificationArea) {
    TTrayIcon::OverrideShellAvailable(true);
    test::PtyPair modem("COM2", test::RunEvents);
    dir.Write("ringlova.ini", MainIni("1", "1"));
    StartProgram();
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_TRUE(Main().Listening());
    EXPECT_TRUE(Main().TrayIcon1->Minimized());
    // Qt counts a merely minimised window as visible, so this shows that the window is hidden as
    // well as minimised.
    EXPECT_FALSE(Main().isVisible());  // no task-bar button
    EXPECT_TRUE(Main().TrayIcon1->Added());
    EXPECT_TRUE(dir.Exists("ringning.ini"));
}

// The component's text for COM2 as an ordinary file, and the reason beside it.
const QString kNotAPort =
    QStringLiteral("File handle is not a comm handle. \nKan inte öppna COM2: det är ingen serieport utan en vanlig fil.");

TEST_F(StartupTest, APortThatCannotOpenStillLeavesTheRunItsSettingsAndFiles) {
    dir.Write("ringlova.ini", MainIni("1", "0"));
    // The values differ from the defaults, 9 seconds against 5 and 1 against 0 for protected
    // numbers, so finding them in Held() proves the file was read after the port had failed.
    dir.Write("ringning.ini",
              "[OPTIONS2]\r\nVisa popupp:\r\n0\r\n9\r\nSpela ljud:\r\n0\r\nPLATS F\xD6R UT\xD6KNING\r\n"
              "\xC4ndra rubriken=\r\n0\r\nIgnorera skyddade nummer=\r\n1\r\n");
    dir.Write("namnbas.dat", ":0812345678\r\nNils\r\n0\r\n");
    // Port digit 2 leads to the name COM2 in the working directory, where an ordinary file now
    // makes the opening fail.
    dir.Write("COM2", "an ordinary file");
    StartProgram();
    EXPECT_EQ(StartupNotice(), QStringList{kNotAPort});
    EXPECT_FALSE(Main().Listening());
    EXPECT_EQ(Held().Ring.IgnoreProtected, "1");
    EXPECT_EQ(Held().Ring.PopupSeconds, "9");
    EXPECT_TRUE(dir.Exists("ringlova.log"));
    EXPECT_TRUE(Main().b2->isChecked());
    EXPECT_EQ(dir.Read("namnbas.dat"), ":0812345678\r\nNils\r\n0000000000~0\r\n");
}

TEST_F(StartupTest, WhenALaterStepFailsTooBothErrorsAreShownInOrder) {
    dir.Write("ringlova.ini", MainIni("1", "0"));
    dir.Write("COM2", "an ordinary file");
    // A directory under the file's name exists but can't be read as a file, which fails the name
    // base step after the port step has already failed.
    std::filesystem::create_directory("namnbas.dat");
    StartProgram();
    EXPECT_EQ(StartupNotice(), QStringList({kNotAPort, QStringLiteral("kan inte läsa namnbas.dat: Is a directory")}));
    // ringning.ini was absent, so the 5 shows that the ring settings got their defaults although
    // the port had failed.
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
}

// Links into a folder that is not there: every write to them fails.
void Unwritable(const char* name) { std::filesystem::create_symlink(std::string("borta/") + name, name); }

TEST_F(StartupTest, SettingsThatCannotBeWrittenAreHeldAsTheDefaultsAndAllErrorsShareOneNotice) {
    // A link into a missing folder reads as an absent file, so the program tries to create the
    // defaults, and that write fails too.
    for (const char* name : {"ringlova.pos", "ringlova.ini", "ringning.ini"}) Unwritable(name);
    StartProgram();
    const QStringList errors = StartupNotice();
    // Fatal, because the lines below index three entries. They also fix the order of the steps:
    // position, main settings, ring settings.
    ASSERT_EQ(errors.size(), 3) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("borta/ringlova.pos"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains(QStringLiteral("borta/ringlova.ini"))) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains(QStringLiteral("borta/ringning.ini"))) << errors[2].toStdString();
    EXPECT_EQ(Held().Main.InitString, "AT#CID=4");
    EXPECT_EQ(Held().Main.PortDigit, "2");
    EXPECT_EQ(Held().Ring.ShowPopup, "1");
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
    // The steps after them ran.
    EXPECT_TRUE(dir.Exists("ringlova.log"));
    EXPECT_TRUE(dir.Exists("namnbas.dat"));
    EXPECT_TRUE(Main().b2->isChecked());
}

TEST_F(StartupTest, AStartThatMeetsErrorsStillSetsUpTheModem) {
    test::PtyPair modem("COM2", test::RunEvents);
    dir.Write("ringlova.ini", MainIni("1", "0"));
    // ringlova.ini stays readable, so Aktivera=1 still applies. The two broken files give one
    // error each, and neither keeps the init string from being sent.
    for (const char* name : {"ringlova.pos", "ringning.ini"}) Unwritable(name);
    StartProgram();
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_TRUE(Main().Listening());
    EXPECT_EQ(StartupNotice().size(), 2);
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
}

TEST_F(StartupTest, ANameBaseWithOldSettingsLinesIsRewrittenOnce) {
    dir.Write("namnbas.dat", ":0812345678\r\nNils\r\n0\r\n");
    StartProgram();
    // The entry's third line, "0", becomes "0000000000~0", while the number and the name are kept.
    EXPECT_EQ(dir.Read("namnbas.dat"), ":0812345678\r\nNils\r\n0000000000~0\r\n");
}

TEST_F(StartupTest, RulesWithRubbishAreToldOnceAndTheValidLinesApply) {
    dir.Write("ringlova-block.ini", "[block]\nprefix = 0900, 09x9\nprefix = 0939\nfarg = bl\xC3\xA5\n");
    StartProgram();
    // With the other problems of the start, in its one notice.
    const QStringList notice = StartupNotice();
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice[0].contains(QStringLiteral("rad 2:"))) << notice[0].toStdString();
    EXPECT_TRUE(notice[0].contains(QStringLiteral("rad 4: okänd nyckel \"farg\""))) << notice[0].toStdString();
    EXPECT_FALSE(notice[0].contains(QStringLiteral("rad 3:")));
    EXPECT_EQ(Main().Decider().Rules().prefixes, std::vector<std::string>{"0939"});
    EXPECT_EQ(dir.Read("ringlova-block.ini"), "[block]\nprefix = 0900, 09x9\nprefix = 0939\nfarg = bl\xC3\xA5\n");
    const std::string call = "NMBR = 0939123456\r\n";
    // The bytes go straight to the receive handler, so the call needs no open port. Its number
    // begins with 0939, the one prefix in force.
    Main().ModemReceiveData(call.data(), static_cast<std::uint16_t>(call.size()));
    EXPECT_FALSE(Main().CallNotice->Showing());  // the same lines are not told again by the calls
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

}  // namespace
}  // namespace ringlova
