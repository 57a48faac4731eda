// The lines besides the modem in the program: nothing without their file; a
// router's calls with no modem at all, through every step of a modem call;
// a refused connection told in a notice that does not block; the Linjer dialog.
#include "app/lines.h"
#include "app/program.h"

#include "core/call_log_file.h"
#include "core/locality.h"
#include "namebase/name_base_file.h"
#include "lines/line_settings.h"
#include "lines/lines_log.h"
#include "serial/comm32.h"
#include "tests/support/broker_client.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/monitor_server.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/lines_dialog.h"
#include "ui/lines_status.h"
#include "ui/main_window.h"
#include "ui/parts/message_box.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/text.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace ringlova {
namespace {

using test::MonitorServer;
using test::ProcessEventsUntil;

// No modem: the program does not listen at start.
const std::string kNoModemIni =
    "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n0\r\nMinimera=\r\n0\r\n"
    "Bakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";

// Runs the program in a working directory of its own, with a router played by a server on the
// loopback address. The constructor writes only the modem's settings; a test adds its files first
// and then calls StartProgram, since the lines are read from their file at the start. Program,
// server and widgets share the test's thread of events, so a test has to let events run until the
// effect shows before it checks it.
class LinesProgramTest : public ::testing::Test {
protected:
    LinesProgramTest() {
        Held() = {};
        dir.Write("ringlova.ini", kNoModemIni);
    }
    ~LinesProgramTest() override {
        program.reset();
        Held() = {};
    }
    void WriteMonitor(int port) {
        // The server chooses its port at run time, so the file is written once that is known. The
        // label is what the tests look for in the tray's tip and in the line's state.
        dir.Write(kLineSettingsFile,
                  "[callmonitor]\nhost = 127.0.0.1\nport = " + std::to_string(port) + "\nlabel = Routern\n");
    }
    // Start-up is over once Timer1 has been switched off, so the tests begin after that. An ASSERT
    // in a helper returns from the helper alone: a timeout marks the test as failed, but the
    // caller runs on.
    void StartProgram() {
        program = std::make_unique<Program>(clock, player);
        program->Main().show();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Main().Timer1->Enabled(); }, std::chrono::seconds(5)));
    }
    TForm2& Main() { return program->Main(); }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
};

TEST_F(LinesProgramTest, WithoutTheFileNothingChangesButTheMenuItem) {
    StartProgram();
    // isVisibleTo asks whether the view would show together with the window, so the answer is the
    // view's own and does not depend on the window being on the screen.
    EXPECT_FALSE(program->Lines().StatusView()->isVisibleTo(&Main()));
    EXPECT_FALSE(dir.Exists(kLinesLogFile));
    EXPECT_FALSE(Main().TrayIcon1->Tip().contains(QStringLiteral("Routern")));
    // "Linjer..." stands right before "Nätverk...", the menu's last item.
    const QList<QAction*> items = Main().Installningar->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[items.size() - 2]->text(), QStringLiteral("&Linjer..."));
    EXPECT_EQ(items.back()->text(), QStringLiteral("&Nätverk..."));
}

