// The network in the program: nothing without its file, a refused password
// file shown and nothing started, a display that never touches its port and
// shows the calls it is sent, and the Nätverk dialog.
#include "app/network.h"
#include "app/program.h"

#include "core/call_log_file.h"
#include "net/call_message.h"
#include "net/mqtt_settings.h"
#include "serial/comm32.h"
#include "tests/support/broker_client.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/network_dialog.h"
#include "ui/network_indicator.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/panel_bar.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/lamp.h"
#include "ui/parts/message_box.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"
#include "ui/text.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sys/stat.h>

namespace ringlova {
namespace {

using test::ProcessEventsFor;
using test::ProcessEventsUntil;

// Runs the program with different network settings and checks what they do to the window, the
// tray, the log, the dialog and the modem's port. The tests write their files first and build the
// Program after that, since the settings are read at the start. Calls from other machines are
// played by a second client on a test broker, and tests that need a broker are skipped without
// one. Results arrive while events run, so a test waits for a file or a widget to show them; short
// fixed waits are used where there is nothing to see, as for a subscription.
const std::string kListeningIni =
    "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n1\r\nMinimera=\r\n0\r\n"
    "Bakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";

// A port on which nobody listens (the discard service is not run on test machines).
constexpr int kClosedPort = 9;

// The Program is not made by the constructor, because what a test wants to see depends on files
// that must exist before it. It can be dropped and started again within one test, in the same
// directory, as a second run of the program would be.
class NetworkProgramTest : public ::testing::Test {
protected:
    NetworkProgramTest() { Held() = {}; }
    ~NetworkProgramTest() override {
        // The pointer is empty in a test that was skipped or has already dropped its program.
        if (program) program->Main().Modem->StopComm();
        program.reset();
        Held() = {};
    }

    // Adds the section's heading, so a test passes only the keys below it.
    void WriteSettings(const std::string& body) { dir.Write(kMqttSettingsFile, "[mqtt]\n" + body); }

    // Returns once Timer1 is off, which marks the end of start-up. A timeout fails the test but
    // leaves only this helper.
    void StartProgram() {
        program = std::make_unique<Program>(clock, player);
        program->Main().show();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Main().Timer1->Enabled(); }, std::chrono::seconds(5)));
    }

    TForm2& Main() { return program->Main(); }

    // Collects the settings file and what the network writes beside it, such as its log and its
    // queue, so a test can tell that nothing was made.
    std::vector<std::string> NetworkFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // A search for the last match at or before position 0 can only succeed at the very
            // start, so this is a test for the prefix.
            if (name.rfind("ringlova-mqtt", 0) == 0) found.push_back(name);
        }
        return found;
    }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
};

// No file and a file with an empty host must come to the same: the modem listens as usual. The
// second file asks for the display role as well, which must have no effect while there is no host.
TEST_F(NetworkProgramTest, WithoutTheFileOrWithAnEmptyHostNothingChanges) {
    for (const char* settings : {"", "[mqtt]\nhost =\nrole = display\n"}) {
        SCOPED_TRACE(settings);
        // The empty string stands for no file at all, not for an empty file.
        if (*settings) dir.Write(kMqttSettingsFile, settings);
        // The settings open port 2 at the start, so the other end has to be there before the
        // program is.
        test::PtyPair modem("COM2", test::RunEvents);
        dir.Write("ringlova.ini", kListeningIni);
        StartProgram();
        EXPECT_TRUE(Main().Listening());
        EXPECT_FALSE(Main().DisplayOnly());
        // Builds a list with one name or none: the file the test wrote itself is the only one
        // allowed, and a log or a queue would make the lists differ.
        EXPECT_EQ(NetworkFiles(), std::vector<std::string>(*settings ? 1 : 0, kMqttSettingsFile));
        EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
        // The dialog's item ends the Inställningar menu.
        const QList<QAction*> items = Main().Installningar->actions();
        ASSERT_FALSE(items.isEmpty());
        EXPECT_EQ(items.back()->text(), QStringLiteral("&Nätverk..."));
        // The port is closed and the program dropped while this round's modem still exists; the
        // next round makes a new one under the same name.
        Main().Modem->StopComm();
        program.reset();
    }
}

