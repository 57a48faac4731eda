// "Välj modem..." in the settings dialog, driven as a user would, against the
// modem simulator on a pseudo-terminal behind a stable name of its own: the
// check runs in the background with its findings shown, and "Använd" writes
// the link COMn and the accepted command, which "&Spara" saves.
#include "tests/ui/settings_fixture.h"

#include "tests/support/qt_events.h"
#include "ui/modem_chooser.h"
#include "ui/text.h"

#include <QProgressBar>
#include <QTreeWidget>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

// Runs the modem chooser against a simulator process that PlugIn starts, one family of modem per
// test. Each test opens the settings dialog and then the chooser, clicks Prova, and in all but the
// closing test waits with Found until the background check has ended. The results are read from
// the chooser, the settings dialog and the COMn entries on disk. Relative names such as "sim-tty"
// and "COM3" count on the fixture having made its temporary directory the current one.
extern char** environ;

namespace ringlova::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ModemChooserTest : public SettingsUiTest {
protected:
    void SetUp() override {
        SettingsUiTest::SetUp();
        // Port 2 and AT#CID=4 differ from what the first test chooses, port 3 and AT+VCID=1, so a
        // value that was never written cannot pass for one that was.
        dir.Write(kMainSettingsFile, MainIni("2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"));
    }
    void TearDown() override {
        // Zero means no simulator was started. kill with pid 0 would signal the test's own process
        // group, so the check must stay. Waiting for the child reaps it and makes sure it is gone
        // before the base class tears down the rest.
        if (sim_ > 0) {
            ::kill(sim_, SIGTERM);
            ::waitpid(sim_, nullptr, 0);
        }
        SettingsUiTest::TearDown();
    }