// Follows two calls from the router's raw lines to the log, the list, the title, the tray and the
// popup, while the modem is not listening. The first caller has a name and an area; the second is
// marked as ignored in the name base and must still be shown and logged.
TEST_F(LinesProgramTest, RouterCallsWithNoModemTakeEveryStepOfAModemCall) {
    dir.Write(kNameBaseFile, test::Entry("0812345678", "Nils Nilsson") + test::Entry("0701234567", "S\xE4ljare", test::kIgnored));
    dir.Write(kAreaCodeFile, "08   Stockholm\r\n070  Mobiltelefon\r\n");
    MonitorServer router;
    WriteMonitor(router.Port());
    StartProgram();
    EXPECT_FALSE(Main().Listening());
    // Two waits, because a connection counted by the server is not yet a line that the program
    // calls ready; the calls are sent after both.
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1; }));
    ASSERT_TRUE(ProcessEventsUntil([&] { return program->Lines().StatusView()->EntryText(0).contains(QStringLiteral("redo")); }));
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("\nRoutern: redo")));

    // The number comes in its international form and is looked up and logged in the national one:
    // +46812345678 becomes 0812345678, which is what the name base and the area code 08 match. In
    // the log its ten digits are filled out with three spaces to thirteen places.
    router.Send(MonitorServer::Line("RING;0;+46812345678;620;SIP0;"));
    router.Send(MonitorServer::Line("RING;1;0701234567;620;SIP0;"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return LoadLogLines().size() == 2; }));
    const auto log = LoadLogLines();
    EXPECT_EQ(log[0].substr(0, 13), "0812345678   ");
    EXPECT_NE(log[0].find("Nils Nilsson"), std::string::npos);
    EXPECT_NE(log[0].find("Stockholm"), std::string::npos);
    EXPECT_NE(log[1].find("S\xE4ljare"), std::string::npos);  // rejected, yet shown and logged
    // One line break means two lines: the list puts breaks between the calls and none after the
    // last.
    EXPECT_EQ(Main().Memo1->toPlainText().count(QLatin1Char('\n')), 1);
    // The title follows the latest call, even one from an ignored caller.
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Senaste: 0701234567"));
    // The tray's tip keeps the lines' states beside the last caller.
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("Routern: redo"))) << Main().TrayIcon1->Tip().toStdString();
    EXPECT_TRUE(Forms().Form8->isVisible());
    // An ignored caller on the modem is answered with ATA; a router line has no such means, and
    // the lines' log says so.
    EXPECT_NE(dir.Read(kLinesLogFile).find("cannot answer"), std::string::npos);
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// An extension that cannot start is told at the start and in its line's
// state; the router's calls come all the same.
TEST_F(LinesProgramTest, AnExtensionThatCannotStartKeepsNoOtherLineFromItsCalls) {
    // The expected texts are written in the program's own one-byte character set, as the start-up
    // messages are, and are converted before they are compared with what a widget shows.
    const struct {
        const char* what;
        std::string sip;  // the [sip] section's keys
        const char* told;
    } cases[] = {
        {"no password file", "user = 620\npassword_file = ringlova-sip.pwd\n",
         "kan inte l\xE4sa l\xF6senordsfilen ringlova-sip.pwd"},
        {"a value not allowed", "user = 620\ntransport = sctp\n", "ringlova-lines.ini: [sip] transport"},
        {"no user", "", "ringlova-lines.ini: [sip] user saknas"},
    };
    // Every case gets a new server, a new settings file and a new Program in the same directory,
    // so what the last case left behind has to be cleared by hand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorServer router;
        dir.Write(kLineSettingsFile, "[callmonitor]\nhost = 127.0.0.1\nport = " + std::to_string(router.Port()) +
                                         "\nlabel = Routern\n\n[sip]\nregistrar = 127.0.0.1\n" + c.sip +
                                         "label = Hemtelefon\n");
        // Emptied, so that the wait for exactly one log line below counts this case's call and not
        // an earlier one's.
        dir.Write(kCallLogFile, "");
        StartProgram();
        const std::vector<std::string>& errors = program->Startup().Texts();
        // One message, for the extension alone: the router's section is in order in all three
        // cases.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.told), std::string::npos) << errors[0];
        TLinesStatus& status = *program->Lines().StatusView();
        // The router has entry 0 and the extension entry 1. The router must reach its ready state
        // although the entry after it is off.
        ASSERT_TRUE(ProcessEventsUntil([&] { return status.EntryText(0).contains(QStringLiteral("redo")); }));
        EXPECT_TRUE(status.EntryText(1).startsWith(QStringLiteral("Hemtelefon: av (") + FromCp1252(c.told)))
            << status.EntryText(1).toStdString();
        EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("Routern: redo\nHemtelefon: av")));

        router.Send(MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return LoadLogLines().size() == 1; }));
        EXPECT_EQ(LoadLogLines()[0].substr(0, 13), "0812345678   ");
        EXPECT_NE(dir.Read(kLinesLogFile).find("Hemtelefon: not started: "), std::string::npos);
        // The dialog says that no password is kept, rather than that it is unchanged.
        TLinesDialog& dialog = *program->Lines().Dialog();
        dialog.LinjerClick();
        // Only the first case names a password file, and that file does not exist, so the field
        // says that none is saved. The other two name no file and leave the hint empty.
        EXPECT_EQ(dialog.SipPassword->placeholderText(),
                  c.sip.find("password_file") != std::string::npos ? QStringLiteral("inget sparat lösenord") : QString());
        dialog.Avbryt->click();
        // The program has to go before the next case writes its file, since the next StartProgram
        // must read that one from the start.
        program.reset();
    }
}

