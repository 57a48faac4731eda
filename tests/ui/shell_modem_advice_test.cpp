// The main window's advice about a modem that seems to work and does not, on
// real pseudo-terminals: a port where nothing answers the initialisation
// string, and a modem that rings and rings without a number.
#include "ui/modem_advice.h"

#include "core/init_reply_watch.h"
#include "settings/hidden_notices.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/parts/lamp.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/ttimer.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <chrono>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

// Adds a modem on COM2 that says only what a test sends. The pair is a member of this class, so it
// goes before the form in the base class does. The destructor therefore closes the port first,
// while the other end still exists.
class ModemAdviceTest : public test::MainWindowFixture {
protected:
    ~ModemAdviceTest() override { form->Modem->StopComm(); }

    void Listen() {
        form->StartClick();
        // Searches for the string instead of comparing the whole, so bytes received ahead of it do
        // no harm.
        ASSERT_NE(modem.ReceiveUntil("AT#CID=4\r").find("AT#CID=4\r"), std::string::npos);
        ASSERT_TRUE(form->Listening());
    }
    QString LampHint() const { return form->Lighton->toolTip(); }

    test::PtyPair modem{"COM2", test::RunEvents};
};

TEST_F(ModemAdviceTest, APortWhereNothingAnswersSaysSoAndListeningGoesOn) {
    Listen();
    // Silence is not judged until the watch time has passed, so the lamp starts without a warning.
    EXPECT_FALSE(form->Advice->LampWarns());
    // Nothing answers: the watch time passes (the timer fires just after it).
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->ModemNotice->Showing(); }, 10s));
    const QString text = form->ModemNotice->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("Inget svarade på initieringssträngen \"AT#CID=4\" på COM2")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Välj modem...\""))) << text.toStdString();
    EXPECT_TRUE(form->Advice->LampWarns());
    EXPECT_EQ(LampHint(), QStringLiteral("Modemet svarar inte. Slå av Ringlova"));
    EXPECT_TRUE(form->Listening());
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty()) << "a notice, not a box that waits";

    // Calls still come; and once the modem answers a new initialisation, the
    // lamp is green again.
    modem.Send("\r\nRING\r\n\r\nNMBR = 0812345678\r\n");
    // A line in the log shows that the call was handled although the lamp warns.
    ASSERT_TRUE(ProcessEventsUntil([&] { return dir.Read("ringlova.log").size() > 0; }));
    form->InitialiseraClick();
    ASSERT_NE(modem.ReceiveUntil("AT#CID=4\r").find("AT#CID=4\r"), std::string::npos);
    // The answer to the new initialisation is what takes the warning back; the call received
    // before it is not waited on for that.
    modem.Send("\r\nOK\r\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->Advice->LampWarns(); }));
    EXPECT_EQ(LampHint(), QStringLiteral("Slå av Ringlova"));
}

TEST_F(ModemAdviceTest, AModemThatAnswersInTimeGivesNoAdvice) {
    // The second reply begins with the command itself, as a modem with echo on sends it back. The
    // OK after it must still be found.
    for (const char* reply : {"\r\nOK\r\n", "AT#CID=4\r\r\n\r\nOK\r\n"}) {
        Listen();
        modem.Send(reply);
        // The timer also goes off when the watch time runs out, so its stopping alone proves
        // nothing. The missing notice and the unchanged lamp below tell an answer from a timeout.
        ProcessEventsUntil([&] { return !form->Advice->InitReplyTimer->Enabled(); }, 5s);
        ProcessEventsFor(200ms);
        EXPECT_FALSE(form->ModemNotice->Showing());
        EXPECT_FALSE(form->Advice->LampWarns());
        form->StopClick();
        EXPECT_FALSE(form->Advice->InitReplyTimer->Enabled()) << "stopping ends the watch";
    }
}

TEST_F(ModemAdviceTest, RingsWithoutANumberAreExplainedOncePerRun) {
    Listen();
    // The reply is kept, as the notice quotes it further down: "AT#CID=4" var: OK.
    modem.Send("\r\nOK\r\n");
    modem.Send("\r\nRING\r\n");
    modem.Send("\r\nRING\r\n");
    ProcessEventsFor(300ms);
    EXPECT_EQ(form->Advice->RingsNotice(), nullptr) << "two rings are no sign yet";
    modem.Send("\r\nRING\r\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->Advice->RingsNotice() && form->Advice->RingsNotice()->isVisible(); }));
    QMessageBox& notice = *form->Advice->RingsNotice();
    EXPECT_FALSE(notice.isModal());
    // The text quotes the modem's reply, and as plain text no part of that can be taken for
    // markup.
    EXPECT_EQ(notice.textFormat(), Qt::PlainText);
    for (const char* part : {"Modemet ringer men visar inget nummer", "\"AT#CID=4\" var: OK", "DTMF", "FSK",
                             "\"ETSI FSK\"", "\"Linjer...\"", "\"Välj modem...\""}) {
        EXPECT_TRUE(notice.text().contains(QString::fromUtf8(part))) << part;
    }

    // "Visa inte igen", then closed: kept in its own file; and not again this run.
    notice.checkBox()->setChecked(true);
    notice.button(QMessageBox::Ok)->click();
    ASSERT_TRUE(ProcessEventsUntil([&] { return NoticeHidden(kRingsWithoutNumberNotice); }));
    EXPECT_FALSE(dir.Read(kHiddenNoticesFile).empty());
    // Three rings were enough to open the notice the first time, so the same number is sent again.
    for (int i = 0; i < 3; ++i) modem.Send("\r\nRING\r\n");
    ProcessEventsFor(300ms);
    // The box is still used through the reference after it was closed, so closing must not delete
    // it.
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(ModemAdviceTest, RingsWithTheirNumberGiveNoNotice) {
    Listen();
    modem.Send("\r\nOK\r\n");
    // Six rings in all, twice what brings up the notice, but never more than two without a number
    // between them: the last ring of one call and the first of the next.
    for (int i = 0; i < 3; ++i) modem.Send("\r\nRING\r\n\r\nNMBR = 0812345678\r\n\r\nRING\r\n");
    // Waits for three log lines of 82 bytes, 246 in all, so every call has been handled before the
    // notice is looked for.
    ProcessEventsUntil([&] { return dir.Read("ringlova.log").size() >= 3 * 82; });
    ProcessEventsFor(300ms);
    EXPECT_EQ(form->Advice->RingsNotice(), nullptr);
}

}  // namespace
}  // namespace ringlova
