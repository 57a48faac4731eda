// The main window when the modem goes away and comes back, on real
// pseudo-terminals: the far side is closed (a USB modem pulled out) and a new
// one appears under the same COM name (plugged in again), and when the modem
// refuses the initialisation string.
#include "ui/main_window.h"

#include "serial/comm32.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/forms.h"
#include "ui/parts/lamp.h"
#include "ui/parts/message_box.h"
#include "ui/parts/notice_box.h"
#include "ui/parts/ttimer.h"

#include <QAction>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace ringlova {
namespace {

using namespace std::chrono_literals;
using test::ProcessEventsFor;
using test::ProcessEventsUntil;

std::string CallFrom(const std::string& number) { return "\r\nRING\r\n\r\nNMBR = " + number + "\r\n\r\nRING\r\n"; }

class ModemLossTest : public test::MainWindowFixture {
protected:
    ModemLossTest() { form->ReconnectTimer->SetInterval(100); }
    // The port closes before the far side of the modem goes with the members.
    ~ModemLossTest() override { form->Modem->StopComm(); }

    // Every control that says whether the program listens says the same.
    bool ShowsListening(bool listening) const {
        const TForm2& f = *form;
        return f.Listening() == listening && f.Stop->isEnabled() == listening && f.Stop1->isEnabled() == listening &&
               f.Initialisera->isEnabled() == listening && f.Start->isEnabled() == !listening &&
               f.Start1->isEnabled() == !listening && f.Lighton->isHidden() == !listening &&
               f.Lightoff->isHidden() == listening;
    }
    // Plugs a modem in as COM2.
    void PlugIn() {
        std::filesystem::remove("COM2");
        modem = std::make_unique<test::PtyPair>("COM2", test::RunEvents);
    }
    // Whether the program has sent the initialisation string (within the guard).
    bool InitStringSent(const std::string& init = "AT#CID=4\r") const {
        return modem->ReceiveUntil(init, 10s).find(init) != std::string::npos;
    }
    // Pulls it out: the far side closes, and COM2 is left as a user's link to
    // a USB device that is not there.
    void Unplug() {
        modem.reset();
        std::filesystem::create_symlink("ttyACM0-unplugged", "COM2");
    }
    std::size_t LoggedCalls() const {
        const std::string log = dir.Read("ringlova.log");
        return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
    }

    std::unique_ptr<test::PtyPair> modem;
};

TEST_F(ModemLossTest, APulledModemStopsListeningSaysSoOnceAndListensAgainWhenItIsBack) {
    constexpr int kUnplugs = 5;
    PlugIn();
    form->StartClick();
    ASSERT_TRUE(InitStringSent());
    ASSERT_TRUE(ShowsListening(true));

    std::size_t calls = 0;
    for (int unplug = 1; unplug <= kUnplugs; ++unplug) {
        SCOPED_TRACE("unplug " + std::to_string(unplug));
        modem->Send(CallFrom("081234567" + std::to_string(unplug)));
        ++calls;
        ASSERT_TRUE(ProcessEventsUntil([&] { return LoggedCalls() == calls; }));

        Unplug();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !form->Listening(); }));
        EXPECT_TRUE(ShowsListening(false));
        EXPECT_FALSE(form->Modem->IsOpen());
        ASSERT_TRUE(form->ModemNotice->Showing());
        EXPECT_TRUE(form->ModemNotice->Text().contains(QStringLiteral("COM2"))) << form->ModemNotice->Text().toStdString();
        EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty()) << "no modal box while the modem is away";

        // Attempts that find nothing change nothing, and a notice the user
        // has closed stays closed: the user is told once.
        if (unplug % 2 == 0) form->ModemNotice->Close();
        const bool shown = form->ModemNotice->Showing();
        ProcessEventsFor(500ms);
        EXPECT_TRUE(ShowsListening(false));
        EXPECT_EQ(form->ModemNotice->Showing(), shown);

        PlugIn();
        ASSERT_TRUE(InitStringSent());
        ASSERT_TRUE(ProcessEventsUntil([&] { return form->Listening(); }));
        EXPECT_TRUE(ShowsListening(true));
        EXPECT_FALSE(form->ModemNotice->Showing()) << "the notice goes when it is no longer true";
    }
    modem->Send(CallFrom("0812345670"));
    ++calls;
    ASSERT_TRUE(ProcessEventsUntil([&] { return LoggedCalls() == calls; }));
    EXPECT_EQ(form->Memo1->document()->blockCount(), static_cast<int>(calls));
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(ModemLossTest, StoppingByHandWhileTheModemIsAwayEndsTheAttempts) {
    PlugIn();
    form->StartClick();
    ASSERT_TRUE(InitStringSent());
    Unplug();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->Listening(); }));
    ASSERT_TRUE(form->ReconnectTimer->Enabled());

    // The user starts by hand once the modem is back: the attempts end, and
    // a later stop stays stopped.
    PlugIn();
    form->StartClick();
    EXPECT_TRUE(ShowsListening(true));
    EXPECT_FALSE(form->ReconnectTimer->Enabled());
    form->StopClick();
    ProcessEventsFor(400ms);
    EXPECT_TRUE(ShowsListening(false));
    EXPECT_FALSE(form->Modem->IsOpen());
}