// The file asks for the display role, which would normally keep the program off its port. As the
// password file is refused, nothing of the settings may take effect, the role included.
TEST_F(NetworkProgramTest, APasswordFileOthersCanReadIsRefusedAndNothingStarts) {
    dir.Write("l\xC3\xB6sen", "hemligt\n");
    // Set outright, so the outcome does not depend on the umask: with 0644, group and others may
    // read the file.
    ASSERT_EQ(::chmod("l\xC3\xB6sen", 0644), 0);
    WriteSettings("host = 127.0.0.1\nrole = display\nusername = anna\npassword_file = l\xC3\xB6sen\n");
    StartProgram();
    // In the notice of the start, which waits for nobody.
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    const std::vector<std::string>& errors = program->Startup().Texts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(FromCp1252(errors[0]).contains(QStringLiteral("lösen kan läsas av andra"))) << errors[0];
    EXPECT_FALSE(Main().DisplayOnly()) << "a refused network must not take the modem away";
    EXPECT_NE(dir.Read("ringlova-mqtt.log").find("network not started"), std::string::npos);
}

TEST_F(NetworkProgramTest, ADisplayNeverOpensItsPortEvenWhenToldToListen) {
    test::PtyPair modem("COM2", test::RunEvents);
    dir.Write("ringlova.ini", kListeningIni);
    // The role must hold without a broker too, so the port given is one where nobody answers.
    WriteSettings("host = 127.0.0.1\nport = " + std::to_string(kClosedPort) + "\nrole = display\n");
    StartProgram();
    EXPECT_TRUE(Main().DisplayOnly());
    EXPECT_FALSE(Main().Listening());
    EXPECT_FALSE(Main().Start->isEnabled());
    EXPECT_FALSE(Main().Start1->isEnabled());
    EXPECT_FALSE(Main().Lightoff->isEnabled());
    // Called directly, since a disabled button gives no clicks: the method itself has to refuse as
    // well.
    Main().StartClick();
    EXPECT_FALSE(Main().Listening());
    // Not even the start-up command AT#CID=4, which a listening program would send, may reach the
    // port.
    EXPECT_EQ(modem.ReceiveUntilQuiet(std::chrono::milliseconds(300)), "");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// A call published by another client must end up as one from the modem would: in the log, the
// list, the title and the popup. It is marked as rejected, yet the display must not start the
// timer that belongs to rejecting a caller.
TEST_F(NetworkProgramTest, ADisplayShowsACallFromTheBrokerAsALocalCall) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker";
    MqttSettings s = test::BrokerSettings(*port, "program-display");
    s.Role = MqttRole::Display;
    WriteMqttSettings(s);
    StartProgram();
    // The log is the outward sign that the connection is up; the call is published after it.
    ASSERT_TRUE(ProcessEventsUntil([this] { return dir.Read("ringlova-mqtt.log").find("connected to") != std::string::npos; }));
    test::BrokerClient wire(*port);
    // The time has to be fresh, because a call that is minutes old is logged and listed but brings
    // up no popup.
    const LocalDateTime now = SystemClock().Now();
    wire.Publish(s.Topic + "/call",
                 R"({"number":"0812345678","name":"Nils Nilsson","locality":"Stockholm",)"
                 R"("time":")" + FormatIsoTime(now) + R"(","rejected":true,"withheld":false})");
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dir.Read(kCallLogFile).empty(); }));
    // Composed with the program's own functions, so the test follows the log's layout without
    // repeating it.
    const std::string line =
        ComposeLogLine("0812345678", FormatLongTime(now), FormatShortDate(now), "Nils Nilsson", "Stockholm");
    // The file ends the line with a carriage return and a line feed, while the list shows the same
    // text without them.
    EXPECT_EQ(dir.Read(kCallLogFile), line + "\r\n");
    EXPECT_EQ(Main().Memo1->toPlainText().toStdString(), line);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Senaste: 0812345678"));
    EXPECT_TRUE(Forms().Form8->isVisible());
    EXPECT_FALSE(Main().ignoretimer->Enabled()) << "a display never rejects";
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// Both runs read the same settings file, so the second comes back to the broker as the client for
// which the call was kept. Between them a call is published while no display is connected.
TEST_F(NetworkProgramTest, ACallMadeWhileTheDisplayWasClosedIsShownWhenItStartsAgain) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker";
    MqttSettings s = test::BrokerSettings(*port, "program-away");
    s.Role = MqttRole::Display;
    WriteMqttSettings(s);
    StartProgram();
    ASSERT_TRUE(ProcessEventsUntil([this] { return dir.Read("ringlova-mqtt.log").find("connected to") != std::string::npos; }));
    ProcessEventsFor(std::chrono::milliseconds(200));  // the subscription
    program.reset();
    Held() = {};  // as in a new run

    test::BrokerClient wire(*port);
    wire.Publish(s.Topic + "/call", R"({"number":"031123456","time":")" + FormatIsoTime(SystemClock().Now()) + "\"}");
    // The broker hands the call on as soon as the display is back, here before
    // its start-up sequence has read ringning.ini: the call still follows that file.
    program = std::make_unique<Program>(clock, player);
    // A plain sleep and not a wait that runs events: the call can arrive and be queued, but no Qt
    // timer can fire, so start-up stays undone.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the call is posted
    // Makes sure that the order under test has come about. If start-up had already run, the rest
    // would pass without showing anything.
    ASSERT_TRUE(Main().Timer1->Enabled());
    QCoreApplication::sendPostedEvents();  // the posted call, before any timer
    program->Main().show();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dir.Read(kCallLogFile).empty(); }));
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Senaste: 031123456"));
    EXPECT_TRUE(Forms().Form8->isVisible());
    // Nine digits and four spaces fill the thirteen places of the number.
    EXPECT_EQ(dir.Read(kCallLogFile).substr(0, 13), "031123456    ");
}

