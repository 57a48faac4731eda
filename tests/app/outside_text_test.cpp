// Names, numbers and localities from outside the program are shown as the
// characters they hold, whether they come from the name base with a call on
// the modem or from another computer through the broker: the pop-up's labels
// are pixel for pixel the plain text, and no label shows them as markup. A
// file name in the network dialog's result is shown the same way.
#include "app/network.h"
#include "app/program.h"

#include "core/call_log_file.h"
#include "core/clock.h"
#include "net/call_message.h"
#include "net/mqtt_settings.h"
#include "serial/comm32.h"
#include "tests/support/broker_client.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/plain_rendering.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/network_dialog.h"
#include "ui/parts/message_box.h"
#include "ui/parts/ttimer.h"
#include "ui/popup.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

using test::ProcessEventsUntil;

const std::string kListeningIni =
    "[OPTION]\r\nPort=\r\n2\r\nInit=\r\nAT#CID=4\r\nHandle =\r\nNMBR =\r\nAktivera=\r\n1\r\nMinimera=\r\n0\r\n"
    "Bakgrundsf\xE4rg=\r\nb2\r\nTextrutef\xE4rg=\r\nt1\r\n";
// Pop-up for 0 s (until clicked), no sound, the title changed.
const std::string kRingIni =
    "[OPTIONS2]\r\nVisa popupp:\r\n1\r\n0\r\nSpela ljud:\r\n0\r\nPLATS F\xD6R UT\xD6KNING\r\n"
    "\xC4ndra rubriken=\r\n1\r\nIgnorera skyddade nummer=\r\n0\r\n";

class OutsideTextTest : public ::testing::Test {
protected:
    OutsideTextTest() {
        Held() = {};
        dir.Write("ringning.ini", kRingIni);
    }
    ~OutsideTextTest() override {
        if (program) program->Main().Modem->StopComm();
        program.reset();
        Held() = {};
    }

    void StartProgram() {
        program = std::make_unique<Program>(clock, player);
        program->Main().show();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !program->Main().Timer1->Enabled(); }, std::chrono::seconds(5)));
    }

    // The pop-up shows the name plainly, and so does every label that holds it.
    void ExpectShownPlainly(const QString& name) {
        QLabel* label = Forms().Form8->Label2;
        ASSERT_TRUE(Forms().Form8->isVisible());
        ASSERT_EQ(label->text(), name);
        ASSERT_TRUE(test::MarkupWouldShow(*label, name));
        EXPECT_TRUE(test::ShowsPlainly(*label, name));
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* any = qobject_cast<QLabel*>(widget);
            if (any && any->text().contains(name)) {
                EXPECT_EQ(any->textFormat(), Qt::PlainText) << any->objectName().toStdString();
            }
        }
        EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
};

TEST_F(OutsideTextTest, ANameFromTheNameBase) {
    test::PtyPair modem("COM2", test::RunEvents);
    dir.Write("ringlova.ini", kListeningIni);
    std::string base;
    for (std::size_t i = 0; i < std::size(test::kMarkupNames); ++i)
        base += test::Entry("08123456" + std::to_string(10 + i), test::kMarkupNames[i].toStdString());
    dir.Write("namnbas.dat", base);
    StartProgram();
    ASSERT_NE(modem.ReceiveUntil("AT#CID=4\r").find("AT#CID=4"), std::string::npos);
    for (std::size_t i = 0; i < std::size(test::kMarkupNames); ++i) {
        SCOPED_TRACE(test::kMarkupNames[i].toStdString());
        const std::size_t before = dir.Read(kCallLogFile).size();
        modem.Send("RING\r\n\r\nNMBR = 08123456" + std::to_string(10 + i) + "\r\n\r\nRING\r\n");
        ASSERT_TRUE(ProcessEventsUntil([&] { return dir.Read(kCallLogFile).size() > before; }));
        ExpectShownPlainly(test::kMarkupNames[i]);
    }
}

TEST_F(OutsideTextTest, ANameFromTheBroker) {
    const auto port = test::TestBrokerPort();
    if (!port) GTEST_SKIP() << "no test broker";
    MqttSettings s = test::BrokerSettings(*port, "outside-text");
    s.Role = MqttRole::Display;
    WriteMqttSettings(s);
    StartProgram();
    ASSERT_TRUE(ProcessEventsUntil([this] { return dir.Read("ringlova-mqtt.log").find("connected to") != std::string::npos; }));
    test::ProcessEventsFor(std::chrono::milliseconds(200));  // the subscription
    test::BrokerClient wire(*port);
    for (const QString& name : test::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        const std::size_t before = dir.Read(kCallLogFile).size();
        QString quoted = name;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\\\""));
        wire.Publish(s.Topic + "/call", R"({"number":"0812345678","name":")" + quoted.toStdString() +
                                            R"(","locality":"<u>Solna</u>","time":")" +
                                            FormatIsoTime(SystemClock().Now()) + R"("})");
        ASSERT_TRUE(ProcessEventsUntil([&] { return dir.Read(kCallLogFile).size() > before; }));
        ExpectShownPlainly(name);
    }
}

// The dialog's result names the file that is wrong, as the user typed it.
TEST_F(OutsideTextTest, AFileNameInTheNetworkDialogsResult) {
    StartProgram();
    TNetworkDialog& dialog = *program->Network().Dialog();
    dialog.NatverkClick();
    for (const QString& name : test::kMarkupNames) {
        SCOPED_TRACE(name.toStdString());
        dialog.Host->setText(QStringLiteral("127.0.0.1"));
        dialog.Username->setText(QStringLiteral("anna"));
        dialog.PasswordFile->setText(name);
        dialog.Testa->click();
        QApplication::processEvents();  // laid out for its new text
        const QString shown = dialog.Result->text();
        ASSERT_TRUE(shown.contains(name)) << shown.toStdString();
        ASSERT_TRUE(test::MarkupWouldShow(*dialog.Result, shown));
        EXPECT_TRUE(test::ShowsPlainly(*dialog.Result, shown));
    }
    dialog.Avbryt->click();
}

}  // namespace
}  // namespace ringlova
