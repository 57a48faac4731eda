// The main window: the control states across start, stop, a failed start and an
// open settings dialog; the lamps; modem commands on a real pseudo-terminal; a
// rejected call through the serial line and the pipeline.
#include "ui/main_window.h"

#include "common/error_report.h"
#include "core/call_pipeline.h"
#include "core/network_call.h"
#include "namebase/name_base_file.h"
#include "serial/comm32.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/name_base_entry.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/dialog_start_controls.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/parts/error_handler.h"
#include "ui/parts/lamp.h"
#include "ui/parts/message_box.h"
#include "ui/parts/ttimer.h"
#include "ui/text.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace ringlova {
namespace {

using namespace std::chrono_literals;

// What the user can see and reach of the start controls.
struct Controls {
    bool start, stop, initialisera;  // "Start/Sto&pp" > "&Start", "Sto&p", "Initialisera &modemet"
    bool startStopp, installningar;  // the "Start/Sto&pp" and "&Inställningar" menus
    bool start1, stop1;              // the tray menu's "&Start" and "Sto&p"
    bool lightoffShown, lightoffClickable, lightonShown, lightonClickable;  // the red and green lamps
    // Member-wise comparison, so one EXPECT_EQ on a Controls checks all eleven states together.
    bool operator==(const Controls&) const = default;
};

// Lets a failed EXPECT_EQ print the states by name. Each lamp prints two digits, shown and then
// clickable: when not listening that is "red 11 green 01", the green lamp being hidden but still
// enabled.
std::ostream& operator<<(std::ostream& out, const Controls& c) {
    return out << "start " << c.start << " stop " << c.stop << " init " << c.initialisera << " startStopp "
               << c.startStopp << " installningar " << c.installningar << " start1 " << c.start1 << " stop1 "
               << c.stop1 << " red " << c.lightoffShown << c.lightoffClickable << " green " << c.lightonShown
               << c.lightonClickable;
}

constexpr Controls kNotListening{
    .start = true, .stop = false, .initialisera = false,
    .startStopp = true, .installningar = true,
    .start1 = true, .stop1 = false,
    .lightoffShown = true, .lightoffClickable = true, .lightonShown = false, .lightonClickable = true};
// Against kNotListening the start and stop items swap, the modem can be initialised again, the
// settings menu is off, and the other lamp is shown. Both lamps stay enabled; only their
// visibility changes.
constexpr Controls kListening{
    .start = false, .stop = true, .initialisera = true,
    .startStopp = true, .installningar = false,
    .start1 = false, .stop1 = true,
    .lightoffShown = false, .lightoffClickable = true, .lightonShown = true, .lightonClickable = true};
// Start keeps its own enabled state here, but the menu that holds it is off. The tray items and
// both lamps have no such menu above them, so they are disabled themselves.
constexpr Controls kDialogOpen{
    .start = true, .stop = false, .initialisera = false,
    .startStopp = false, .installningar = true,
    .start1 = false, .stop1 = false,
    .lightoffShown = true, .lightoffClickable = false, .lightonShown = false, .lightonClickable = false};

class MainWindowTest : public test::MainWindowFixture {
protected:
    // The values are given by position and must stay in the order of the fields in Controls.
    // isHidden() is used rather than isVisible(), because a child of a window that has not been
    // shown is never visible, and several tests read the state without showing the window. The
    // settings field is true only when both the menu and Installningar2 are enabled.
    Controls State() const {
        const TForm2& f = *form;
        return {f.Start->isEnabled(),
                f.Stop->isEnabled(),
                f.Initialisera->isEnabled(),
                f.StartStopp->menuAction()->isEnabled(),
                f.Installningar->menuAction()->isEnabled() && f.Installningar2->isEnabled(),
                f.Start1->isEnabled(),
                f.Stop1->isEnabled(),
                !f.Lightoff->isHidden(),
                f.Lightoff->isEnabled(),
                !f.Lighton->isHidden(),
                f.Lighton->isEnabled()};
    }