// Tells apart two calls that are not ringing now. The broker's kept last call fills the title and
// the list but is not logged; a call ten minutes late is logged and listed but changes no title.
// Neither brings up the popup.
TEST_F(NetworkProgramTest, AnOldCallIsOnlyLoggedAndTheKeptLastCallOnlyFillsTitleAndList) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker";
    MqttSettings s = test::BrokerSettings(*port, "program-old");
    s.Role = MqttRole::Display;
    WriteMqttSettings(s);
    test::BrokerClient wire(*port);
    // Kept by the broker from before this display started.
    const LocalDateTime earlier{2026, 12, 1, 9, 30, 0};
    // Sent with the retain flag, so the broker hands it to a display that subscribes later.
    wire.Publish(s.Topic + "/last", R"({"number":"0701234567","name":"Kvar","time":")" + FormatIsoTime(earlier) +
                                        R"(","id":"kept-1","source":"pub"})",
                 true);
    StartProgram();
    const std::string kept = ComposeLogLine("0701234567", FormatLongTime(earlier), FormatShortDate(earlier), "Kvar",
                                            "");
    // The list is the first place where the kept call shows; once it is filled, the title, the
    // popup and the log can be checked.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Main().Memo1->toPlainText().isEmpty(); }));
    EXPECT_EQ(Main().Memo1->toPlainText().toStdString(), kept);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Senaste: 0701234567"));
    EXPECT_FALSE(Forms().Form8->isVisible()) << "a kept call is no ring";
    EXPECT_EQ(dir.Read(kCallLogFile), "") << "nor a new line in the log";

    // A call ten minutes old (a display that was away): the log and the list.
    const LocalDateTime tenMinutesAgo = [] {
        // Six hundred seconds are the ten minutes.
        std::time_t t = std::time(nullptr) - 600;
        std::tm tm{};
        ::localtime_r(&t, &tm);
        // The C library counts years from 1900 and months from 0, hence the two additions.
        return LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    }();
    wire.Publish(s.Topic + "/call",
                 R"({"number":"031123456","time":")" + FormatIsoTime(tenMinutesAgo) + R"(","id":"old-1","source":"pub"})");
    ASSERT_TRUE(ProcessEventsUntil([this] { return !dir.Read(kCallLogFile).empty(); }));
    // The message carries no name, so the line is expected with the text that stands for a missing
    // one and with an empty place.
    const std::string old = ComposeLogLine("031123456", FormatLongTime(tenMinutesAgo), FormatShortDate(tenMinutesAgo),
                                           "**** Inget namn ****", "");
    EXPECT_EQ(dir.Read(kCallLogFile), old + "\r\n");
    // The list now holds the kept call as well, so the line is searched for and not compared with
    // the whole text.
    EXPECT_NE(Main().Memo1->toPlainText().toStdString().find(old), std::string::npos);
    EXPECT_EQ(Main().windowTitle(), QStringLiteral("Senaste: 0701234567")) << "an old call changes no title";
    EXPECT_FALSE(Forms().Form8->isVisible());
    EXPECT_TRUE(player.Played().empty()) << "nor is it spoken";
    // An empty retained message makes the broker forget the one it kept, so nothing is left behind
    // on the topic.
    wire.Publish(s.Topic + "/last", "", true);
}