// Uses an ignored caller on purpose: it is the kind of call that makes the program send ATA, so a
// router call that leaked over to the modem would show as bytes on the port.
TEST_F(LinesProgramTest, BesideAListeningModemTheRouterCallsNeverTouchTheModem) {
    dir.Write(kNameBaseFile, test::Entry("0701234567", "S\xE4ljare", test::kIgnored));
    dir.Write("ringlova.ini",
              "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n1\r\n"
              "Minimera=\r\n0\r\nBakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n");
    // Made before the program starts, because Aktivera is 1 in this file and the port, number 2 in
    // the settings, is opened during start-up.
    test::PtyPair modem("COM2", test::RunEvents);
    MonitorServer router;
    WriteMonitor(router.Port());
    StartProgram();
    ASSERT_TRUE(Main().Listening());
    // Takes the start-up command off the line, so that the later check for silence sees only what
    // the router's call might cause.
    EXPECT_EQ(modem.ReceiveUntil("AT#CID=4\r"), "AT#CID=4\r");
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1; }));

    // A blocked caller on the router: shown and logged, and not a byte to the modem.
    router.Send(MonitorServer::Line("RING;0;0701234567;620;SIP0;"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return LoadLogLines().size() == 1; }));
    EXPECT_EQ(modem.ReceiveUntilQuiet(std::chrono::milliseconds(300)), "");  // ATA would come before the log line
    // The modem's own calls go on as ever: the same caller on it is answered.
    modem.Send("\r\nNMBR = 0701234567\r\n");
    EXPECT_EQ(modem.ReceiveUntil("ATA\r"), "ATA\r");
    ASSERT_TRUE(ProcessEventsUntil([&] { return LoadLogLines().size() == 2; }));
    // The modem is local to this test and goes before the fixture's program does, so the port is
    // closed while its other end still exists.
    Main().Modem->StopComm();
}

TEST_F(LinesProgramTest, ARouterCallIsPublishedWithItsKindAndLabel) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker (RINGLOVA_TEST_MQTT_PORT)";
    // The process number keeps test runs that share a broker from seeing each other's calls.
    const std::string topic = "lines-" + std::to_string(::getpid());
    dir.Write("ringlova-mqtt.ini", "[mqtt]\nhost = 127.0.0.1\nport = " + std::to_string(*port) + "\ntopic = " + topic +
                                       "\nclient_id = " + topic + "\n");
    test::BrokerClient wire(*port);
    // Subscribed before the program starts, so the call cannot be published while nobody is there
    // to receive it.
    wire.Subscribe(topic + "/call");
    MonitorServer router;
    WriteMonitor(router.Port());
    StartProgram();
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() == 1; }));
    router.Send(MonitorServer::Line("RING;0;0812345678;620;SIP0;"));
    const auto& got = wire.WaitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].Payload.find("\"source_kind\":\"callmonitor\""), std::string::npos) << got[0].Payload;
    EXPECT_NE(got[0].Payload.find("\"label\":\"Routern\""), std::string::npos) << got[0].Payload;
}