TEST_F(ModemLossTest, WhileASettingsDialogIsOpenTheModemIsNotReopened) {
    PlugIn();
    form->StartClick();
    ASSERT_TRUE(InitStringSent());
    Unplug();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form->Listening(); }));
    Held().SettingsDialogOpen = true;
    PlugIn();
    ProcessEventsFor(500ms);
    EXPECT_FALSE(form->Modem->IsOpen());
    Held().SettingsDialogOpen = false;
    EXPECT_TRUE(InitStringSent());
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->Listening(); }));
}

struct ReplyCase {
    const char* what;
    std::string reply;
    bool notice;
};

void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.what; }

class InitStringReplyTest : public ModemLossTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(InitStringReplyTest, ARefusedInitStringIsShownAndListeningGoesOn) {
    const auto& c = GetParam();
    PlugIn();
    form->StartClick();
    ASSERT_TRUE(InitStringSent());
    modem->Send(c.reply);
    if (c.notice) {
        ASSERT_TRUE(ProcessEventsUntil([&] { return form->ModemNotice->Showing(); }));
        EXPECT_TRUE(form->ModemNotice->Text().contains(QStringLiteral("\"AT#CID=4\""))) << form->ModemNotice->Text().toStdString();
    } else {
        ProcessEventsFor(500ms);
        EXPECT_FALSE(form->ModemNotice->Showing());
    }
    EXPECT_TRUE(ShowsListening(true));
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());

    // Calls are still handled, with the notice open or not.
    modem->Send(CallFrom("0812345678"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return LoggedCalls() == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Replies, InitStringReplyTest,
                         ::testing::Values(ReplyCase{"Error", "\r\nERROR\r\n", true},
                                           ReplyCase{"Ok", "\r\nOK\r\n", false},
                                           ReplyCase{"OkThenErrorToSomethingElse", "\r\nOK\r\n\r\nERROR\r\n", false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(ModemLossTest, InitialiseraWatchesTheReplyAgain) {
    PlugIn();
    form->StartClick();
    ASSERT_TRUE(InitStringSent());
    modem->Send("\r\nOK\r\n");
    ProcessEventsFor(300ms);
    Held().Main.InitString = "AT+VCID=1";
    form->InitialiseraClick();
    ASSERT_TRUE(InitStringSent("AT+VCID=1\r"));
    modem->Send("\r\nERROR\r\n");
    ASSERT_TRUE(ProcessEventsUntil([&] { return form->ModemNotice->Showing(); }));
    EXPECT_TRUE(form->ModemNotice->Text().contains(QStringLiteral("\"AT+VCID=1\"")));
}

}  // namespace
}  // namespace ringlova