// Sends 300 calls from one source and then one call, twice, from another. The second source's call
// must get through in spite of the flood, and its repeat must not be logged.
TEST_F(NetworkProgramTest, AFloodFromOnePublisherDoesNotHoldBackAnothersCallAndRepeatsAreShownOnce) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker";
    MqttSettings s = test::BrokerSettings(*port, "program-flood");
    s.Role = MqttRole::Display;
    WriteMqttSettings(s);
    StartProgram();
    ASSERT_TRUE(ProcessEventsUntil([this] { return dir.Read("ringlova-mqtt.log").find("connected to") != std::string::npos; }));
    ProcessEventsFor(std::chrono::milliseconds(200));  // the subscriptions
    const std::string time = FormatIsoTime(SystemClock().Now());
    // Source and id are chosen separately, because they tell whose call it is and whether it has
    // been seen before.
    const auto message = [&](const std::string& number, const std::string& source, const std::string& id) {
        return R"({"number":")" + number + R"(","time":")" + time + R"(","source":")" + source + R"(","id":")" + id +
               "\"}";
    };
    test::BrokerClient wire(*port);
    std::vector<std::string> flood;
    // Each number from 0 to 299 makes an id of its own, so these calls are not repeats of one
    // another and only their quantity can hold them back.
    for (int i = 0; i < 300; ++i) flood.push_back(message("0812345678", "flooder", std::to_string(i)));
    wire.Flood(s.Topic + "/call", flood);
    wire.Publish(s.Topic + "/call", message("031123456", "kontoret", "k1"));
    wire.Publish(s.Topic + "/call", message("031123456", "kontoret", "k1"));  // the same call again
    ASSERT_TRUE(ProcessEventsUntil([this] { return dir.Read(kCallLogFile).find("031123456") != std::string::npos; }));
    // The first of the two calls ends the wait above; this gives the second time to reach the log,
    // should it be let through.
    ProcessEventsFor(std::chrono::milliseconds(300));
    const std::string log = dir.Read(kCallLogFile);
    std::size_t flooded = 0, real = 0;
    // Counts by searching on from one place after the last match, until nothing more is found.
    for (std::size_t at = log.find("0812345678"); at != std::string::npos; at = log.find("0812345678", at + 1)) ++flooded;
    for (std::size_t at = log.find("031123456"); at != std::string::npos; at = log.find("031123456", at + 1)) ++real;
    // A bound and not an exact number: a few calls from the flood may pass, but fewer than 30 of
    // the 300.
    EXPECT_LT(flooded, 30u) << "the flood reached the log";
    EXPECT_EQ(real, 1u) << "a repeat was logged";
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(NetworkProgramTest, TheNetworksStateShowsInTheWindowAndTheTrayAndARefusalInANotice) {
    const char* aclPort = std::getenv("RINGLOVA_TEST_MQTT_ACL_PORT");
    if (!aclPort) GTEST_SKIP() << "no broker with an access list";
    MqttSettings s = test::BrokerSettings(std::atoi(aclPort), "program-refused");
    // The broker for this test takes the connection but refuses what is published below this
    // topic, so the program is connected and refused at once. The process number keeps runs apart.
    s.Topic = "ringlova-acl-readonly/" + std::to_string(::getpid());
    WriteMqttSettings(s);
    StartProgram();
    TNetworkIndicator* indicator = program->Network().Indicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->parentWidget(), Main().StatusBar1);
    // As plain text, nothing in a message can be taken for markup.
    EXPECT_EQ(indicator->textFormat(), Qt::PlainText);
    ASSERT_TRUE(ProcessEventsUntil([&] { return indicator->text().contains(QStringLiteral("ansluten")); }));
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("Nätverk: ansluten")));
    // The window's own lines and the network's stand side by side in the tip.
    Main().CallKnown("0812345678", "Nils", "Stockholm");
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("\nSenaste: 0812345678 Nils\nNätverk: ansluten")))
        << Main().TrayIcon1->Tip().toStdString();

    // A call the access list refuses: told once, without a modal box, and kept.
    NetworkCall call;
    // Handed straight to the publisher, so the test needs neither a modem nor an incoming call.
    call.Number = "0812345678";
    call.Name = "Nils";
    call.Time = SystemClock().Now();
    program->Network().Publisher().PublishCall(call);
    ASSERT_TRUE(ProcessEventsUntil([&] { return program->Network().Notice()->Showing(); }));
    const QString expected = QStringLiteral("brokern tar inte emot samtal på ") + QString::fromStdString(s.Topic) +
                             QStringLiteral("/call: not authorized");
    EXPECT_TRUE(program->Network().Notice()->Text().contains(expected)) << program->Network().Notice()->Text().toStdString();
    EXPECT_TRUE(indicator->text().contains(QStringLiteral("vägrad")));
    EXPECT_TRUE(indicator->toolTip().contains(expected));
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(expected));
    EXPECT_TRUE(Main().TrayIcon1->Tip().contains(QStringLiteral("Senaste: 0812345678 Nils")));
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty()) << "no modal box";
    // The refused call stays in the queue's file and is not dropped.
    EXPECT_NE(dir.Read("ringlova-mqtt.queue").find("0812345678"), std::string::npos);
}