    // The simulator of that family, its terminal behind a by-id name of its
    // own, as udev gives a USB modem one; the chooser lists it.
    void PlugIn(const char* family) {
        const char* argv[] = {MODEMSIM, "--family", family, "--link", "sim-tty", "--log", "sim.log", nullptr};
        // A failed ASSERT in here ends only PlugIn, not the test that called it. The argument list
        // must end in a null pointer, as posix_spawn requires.
        ASSERT_EQ(::posix_spawn(&sim_, MODEMSIM, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        // The spawn returns before the simulator has made its terminal; reading the link too early
        // would throw.
        ASSERT_TRUE(ProcessEventsUntil([] { return fs::is_symlink("sim-tty"); }));
        fs::create_directories("dev/serial/by-id");
        stableName_ = (dir.path() / "dev/serial/by-id/usb-Rostmodem_RM-56-if00").string();
        // The by-id name points at the terminal itself, not at "sim-tty", so it and device_ lead
        // to the same place and the chooser has two names to pick from.
        fs::create_symlink(fs::read_symlink("sim-tty"), stableName_);
        device_ = fs::read_symlink("sim-tty").string();
        chooser().ListDevices = [this] {
            return std::vector<TSerialDevice>{{device_, stableName_, "ROSTMODEM AB RM-56 USB (0572:1340)"}};
        };
    }
    TModemChooser& chooser() { return form10->Chooser(); }
    // True means that the check has ended, not that a modem answered: the silent family gets here
    // too. Events are processed while waiting, for at most 25 seconds.
    bool Found() { return ProcessEventsUntil([&] { return !chooser().Checking() && chooser().Prova->isEnabled(); }, 25s); }
    QString Findings() { return chooser().Findings->toPlainText(); }

    pid_t sim_ = 0;
    std::string stableName_, device_;
};

TEST_F(ModemChooserTest, UseWritesTheLinkAndTheCommandThatSaveKeeps) {
    PlugIn("vcid");
    form10->Installningar2Click();
    // Ticked but not saved: the file still says port 2, so COM3 below can only come from the
    // dialog's own button.
    form10->RadioButton3->click();
    form10->ValjModem->click();
    ASSERT_TRUE(chooser().isVisible());
    EXPECT_FALSE(chooser().isModal()) << "the settings dialog stays usable";
    EXPECT_EQ(chooser().PortNumber->currentText(), QStringLiteral("COM3")) << "the ticked port is offered";
    ASSERT_EQ(chooser().Devices->topLevelItemCount(), 1);
    EXPECT_EQ(chooser().Devices->topLevelItem(0)->text(2), QStringLiteral("ROSTMODEM AB RM-56 USB (0572:1340)"));
    EXPECT_EQ(chooser().Device->text(), FromCp1252(stableName_)) << "the stable name is the one chosen";
    EXPECT_FALSE(chooser().Anvand->isEnabled()) << "nothing to use before a check";

    chooser().Prova->click();
    EXPECT_FALSE(chooser().Prova->isEnabled()) << "the check runs in the background";
    ASSERT_TRUE(Found());
    EXPECT_TRUE(Findings().contains(QStringLiteral("Tillverkare (AT+GMI): ROSTMODEM AB"))) << Findings().toStdString();
    // The findings end with the accepted command, the same text that Anvand puts in Edit1 further
    // down.
    EXPECT_TRUE(Findings().endsWith(QStringLiteral("Init=AT+VCID=1"))) << Findings().toStdString();
    EXPECT_EQ(chooser().Progress->value(), chooser().Progress->maximum());
    ASSERT_TRUE(chooser().Anvand->isEnabled());

    chooser().Anvand->click();
    EXPECT_FALSE(chooser().isVisible());
    ASSERT_TRUE(fs::is_symlink("COM3"));
    EXPECT_EQ(fs::read_symlink("COM3").string(), stableName_);
    EXPECT_TRUE(form10->RadioButton3->isChecked());
    EXPECT_EQ(form10->Edit1->text(), QStringLiteral("AT+VCID=1"));
    EXPECT_EQ(dir.Read(kMainSettingsFile), MainIni("2", "AT#CID=4", "NMBR =", "0", "0", "b2", "t1"))
        << "nothing saved before Spara";

    form10->Spara->click();
    // The design's eleven lines, the new port and command in them (the colour
    // codes come from the main window's menus, which this test leaves alone).
    const std::vector<std::string> saved = Lines(dir.Read(kMainSettingsFile));
    const std::vector<std::string> expected = Lines(MainIni("3", "AT+VCID=1", "NMBR =", "0", "0", "b2", "t1"));
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(saved.begin(), saved.begin() + 11),
              std::vector<std::string>(expected.begin(), expected.begin() + 11));
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(ModemChooserTest, AnotherLinkIsReplacedAndAFileNeverIs) {
    PlugIn("cid");
    // A symbolic link may point at a device that does not exist, so no such modem is needed. Port
    // 2 is the one in the settings file, so the chooser offers COM2 without being told.
    fs::create_symlink("/dev/ttyACM7", "COM2");
    form10->Installningar2Click();
    form10->ValjModem->click();
    chooser().Prova->click();
    ASSERT_TRUE(Found());
    ASSERT_TRUE(chooser().Anvand->isEnabled());
    chooser().Anvand->click();
    EXPECT_EQ(fs::read_symlink("COM2").string(), stableName_);
    EXPECT_EQ(form10->Edit1->text(), QStringLiteral("AT#CID=1"));

    dir.Write("COM4", "a file of the user's");
    form10->ValjModem->click();
    // The index counts from zero: 3 is COM4, as the error text below confirms.
    chooser().PortNumber->setCurrentIndex(3);
    chooser().Prova->click();
    ASSERT_TRUE(Found());
    chooser().Anvand->click();
    EXPECT_EQ(dir.Read("COM4"), "a file of the user's");
    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("kan inte skriva COM4: "))) << errors.front().toStdString();
    EXPECT_TRUE(chooser().isVisible()) << "the choice is still there to make";
    // Port 2 is still ticked from the first round, so the refused COM4 did not reach the settings
    // dialog.
    EXPECT_TRUE(form10->RadioButton2->isChecked());
}

TEST_F(ModemChooserTest, AModemThatAnswersNothingCannotBeUsed) {
    PlugIn("silent");
    form10->Installningar2Click();
    form10->ValjModem->click();
    chooser().Prova->click();
    ASSERT_TRUE(Found());
    EXPECT_TRUE(Findings().contains(QStringLiteral("Inget svar på AT"))) << Findings().toStdString();
    EXPECT_FALSE(chooser().Anvand->isEnabled());
    EXPECT_FALSE(fs::exists("COM2"));
}

TEST_F(ModemChooserTest, ClosingStopsACheckThatIsRunning) {
    PlugIn("silent");
    form10->Installningar2Click();
    form10->ValjModem->click();
    chooser().Prova->click();
    // The test processes no events after the click, so the check has to count as running as soon
    // as Prova is pressed.
    ASSERT_TRUE(chooser().Checking());
    chooser().Stang->click();
    EXPECT_FALSE(chooser().isVisible());
    // Read without any waiting: closing must have ended the check by the time the click returns.
    EXPECT_FALSE(chooser().Checking());
    form10->Avbryt->click();
}

}  // namespace
}  // namespace ringlova::test