// A router that refuses is told in the notice and in the lines' log, both with the code #96*5*,
// and no message box is recorded. The program has finished starting before the notice is awaited,
// so the refusal does not hold up the start.
TEST_F(LinesProgramTest, ARefusedConnectionIsANoticeThatDoesNotBlock) {
    WriteMonitor(test::RefusingPort());
    StartProgram();
    TNoticeBox& notice = *program->Lines().Notice();
    ASSERT_TRUE(ProcessEventsUntil([&] { return notice.Showing(); }));
    EXPECT_TRUE(notice.Text().contains(QStringLiteral("#96*5*"))) << notice.Text().toStdString();
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    EXPECT_NE(dir.Read(kLinesLogFile).find("#96*5*"), std::string::npos);
}

TEST_F(LinesProgramTest, ASettingsFileThatIsRefusedIsToldAtStartAndTheProgramGoesOn) {
    // The port is above 65535, the highest there is. No label is given either, so the name Routern
    // in the state below is the one the program uses by default.
    dir.Write(kLineSettingsFile, "[callmonitor]\nhost = 127.0.0.1\nport = 99999\n");
    StartProgram();
    ASSERT_EQ(program->Startup().Texts().size(), 1u);
    EXPECT_NE(program->Startup().Texts()[0].find("ringlova-lines.ini: [callmonitor] port"), std::string::npos)
        << program->Startup().Texts()[0];
    // The line is shown off, and why.
    EXPECT_TRUE(program->Lines().StatusView()->EntryText(0).startsWith(
        QStringLiteral("Routern: av (ringlova-lines.ini: [callmonitor] port")))
        << program->Lines().StatusView()->EntryText(0).toStdString();
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// The dialog shows a file with a value it does not allow as written, the
// reason beside its source, so that saving mends it and loses nothing else.
TEST_F(LinesProgramTest, TheDialogShowsARefusedValueBesideItsSourceAndTheRestAsWritten) {
    // Only the transport is not allowed. The label is stored as UTF-8, so its two bytes for the
    // third letter must come back as one character in the field.
    dir.Write(kLineSettingsFile, "[callmonitor]\nhost = 192.168.178.1\nport = 1012\nlabel = Routern\n\n"
                                 "[sip]\nregistrar = 192.168.178.1\nuser = 620\ntransport = sctp\nlabel = K\xC3\xB6ket\n");
    StartProgram();
    TLinesDialog& dialog = *program->Lines().Dialog();
    dialog.LinjerClick();
    EXPECT_EQ(dialog.MonitorHost->text(), QStringLiteral("192.168.178.1"));
    // The reason belongs to the source it concerns: the router's section is correct, so its field
    // stays empty while the extension's names the transport.
    EXPECT_TRUE(dialog.MonitorResult->text().isEmpty()) << dialog.MonitorResult->text().toStdString();
    EXPECT_EQ(dialog.SipRegistrar->text(), QStringLiteral("192.168.178.1"));
    EXPECT_EQ(dialog.SipUser->text(), QStringLiteral("620"));
    EXPECT_EQ(dialog.SipLabel->text(), QStringLiteral("Köket"));
    EXPECT_TRUE(dialog.SipResult->text().contains(QStringLiteral("[sip] transport"))) << dialog.SipResult->text().toStdString();
    dialog.Avbryt->click();
}

TEST_F(LinesProgramTest, ASipPasswordFileOthersMayReadIsRefusedAndTheExtensionDoesNotStart) {
    dir.Write("sip.pwd", "hemligt\n");
    // The mode is set outright and not left to the umask: 0644 lets group and others read the
    // file, which is what gets it refused.
    ASSERT_EQ(::chmod("sip.pwd", 0644), 0);
    dir.Write(kLineSettingsFile, "[sip]\nregistrar = 127.0.0.1\nuser = 620\npassword_file = sip.pwd\n");
    StartProgram();
    ASSERT_EQ(program->Startup().Texts().size(), 1u);
    EXPECT_NE(program->Startup().Texts()[0].find("sip.pwd"), std::string::npos) << program->Startup().Texts()[0];
    // Its line says it is off, and why.
    const QString state = program->Lines().StatusView()->EntryText(0);
    // The section has no label, so the check looks for the state and the file's name and leaves
    // out what stands before the colon.
    EXPECT_TRUE(state.contains(QStringLiteral(": av (")) && state.contains(QStringLiteral("sip.pwd"))) << state.toStdString();
    // The file's name may be told but not its content, neither in the window nor in the log.
    EXPECT_EQ(state.indexOf(QStringLiteral("hemligt")), -1);
    EXPECT_EQ(dir.Read(kLinesLogFile).find("hemligt"), std::string::npos);
}

// One dialog goes through a failed test, a successful test and a save. What was typed for the
// tests is still in the fields when it is saved, which is why the router's port ends up in the
// file.
TEST_F(LinesProgramTest, TheDialogTestsWithoutSavingAndSavesThePasswordApart) {
    StartProgram();
    TLinesDialog& dialog = *program->Lines().Dialog();
    // Opened through the menu, where the item is next to last, so this also shows that the item
    // leads to the dialog.
    Main().Installningar->actions()[Main().Installningar->actions().size() - 2]->trigger();
    ASSERT_TRUE(dialog.isVisible());
    // With no settings file the fields hold the default ports.
    EXPECT_EQ(dialog.MonitorPort->text(), QStringLiteral("1012"));
    EXPECT_EQ(dialog.SipPort->text(), QStringLiteral("5060"));

    // Testa: a router that refuses, then one that answers; nothing is written.
    dialog.MonitorHost->setText(QStringLiteral("127.0.0.1"));
    dialog.MonitorPort->setText(QString::number(test::RefusingPort()));
    dialog.TestaMonitor->click();
    // The button is disabled while a test is running. Its return to enabled is the sign that the
    // result is in, both here and for the next test.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.TestaMonitor->isEnabled(); }));
    EXPECT_TRUE(dialog.MonitorResult->text().contains(QStringLiteral("#96*5*"))) << dialog.MonitorResult->text().toStdString();
    MonitorServer router;
    dialog.MonitorPort->setText(QString::number(router.Port()));
    dialog.TestaMonitor->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.TestaMonitor->isEnabled(); }));
    EXPECT_TRUE(dialog.MonitorResult->text().startsWith(QStringLiteral("Samtalsmonitorn svarar"))) << dialog.MonitorResult->text().toStdString();
    EXPECT_FALSE(dir.Exists(kLineSettingsFile));

    // Spara: the settings in their file, the password in one of the user's own.
    dialog.SipRegistrar->setText(QStringLiteral("127.0.0.1"));
    dialog.SipUser->setText(QStringLiteral("620"));
    dialog.SipPassword->setText(QStringLiteral("hemligt"));
    dialog.Spara->click();
    EXPECT_FALSE(dialog.isVisible());
    // Read back through the program's own reader, so the check holds for what a later start would
    // see.
    const LineSettings saved = ReadLineSettings();
    EXPECT_EQ(saved.CallMonitor.Port, router.Port());
    EXPECT_EQ(saved.Sip.User, "620");
    EXPECT_EQ(saved.Sip.PasswordFile, kSipPasswordFile);
    // The password gets its own file, ended by a line break, and the settings hold only that
    // file's name.
    EXPECT_EQ(dir.Read(kSipPasswordFile), "hemligt\n");
    struct stat st {};
    ASSERT_EQ(::stat(kSipPasswordFile, &st), 0);
    // Reading and writing for the owner and nothing for others. A wider mode such as 0644 would
    // get the file refused at the next start.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.Read(kLineSettingsFile).find("hemligt"), std::string::npos);
    EXPECT_EQ(dir.Read(kLinesLogFile).find("hemligt"), std::string::npos);
    // Saving started the lines anew.
    ASSERT_TRUE(ProcessEventsUntil([&] { return router.Clients() >= 1; }));
    dialog.LinjerClick();
    // A saved password is not put back into the field; the hint tells that there is one.
    EXPECT_EQ(dialog.SipPassword->text(), QString());
    EXPECT_EQ(dialog.SipPassword->placeholderText(), QStringLiteral("oförändrat"));
    dialog.Avbryt->click();
}

}  // namespace
}  // namespace ringlova