// Takes one dialog through a row of saves and refusals. Each step starts from the file that the
// one before it left, so the order matters: a step moved or taken out changes what the later ones
// find in the fields.
TEST_F(NetworkProgramTest, TheDialogEditsTheFileAndTheNetworkFollowsWhenSaved) {
    StartProgram();
    QAction* item = Main().Installningar->actions().back();
    item->trigger();
    TNetworkDialog* dialog = nullptr;
    // Looks for a visible dialog among the open windows and does not ask the network for it, so it
    // shows that the menu item opened one.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<TNetworkDialog*>(w); d && d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    // With no file the fields show the defaults: port 1883, the topic ringlova and the publishing
    // role.
    EXPECT_EQ(dialog->Port->text(), QStringLiteral("1883"));
    EXPECT_EQ(dialog->Topic->text(), QStringLiteral("ringlova"));
    EXPECT_TRUE(dialog->RolePublish->isChecked());

    dialog->Host->setText(QStringLiteral("127.0.0.1"));
    dialog->Port->setText(QString::number(kClosedPort));
    EXPECT_TRUE(dialog->HomeAssistant->isEnabled());
    dialog->RoleDisplay->setChecked(true);
    EXPECT_FALSE(dialog->HomeAssistant->isEnabled()) << "a display has no calls for a sensor";
    dialog->ClientId->setText(QStringLiteral("köket"));
    dialog->Spara->click();
    EXPECT_FALSE(dialog->isVisible());
    const auto saved = ReadMqttSettings();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Host, "127.0.0.1");
    EXPECT_EQ(saved->Role, MqttRole::Display);
    // The file holds the name as UTF-8, two bytes for the letter that is one character in the
    // field.
    EXPECT_EQ(saved->ClientId, "k\xC3\xB6ket");
    // The role takes effect on saving, without a restart; saving the other role below gives the
    // Start item back.
    EXPECT_TRUE(Main().DisplayOnly());

    item->trigger();
    EXPECT_EQ(dialog->ClientId->text(), QStringLiteral("köket"));
    dialog->RolePublish->setChecked(true);
    dialog->Spara->click();
    EXPECT_FALSE(Main().DisplayOnly());
    EXPECT_TRUE(Main().Start->isEnabled());

    // Client certificate, line and protocol; a key the file has and the
    // dialog does not show (label) is written back as it was.
    for (const char* name : {"ca.pem", "klient.pem", "klient.key"}) dir.Write(name, "x\n");
    // Changes the file behind the closed dialog: it takes the settings as saved, sets the label
    // and writes them again. The dialog has to read the file anew when it opens to be able to keep
    // that label.
    WriteMqttSettings([] {
        MqttSettings s = *ReadMqttSettings();
        s.Label = "Kontoret";
        return s;
    }());
    item->trigger();
    dialog->CaFile->setText(QStringLiteral("ca.pem"));
    dialog->CertFile->setText(QStringLiteral("klient.pem"));
    dialog->KeyFile->setText(QStringLiteral("klient.key"));
    dialog->Lines->setText(QStringLiteral("kontoret"));
    dialog->Mqtt311->setChecked(true);
    dialog->Spara->click();
    EXPECT_FALSE(dialog->isVisible()) << dialog->Result->text().toStdString();
    auto withCertificate = ReadMqttSettings();
    ASSERT_TRUE(withCertificate);
    EXPECT_EQ(withCertificate->CertFile, "klient.pem");
    EXPECT_EQ(withCertificate->KeyFile, "klient.key");
    EXPECT_EQ(withCertificate->Line, "kontoret");
    EXPECT_TRUE(withCertificate->Mqtt311);
    EXPECT_EQ(withCertificate->Label, "Kontoret");
    item->trigger();
    EXPECT_EQ(dialog->CertFile->text(), QStringLiteral("klient.pem"));
    // Leaves a certificate without its key. Such a pair must not be saved, so the dialog stays
    // open and names the missing setting.
    dialog->KeyFile->clear();
    dialog->Spara->click();
    EXPECT_TRUE(dialog->isVisible()) << "a certificate without its key";
    EXPECT_TRUE(dialog->Result->text().contains(QStringLiteral("key_file"))) << dialog->Result->text().toStdString();
    // Empties the rest of the certificate's settings and the line; the key is already gone, so the
    // save is accepted and the password steps start without TLS.
    for (QLineEdit* field : {dialog->CaFile, dialog->CertFile, dialog->Lines}) field->clear();
    dialog->Mqtt311->setChecked(false);
    dialog->Spara->click();
    EXPECT_FALSE(dialog->isVisible()) << dialog->Result->text().toStdString();

    // A password file others can read is said in the dialog, and nothing is saved.
    item->trigger();
    dir.Write("l\xC3\xB6sen", "hemligt\n");
    ASSERT_EQ(::chmod("l\xC3\xB6sen", 0644), 0);
    dialog->PasswordFile->setText(QStringLiteral("lösen"));
    dialog->Spara->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->Result->text().contains(QStringLiteral("kan läsas av andra"))) << dialog->Result->text().toStdString();
    // Still the value from the last accepted save, although the field holds the refused file's
    // name.
    EXPECT_EQ(ReadMqttSettings()->PasswordFile, "");

    // A password typed in goes to a file of the user's own, and is not shown again.
    dialog->PasswordFile->clear();
    // With the password file's field empty and a password typed in, the program picks its default
    // file and writes that name into the settings.
    dialog->Username->setText(QStringLiteral("anna"));
    dialog->Password->setText(QStringLiteral("hemligt"));
    dialog->Spara->click();
    EXPECT_FALSE(dialog->isVisible()) << dialog->Result->text().toStdString();
    EXPECT_EQ(ReadMqttSettings()->PasswordFile, kDefaultPasswordFile);
    EXPECT_EQ(dir.Read(kDefaultPasswordFile), "hemligt\n");
    struct stat st {};
    ASSERT_EQ(::stat(kDefaultPasswordFile, &st), 0);
    // Only the owner may read or write it, so the program's own check for files that others can
    // read will accept it.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.Read(kMqttSettingsFile).find("hemligt"), std::string::npos);
    item->trigger();
    EXPECT_EQ(dialog->Password->text(), QString());
    EXPECT_EQ(dialog->Password->placeholderText(), QStringLiteral("oförändrat"));

    // An empty host switches the network off but leaves the file in place: it can still be read,
    // and says that it is not enabled.
    dialog->Host->clear();
    dialog->Spara->click();
    EXPECT_FALSE(ReadMqttSettings()->Enabled());
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// The password file's name is a symbolic link to another file of the user's. A no must leave link,
// target and settings as they were; a yes must replace the link itself and still leave its target
// alone.
TEST_F(NetworkProgramTest, APasswordGoesOverALinkOnlyWhenTheUserSaysSoAndNeverThroughIt) {
    StartProgram();
    TNetworkDialog& dialog = *program->Network().Dialog();
    dir.Write("viktig", "the user's own file\nnot a password\n");
    std::filesystem::create_symlink("viktig", "pwd");
    // Opens the dialog and fills it in. Needed again after a successful save, since that closes
    // the dialog.
    const auto fillIn = [&] {
        dialog.NatverkClick();
        dialog.Host->setText(QStringLiteral("127.0.0.1"));
        dialog.Port->setText(QString::number(kClosedPort));
        dialog.PasswordFile->setText(QStringLiteral("pwd"));
        dialog.Password->setText(QStringLiteral("hemligt"));
    };

    fillIn();
    // Set before the click, because the question is put and answered while the click is being
    // handled.
    MessageBoxSeam::SetNextAnswer(MsgAnswer::No);
    dialog.Spara->click();
    const QStringList asked = MessageBoxSeam::TakeQuestions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("symbolisk länk"))) << asked[0].toStdString();
    EXPECT_TRUE(dialog.isVisible()) << "saved without the password";
    EXPECT_TRUE(std::filesystem::is_symlink("pwd"));
    EXPECT_EQ(dir.Read("viktig"), "the user's own file\nnot a password\n");
    // The settings are held back together with the password; saved alone, they would name a
    // password file that the user had declined to write.
    EXPECT_FALSE(ReadMqttSettings());

    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    // The refused save left the dialog open with its fields filled, so a second click is enough.
    dialog.Spara->click();
    EXPECT_EQ(MessageBoxSeam::TakeQuestions().size(), 1);
    EXPECT_FALSE(dialog.isVisible()) << dialog.Result->text().toStdString();
    // The name is now an ordinary file holding the password, and the file that it pointed to still
    // has its two lines.
    EXPECT_FALSE(std::filesystem::is_symlink("pwd"));
    EXPECT_EQ(dir.Read("pwd"), "hemligt\n");
    EXPECT_EQ(dir.Read("viktig"), "the user's own file\nnot a password\n");

    // Our own file now: the next password goes over it without a question.
    fillIn();
    // Replaces the text from the helper, so the new content shows that this save wrote the file.
    // No answer is prepared, as no question may come.
    dialog.Password->setText(QStringLiteral("nytt"));
    dialog.Spara->click();
    EXPECT_TRUE(MessageBoxSeam::TakeQuestions().isEmpty());
    EXPECT_EQ(dir.Read("pwd"), "nytt\n");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