    // Mouse clicks and paint counts need a window that is really on the screen, so this waits
    // until it is exposed. A failed ASSERT leaves only this helper, not the test that called it.
    void ShowWindow() {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};

TEST_F(MainWindowTest, IsLaidOutAsDesignedAndStartsNotListening) {
    EXPECT_EQ(State(), kNotListening);
    EXPECT_FALSE(form->Listening());
    EXPECT_EQ(form->windowTitle(), "Ringlova");
    EXPECT_EQ(form->centralWidget()->size(), QSize(680, 279));
    EXPECT_EQ(form->Lightoff->geometry(), QRect(644, 5, 15, 15));
    // The lamps lie on exactly the same spot, so hiding one and showing the other looks like a
    // single lamp changing colour.
    EXPECT_EQ(form->Lighton->geometry(), QRect(644, 5, 15, 15));
    EXPECT_EQ(form->Lightoff->toolTip(), QStringLiteral("Slå på Ringlova"));
    EXPECT_EQ(form->Lighton->toolTip(), QStringLiteral("Slå av Ringlova"));
    EXPECT_EQ(form->Memo1->geometry(), QRect(4, 50, 672, 206));
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->Modem->CommPort(), "COM2");
    EXPECT_TRUE(form->Timer1->Enabled());
    EXPECT_EQ(form->Timer1->Interval(), 1);
    // The hang-up timer stays off until a rejected call has been answered; its interval is 2000
    // ms.
    EXPECT_FALSE(form->ignoretimer->Enabled());
    EXPECT_EQ(form->ignoretimer->Interval(), 2000);
    EXPECT_EQ(form->pos(), QPoint(104, 220));
}

// A menu as the user sees it: each item's caption ("-" for a separator), with
// "(off)" after an item that is disabled.
QStringList Captions(const QMenu* menu) {
    QStringList out;
    // Separators are tested first, since they have no caption of their own to show.
    for (const QAction* a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

// Whole lists are compared, so a moved, added or missing item fails just as a changed caption or
// state does. The items marked "(off)" agree with kNotListening.
TEST_F(MainWindowTest, MenusHaveTheirCaptionsAccessKeysAndStatesInOrder) {
    const QStringList colours = {"&Vit", "Gr&å", "&Röd", "&Grön", "&Blå", "G&ul"};
    const struct {
        const QMenu* menu;
        QStringList items;
    } menus[] = {
        {form->Arkiv, {"&Avsluta", "&Minimera"}},
        {form->StartStopp, {"&Start", "Sto&p (off)", "Initialisera &modemet (off)"}},
        {form->Installningar, {"&Inställningar...", "&Vid ringning..."}},
        {form->Namnbas, {"&Namnbas...", "-", "&Spärrar...", "&Importera kontakter...", "&Exportera till CSV..."}},
        {form->Frger1, {"&Bakgrund", "&Textrutor"}},
        {form->Bakgrund, colours},
        {form->Textrutor, colours},
        {form->Loggfil, {"Visa &loggfilen..."}},
        {form->Hjlp1, {"&Om Ringlova..."}},
        // The design's items, then the block action, off until a call has come.
        {form->PopupMenu1, {"&Avsluta", "-", "&Namnbas", "&Loggfil", "-", "&Start", "Sto&p (off)", "-", "&Maxmiera",
                            "-", "Spärra senaste samtal (off)"}},
    };
    for (const auto& m : menus) {
        // Names the menu in a failure message, as all the menus share the one EXPECT_EQ below.
        SCOPED_TRACE(m.menu->title().toStdString());
        EXPECT_EQ(Captions(m.menu), m.items);
    }
    QStringList bar;
    for (const QAction* a : form->menuBar()->actions()) bar.append(a->text());
    EXPECT_EQ(bar, QStringList({"&Arkiv", "Start/Sto&pp", "&Inställningar", "&Namnbas", "&Färger", "&Loggfil", "&Hjälp"}));
}

TEST_F(MainWindowTest, StartSendsTheInitStringOnTheConfiguredPortAndStopSendsNothing) {
    test::PtyPair modem("COM3", test::RunEvents);
    // The setting is changed after the form was built with COM2, so the start itself has to read
    // the digit: "3" gives COM3.
    Held().Main.PortDigit = "3";
    form->Start->trigger();
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_EQ(form->Modem->CommPort(), "COM3");
    EXPECT_EQ(State(), kListening);
    EXPECT_TRUE(form->Listening());

    // Initialising again sends the same string on the port that is already open and leaves the
    // state as it was.
    form->Initialisera->trigger();
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_TRUE(form->Modem->IsOpen());
    EXPECT_EQ(State(), kListening);

    form->Stop->trigger();
    EXPECT_EQ(State(), kNotListening);
    EXPECT_FALSE(form->Modem->IsOpen());
    // An empty result after 300 ms without traffic shows that stopping put no command on the line.
    EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");

    form->Start1->trigger();  // the tray menu's start behaves alike
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_EQ(State(), kListening);
    form->Stop1->trigger();
    EXPECT_EQ(State(), kNotListening);
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(MainWindowTest, LampsStartAndStopLikeTheMenuItems) {
    test::PtyPair modem("COM2", test::RunEvents);
    ShowWindow();
    QTest::mouseClick(form->Lightoff, Qt::LeftButton);
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_EQ(State(), kListening);
    // The first click hid the red lamp, so the way back goes through the green one at the same
    // place.
    QTest::mouseClick(form->Lighton, Qt::LeftButton);
    EXPECT_EQ(State(), kNotListening);
    EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");
}

TEST_F(MainWindowTest, LampsAreNamedAndWorkFromTheKeyboard) {
    test::PtyPair modem("COM2", test::RunEvents);
    ShowWindow();
    EXPECT_EQ(form->Lightoff->accessibleName(), QStringLiteral("Slå på Ringlova"));
    EXPECT_EQ(form->Lighton->accessibleName(), QStringLiteral("Slå av Ringlova"));
    // Strong focus means that the lamp can be reached with Tab as well as by clicking.
    EXPECT_EQ(form->Lightoff->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(form->Lightoff, Qt::Key_Space);
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_EQ(State(), kListening);
    // Space was used for the red lamp and Return is used for the green one, so both keys are
    // covered.
    QTest::keyClick(form->Lighton, Qt::Key_Return);
    EXPECT_EQ(State(), kNotListening);
}

TEST(LampTest, IsDrawnInTheScreensPixels) {
    // At a ratio of 2.0 the 15 by 15 lamp is drawn with 15 * 2 = 30 pixels a side. The pixmap
    // carries the ratio, so its size in the layout is still 30 / 2 = 15. Without a ratio the
    // pixels and the layout size are the same.
    const QPixmap sharp = TLamp::DrawLamp(QColor(255, 0, 0), 2.0);
    EXPECT_EQ(sharp.size(), QSize(30, 30));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(15, 15));
    EXPECT_EQ(TLamp::DrawLamp(QColor(255, 0, 0)).size(), QSize(15, 15));
}

TEST_F(MainWindowTest, AFailedStartIsShownAndLeavesTheWindowNotListening) {
    // `prepare` is a plain function pointer, so the lambdas below can't capture anything; the work
    // directory is handed to them as an argument instead.
    struct Case {
        const char* what;
        void (*prepare)(const test::TempWorkDir&);
        const char* error;
    };
    const Case cases[] = {
        // The design's text, and beside it the device tried and the reason.
        {"an ordinary file", [](const test::TempWorkDir& d) { d.Write("COM2", "not a device"); },
         "File handle is not a comm handle. \nKan inte \xF6ppna COM2: det \xE4r ingen serieport utan en vanlig fil."},
        {"a link to nothing", [](const test::TempWorkDir&) { std::filesystem::create_symlink("/nonexistent/tty", "COM2"); },
         "Error opening com port\nKan inte \xF6ppna COM2 (l\xE4nk till /nonexistent/tty): enheten som l\xE4nken pekar "
         "p\xE5 finns inte (\xE4r modemet urkopplat?)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left under the name, since a link can't be created where a
        // file already exists. In the first pass there is nothing to remove, which is no error.
        // For a link it is the link that goes, not its target.
        std::filesystem::remove("COM2");
        c.prepare(dir);
        form->Start->trigger();
        // The expected texts are Windows-1252 bytes (\xF6 is ö, \xE4 is ä, \xE5 is å) and are
        // converted before comparing. Exactly one error is expected in each pass, so a second box
        // for the same failure would fail the test.
        EXPECT_EQ(MessageBoxSeam::TakeErrors(), QStringList{FromCp1252(c.error)});
        EXPECT_EQ(State(), kNotListening);
        EXPECT_FALSE(form->Modem->IsOpen());
    }
}

TEST_F(MainWindowTest, AStartThatReturnsFalseIsNotListening) {
    // The pair needs descriptors of its own, so it is made before the limit is lowered.
    test::PtyPair modem("COM2", test::RunEvents);
    // Room for the port only: the component opens it, cannot make its close
    // event, closes the port again and returns false.
    const int spare = ::open("/dev/null", O_RDONLY);
    rlimit saved{};
    // The old limit has to be known before anything is lowered, because it is put back right after
    // the start. Without that, later tests would run out of descriptors.
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // open() gives the lowest free descriptor, so every number below `spare` is taken. If `spare`
    // is 20, the limit becomes 21 and allows 0 to 20; once 20 is closed again there is room for
    // exactly one more. The port takes it and the next request fails. Only the soft limit is
    // changed, so it can be raised again afterwards.
    tight.rlim_cur = static_cast<rlim_t>(spare + 1);
    ::close(spare);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    form->StartClick();
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // The port did open for a moment, so this checks that it was closed again, and the states
    // below that the window did not go over to listening.
    EXPECT_FALSE(form->Modem->IsOpen());
    EXPECT_EQ(State(), kNotListening);
    EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");
}

TEST_F(MainWindowTest, WhileASettingsDialogIsOpenNothingStartsListening) {
    test::PtyPair modem("COM2", test::RunEvents);
    ShowWindow();
    // Stands in for a real settings dialog: the flag says that one is open, and the call below
    // switches the controls off.
    Held().SettingsDialogOpen = true;
    DisableStartControls();
    EXPECT_EQ(State(), kDialogOpen);

    // The tray item and the red lamp are the starts that do not go through the disabled menu, so
    // both are tried. A start would show as the initialisation string on the line.
    form->Start1->trigger();
    QTest::mouseClick(form->Lightoff, Qt::LeftButton);
    EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");
    EXPECT_EQ(State(), kDialogOpen);

    // The flag is cleared before the controls are restored, in keeping with the condition in the
    // function's name.
    Held().SettingsDialogOpen = false;
    RestoreStartControlsWhenNoDialogOpen();
    EXPECT_EQ(State(), kNotListening);
    // The same click that did nothing above now starts listening, so it was the open dialog that
    // held it back.
    QTest::mouseClick(form->Lightoff, Qt::LeftButton);
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    EXPECT_EQ(State(), kListening);
}

TEST_F(MainWindowTest, ModemCommandsAreTheTextThenOneCarriageReturnAsTwoWrites) {
    test::PtyPair modem("COM2", test::RunEvents);
    // Set before the start, so that the initialisation string is counted too. The terminal itself
    // can't show how the bytes were divided, since it delivers them as one stream; the log can.
    form->Modem->SetCommsLogFileName("comms.log");  // one line for every block written
    form->StartClick();
    EXPECT_EQ(modem.ReceiveUntil("\r"), "AT#CID=4\r");
    form->SendModemCommand("ATA");
    EXPECT_EQ(modem.ReceiveUntil("\r"), "ATA\r");
    form->StopClick();

    const std::string log = dir.Read("comms.log");
    std::size_t writes = 0;
    // Each search begins one character after the last hit; beginning at the hit itself would find
    // the same entry for ever.
    for (std::size_t at = log.find("Writing to comm port"); at != std::string::npos;
         at = log.find("Writing to comm port", at + 1))
        ++writes;
    // Two commands of two writes each: "AT#CID=4", "\r", "ATA" and "\r". The log is read after the
    // stop, so anything written while stopping would raise the count above 4.
    EXPECT_EQ(writes, 4u) << log;
}

TEST_F(MainWindowTest, RejectedCallsAreAnsweredAndHungUpOnceAfterTheFirst) {
    // The number is in the name base as ignored, which makes the call a rejected one. The area
    // code file below gives the place that ends the call line.
    dir.Write(kNameBaseFile, test::Entry("0812345678", "Nils Nilsson", test::kIgnored));
    dir.Write("ringlova.ort", "08   Stockholm                 \r\n");
    Held().Ring.ChangeTitle = "1";
    test::PtyPair modem("COM2", test::RunEvents);
    form->StartClick();
    // Takes the initialisation string off the line, so that the next thing read is the answer to
    // the call.
    modem.ReceiveUntil("\r");

    modem.Send("RING\r\nNMBR = 0812345678\r\n");
    EXPECT_EQ(modem.ReceiveUntil("ATA\r"), "ATA\r");
    // The answer has started the wait for the hang-up. The second call is sent while this timer is
    // still running.
    EXPECT_TRUE(form->ignoretimer->Enabled());
    modem.Send("RING\r\nNMBR = 0812345678\r\n");
    // The second answer comes before the one hang-up, which is not put off.
    EXPECT_EQ(modem.ReceiveUntil("ATH\r"), "ATA\rATH\r");
    EXPECT_FALSE(form->ignoretimer->Enabled());
    // 2500 ms is longer than the timer's 2000 ms, so a second hang-up caused by the second call
    // would have come within it.
    EXPECT_EQ(modem.ReceiveUntilQuiet(2500ms), "");

    // Both calls are listed under the entry's name, at the test clock's time.
    const QString line = QStringLiteral("0812345678   14:05   97-03-21   Nils Nilsson          Stockholm                 ");
    // The clock stands still, so the two calls give identical lines; a rejected call is still
    // listed.
    EXPECT_EQ(form->Memo1->toPlainText().split('\n'), QStringList({line, line}));
    EXPECT_EQ(form->windowTitle(), "Senaste: 0812345678");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(MainWindowTest, VisaLoggfilenShowsTheViewerHiddenOrMinimised) {
    TForm7 viewer;
    // The viewer lives on this test's stack, so the pointer must be cleared before the test
    // returns. The checks in the loop are EXPECTs, which do not leave the test early, so the last
    // line is always reached after a failed check.
    Forms().Form7 = &viewer;
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised ? "minimised" : "hidden");
        viewer.hide();
        if (minimised) viewer.showMinimized();
        form->Visaloggfilen1->trigger();
        EXPECT_TRUE(viewer.isVisible());
        EXPECT_FALSE(viewer.isMinimized());
    }
    Forms().Form7 = nullptr;
}

// A player that, while the first call's digits play, hands the window something
// more to handle: as a block or a call from the network arrives when the
// pop-up runs events while it waits to be painted. It can fail the first
// call's sound after that.
class ArrivalDuringDigits final : public IMediaPlayer {
public:
    using Arrival = std::function<void(TForm2&)>;
    // The player has to exist before the form that is built with it, so it takes a reference to a
    // pointer that the test fills in once the form is there. It is read only when a file is
    // opened.
    ArrivalDuringDigits(TForm2*& form, Arrival arrival, bool fail)
        : form_(form), arrival_(std::move(arrival)), fail_(fail) {}
    void SetFileName(const std::string&) override {}
    void Open() override {
        // Empty once the arrival has been handed over, so the sounds that follow, the second
        // call's among them, just open.
        if (!arrival_) return;
        // The exchange empties arrival_ before the function runs. If the window handled the
        // arrival at once and opened a sound from inside this call, that Open() would return
        // instead of delivering it again.
        std::exchange(arrival_, {})(*form_);
        // Thrown after the arrival, so the second call is already waiting when the first one
        // fails.
        if (fail_) throw std::runtime_error("kan inte spela 0.wav");
    }
    void SetWait() override {}
    int Play() override { return 0; }

private:
    TForm2*& form_;
    Arrival arrival_;
    bool fail_;
};

TEST_F(MainWindowTest, WhatIsReceivedWhileACallIsHandledWaitsForIt) {
    InstallErrorReporter();  // a failed call is reported as the program reports it
    // The player is what delivers the arrival, so without sound nothing would come in during the
    // call.
    Held().Ring.PlaySound = "1";
    const std::pair<const char*, ArrivalDuringDigits::Arrival> arrivals[] = {
        {"a block from the modem",
         [](TForm2& form) {
             const std::string block = "NMBR = 031123456\r\n";
             form.ModemReceiveData(block.data(), static_cast<std::uint16_t>(block.size()));
         }},
        {"a call from the network",
         [](TForm2& form) {
             NetworkCall call;
             call.Number = "031123456";
             call.Name = kNoName;
             call.Time = {2026, 12, 22, 9, 41, 7};
             form.ShowReceivedCall(call);
         }},
    };
    for (const auto& [what, arrival] : arrivals) {
        // Each of the two arrivals is run with a first call that succeeds and one that fails, four
        // passes in all.
        for (bool firstFails : {false, true}) {
            SCOPED_TRACE(std::string(what) + (firstFails ? ", the first call's sound fails" : ", the first call whole"));
            // Emptied for each pass, or the numbers logged by the pass before would satisfy the
            // checks.
            dir.Write("ringlova.log", "");
            TForm2* target = nullptr;
            ArrivalDuringDigits digits(target, arrival, firstFails);
            // Declared after the player it uses, so it is destroyed before it. The pointer is set
            // on the next line, before any call can open a sound.
            TForm2 second(clock, digits);
            target = &second;
            const std::string first = "NMBR = 0812345678\r\n";
            // The sound's exception is caught and reported here instead of ending the test, which
            // is why one error is expected when the first call fails and none otherwise.
            RunGuarded([&] { second.ModemReceiveData(first.data(), static_cast<std::uint16_t>(first.size())); });
            EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), firstFails ? 1 : 0);
            // The second call after the first: its line comes after the first's.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dir.Read("ringlova.log").find("031123456") != std::string::npos; }, 2000));
            const std::string log = dir.Read("ringlova.log");
            const QStringList lines = second.Memo1->toPlainText().split('\n');
            // An ASSERT, since both lines are indexed below.
            ASSERT_EQ(lines.size(), 2);
            EXPECT_TRUE(lines[0].startsWith("0812345678"));
            EXPECT_TRUE(lines[1].startsWith("031123456"));
            // If the first number were missing, find() would give npos, the largest value there
            // is, and the comparison would fail. The wait above has already made sure of the
            // second number.
            EXPECT_LT(log.find("0812345678"), log.find("031123456")) << log;
        }
    }
    SetErrorReporter({});  // the next tests report as they did before
}

TEST_F(MainWindowTest, AHangUpAfterStoppingSendsNothingAndTheTimerStillStops) {
    test::PtyPair modem("COM2", test::RunEvents);
    form->StartClick();
    modem.ReceiveUntil("\r");
    form->EnableIgnoreTimer();
    form->StopClick();
    // The timer's handler is called by hand instead of waiting 2000 ms. With the port closed it
    // must send no ATH, yet still switch its timer off.
    form->ignoretimerTimer();
    EXPECT_FALSE(form->ignoretimer->Enabled());
    EXPECT_EQ(modem.ReceiveUntilQuiet(300ms), "");
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    // Qt drops the filter when this object is destroyed, so the counter may go before the widget
    // it watches.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }
};

TEST_F(MainWindowTest, ABurstOfCallLinesPaintsTheCallListOncePerTurnOfTheEventLoop) {
    ShowWindow();
    // Lets the paints that come from showing the window finish, so that they are not counted.
    test::ProcessEventsFor(std::chrono::milliseconds(100));
    // The text is painted on the viewport, not on the edit widget itself, so the filter has to sit
    // there.
    PaintCounter counter(form->Memo1->viewport());
    form->AddCallLine(std::string(80, 'a'));
    EXPECT_EQ(counter.paints, 1) << "the first line is painted at once (the digits may follow)";
    // No events are run inside this loop, so all 200 lines fall within the same turn as the first.
    for (int i = 0; i < 200; ++i) form->AddCallLine(std::string(80, 'b'));
    EXPECT_EQ(counter.paints, 1) << "the rest of the burst waits for the next turn";
    test::ProcessEventsFor(std::chrono::milliseconds(100));
    // An upper bound, as the number of paints in a turn is not fixed: at most two more for 200
    // lines.
    EXPECT_LE(counter.paints, 3);
    // 1 + 200 lines: the paints were saved, but no line was dropped.
    EXPECT_EQ(form->Memo1->blockCount(), 201);
    // A line in a later turn is painted at once again.
    const int before = counter.paints;
    // The events run above ended the turn of the burst, so this line counts as a first line again.
    form->AddCallLine(std::string(80, 'c'));
    EXPECT_EQ(counter.paints, before + 1);
}

}  // namespace
}  // namespace ringlova