// A value the file does not allow is told in the dialog, and everything else
// is shown as written: mending it there and saving loses nothing.
TEST_F(NetworkProgramTest, TheDialogShowsARefusedFileAsWrittenAndSavingMendsIt) {
    // The port is the only value not allowed, being above 65535. Topic, role and lines are correct
    // and must survive a save in which just the port is changed.
    dir.Write(kMqttSettingsFile, "[mqtt]\nhost = broker.hemma\nport = 99999\ntopic = hus/telefon\nrole = display\n"
                                 "lines = kok, kontor\n");
    StartProgram();
    TNetworkDialog& dialog = *program->Network().Dialog();
    dialog.NatverkClick();
    EXPECT_EQ(dialog.Host->text(), QStringLiteral("broker.hemma"));
    EXPECT_TRUE(dialog.Result->text().contains(QStringLiteral("port"))) << dialog.Result->text().toStdString();
    dialog.Port->setText(QString::number(kClosedPort));
    dialog.Spara->click();
    EXPECT_FALSE(dialog.isVisible()) << dialog.Result->text().toStdString();
    const std::optional<MqttSettings> saved = ReadMqttSettings();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Port, kClosedPort);
    EXPECT_EQ(saved->Topic, "hus/telefon");
    EXPECT_EQ(saved->Role, MqttRole::Display);
    // The value is split at the comma and the space after it is dropped, which gives two names.
    EXPECT_EQ(saved->Lines, (std::vector<std::string>{"kok", "kontor"}));
}

// Tries the Testa button on a port that is not allowed, one where nobody answers, and, where the
// environment provides them, a plain broker and one with TLS. The dialog is cancelled at the end,
// so none of it may have reached the disk.
TEST_F(NetworkProgramTest, TheDialogsTestSaysWhetherTheBrokerAnswers) {
    StartProgram();
    TNetworkDialog& dialog = *program->Network().Dialog();
    dialog.NatverkClick();
    dialog.Host->setText(QStringLiteral("127.0.0.1"));
    // A port of 0 is turned down before a connection is tried, so the reason is there as soon as
    // the click returns.
    dialog.Port->setText(QStringLiteral("0"));
    dialog.Testa->click();
    EXPECT_TRUE(dialog.Result->text().contains(QStringLiteral("port"))) << dialog.Result->text().toStdString();

    dialog.Port->setText(QString::number(kClosedPort));
    dialog.Testa->click();
    // The button stays disabled as long as the attempt lasts, so its return means that the text
    // below belongs to this attempt.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Testa->isEnabled(); }));
    EXPECT_TRUE(dialog.Result->text().startsWith(QStringLiteral("Ingen anslutning: 127.0.0.1:9: "))) << dialog.Result->text().toStdString();

    if (const auto port = test::TestBrokerPort()) {
        dialog.Port->setText(QString::number(*port));
        dialog.Testa->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Testa->isEnabled(); }));
        EXPECT_EQ(dialog.Result->text(), QStringLiteral("Anslutningen fungerar."));
    }
    // TLS with a password typed in and not saved.
    const char* tlsPort = std::getenv("RINGLOVA_TEST_MQTTS_PORT");
    const char* credentials = std::getenv("RINGLOVA_TEST_MQTT_DIR");
    // Both are needed: the port to connect to, and the folder with the authority's certificate and
    // the password.
    if (tlsPort && credentials) {
        const std::string folder = credentials;
        dialog.Port->setText(QString::fromLatin1(tlsPort));
        dialog.CaFile->setText(QString::fromStdString(folder + "/ca.pem"));
        dialog.Username->setText(QStringLiteral("ringlova"));
        std::string password;
        // Reads the first line without its line break, which would otherwise become part of the
        // password.
        std::getline(std::ifstream(folder + "/password"), password);
        dialog.Password->setText(QString::fromStdString(password));
        dialog.Testa->click();
        ASSERT_TRUE(ProcessEventsUntil([&] { return dialog.Testa->isEnabled(); }));
        EXPECT_EQ(dialog.Result->text(), QStringLiteral("Anslutningen fungerar."));
    }
    dialog.Avbryt->click();
    // An empty result means that there is no settings file, even after tests that connected.
    EXPECT_FALSE(ReadMqttSettings()) << "a test saves nothing";
    EXPECT_FALSE(dir.Exists(kDefaultPasswordFile));
}

}  // namespace
}  // namespace ringlova
