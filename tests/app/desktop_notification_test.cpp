// The desktop notification of a call, against a stand-in notification server
// on a private session bus: what Notify carries, the actions, the setting, and
// a bus without a server.
#include "app/desktop.h"
#include "app/program.h"
#include "namebase/name_base_file.h"
#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/desktop_notifier.h"
#include "ui/parts/message_box.h"
#include "ui/parts/tray_icon.h"
#include "ui/parts/ttimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ringlova {
namespace {

const std::string kCall = "RING\r\n\r\nDATE = 1222\r\nTIME = 1405\r\nNMBR = 046987654\r\n\r\nRING\r\n";

class DesktopNotificationTest : public ::testing::Test {
protected:
    DesktopNotificationTest() {
        // Held() outlives a single test, so it is cleared here and again in the destructor to keep
        // entries from leaking between tests.
        Held() = {};
        // Forces a notification area to be present, so that the outcome does not depend on the
        // desktop running the tests; nullopt in the destructor lifts the override.
        TTrayIcon::OverrideShellAvailable(true);
        // Names are stored in a single-byte encoding: \xC5 is Å and \xF6 is ö. The notification
        // has to show them as Unicode. The files are written before Program is built, so they are
        // there whenever it reads them.
        dir.Write("namnbas.dat", ":046987654\r\n\xC5sa Lindstr\xF6m\r\n0000000000~0\r\n");
        dir.Write("ringlova.ort", "046  Lund\r\n");
        dir.Write("ringning.ini", "[OPTIONS2]\r\nVisa popupp:\r\n0\r\n5\r\nSpela ljud:\r\n0\r\nX\r\n"
                                  "\xC4ndra rubriken=\r\n1\r\nIgnorera skyddade nummer=\r\n0\r\n");
        program = std::make_unique<Program>(clock, player);
        QElapsedTimer waited;
        waited.start();
        // Runs the event loop until Timer1 is no longer enabled, for 5 seconds at most, so that
        // start-up work is over before a test begins.
        while (Main().Timer1->Enabled() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ~DesktopNotificationTest() override {
        // Reset by hand because members are destroyed in reverse order: the server and the bus
        // would otherwise go before the program that is connected to them.
        program.reset();
        Held() = {};
        TTrayIcon::OverrideShellAvailable(std::nullopt);
    }

    TForm2& Main() { return program->Main(); }

    // The server on its own connection, the program on another.
    bool StartServer(const QStringList& capabilities) {
        if (bus.Address().isEmpty()) return false;
        // The server is registered before the program gets its connection, so the first
        // notification already finds a receiver.
        if (!server.Register(bus.Connect(QStringLiteral("server")), capabilities)) return false;
        program->Desktop().UseBus(bus.Connect(QStringLiteral("program")));
        return true;
    }

    void Call() { Main().ModemReceiveData(kCall.data(), static_cast<std::uint16_t>(kCall.size())); }

    // Received() grows over the whole test, so count is a running total and not the number since
    // the last Call.
    bool Notified(std::size_t count) {
        return QTest::qWaitFor([&] { return server.Received().size() >= count; }, 5000);
    }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<Program> program;
    test::PrivateSessionBus bus;
    test::StandInNotificationServer server;
};

TEST_F(DesktopNotificationTest, ACallIsNotifiedWithItsTextsAndActionsAndSparraBlocksTheCaller) {
    ASSERT_TRUE(StartServer({QStringLiteral("body"), QStringLiteral("actions")})) << "no private bus";
    // Written after Program was built, so the setting must be picked up later than construction.
    dir.Write("ringlova-desktop.ini", "[desktop]\nnotification = on\n");
    Call();
    ASSERT_TRUE(Notified(1));
    const auto& n = server.Received()[0];
    EXPECT_EQ(n.appName, "Ringlova");
    EXPECT_EQ(n.appIcon, "ringlova");
    EXPECT_EQ(n.summary, "Inkommande samtal");
    EXPECT_EQ(n.body, QStringLiteral("Åsa Lindström\n046987654, Lund"));
    // The list alternates between action id and label, three pairs here. By the desktop
    // notification convention "default" is a click on the notification itself, which does the same
    // as "show".
    EXPECT_EQ(n.actions, QStringList({"block", "Spärra", "show", "Visa", "default", "Visa"}));
    // Urgency 2 is the critical level of the notification specification.
    EXPECT_EQ(n.hints.value("urgency").toInt(), 2);
    EXPECT_EQ(n.hints.value("category").toString(), "call.incoming");

    // Shows that the number is not blocked beforehand, so the change below must come from the
    // action.
    EXPECT_FALSE(FindByNumber("046987654").ignore);
    server.Invoke(1, QStringLiteral("block"));
    EXPECT_TRUE(QTest::qWaitFor([] { return FindByNumber("046987654").ignore; }, 5000));
    EXPECT_EQ(FindByNumber("046987654").name, "\xC5sa Lindstr\xF6m");  // the entry keeps its name
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(DesktopNotificationTest, VisaBringsBackTheMainWindowFromTheNotificationArea) {
    ASSERT_TRUE(StartServer({QStringLiteral("body")})) << "no private bus";
    dir.Write("ringlova-desktop.ini", "[desktop]\nnotification = on\n");
    Main().show();
    Main().Minimera1Click();
    // Without a hidden window the final check would prove nothing. Hiding relies on the
    // notification area that the fixture forces to be present.
    ASSERT_FALSE(Main().isVisible());
    Call();
    ASSERT_TRUE(Notified(1));
    server.Invoke(1, QStringLiteral("show"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Main().isVisible() && !Main().isMinimized(); }, 5000));
}

TEST_F(DesktopNotificationTest, TheSettingDecidesAndAutoFollowsTheNotificationArea) {
    ASSERT_TRUE(StartServer({QStringLiteral("body")})) << "no private bus";
    // These variables could reveal a Wayland session to the auto setting; without them the third
    // case is judged as X11.
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_SESSION_TYPE");
    struct Case {
        const char* file;
        bool shell;
        bool notified;
    };
    // Off and on are each paired with the shell state for which auto would decide the opposite, so
    // the file must win. The last two rows show auto following the area: present gives no
    // notification, absent gives one.
    const Case cases[] = {
        {"[desktop]\nnotification = off\n", false, false},
        {"[desktop]\nnotification = on\n", true, true},
        {"", true, false},  // auto, an X11 desktop with a notification area
        {"[desktop]\nnotification = auto\n", false, true},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        dir.Write("ringlova-desktop.ini", c.file);
        TTrayIcon::OverrideShellAvailable(c.shell);
        Main().TrayIcon1->CheckShell();
        EXPECT_EQ(program->Desktop().NotificationWanted(), c.notified);
        Call();
        if (c.notified) ++expected;
        // That nothing arrives cannot be waited for, so a fixed time is given in which an unwanted
        // notification would show up.
        QTest::qWait(200);
        // Compares the running total, which goes 0, 1, 1, 2 over the four cases.
        EXPECT_EQ(server.Received().size(), expected);
    }
}

TEST(DesktopNotifierTest, TextsArePlainAndAWithheldCallCannotBeBlocked) {
    struct Case {
        const char* what;
        std::string number, name;
        bool markup;
        QString body;
        bool block;
    };
    // Escaping applies only when the markup flag is set; otherwise the same name passes through
    // unchanged.
    const Case cases[] = {
        {"markup escaped", "0812345678", "Nils & <b>Kalle</b>", true,
         QStringLiteral("Nils &amp; &lt;b&gt;Kalle&lt;/b&gt;\n0812345678, Stockholm"), true},
        {"plain as it is", "0812345678", "Nils & <b>Kalle</b>", false,
         QStringLiteral("Nils & <b>Kalle</b>\n0812345678, Stockholm"), true},
        {"withheld", "**SKYDDAT**", "** SKYDDAT NUMMER **", false,
         QStringLiteral("** SKYDDAT NUMMER **\n**SKYDDAT**, Stockholm"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The place comes padded with blanks, which must be gone from the body.
        const auto texts = TDesktopNotifier::TextsFor(c.number, c.name, "Stockholm       ", c.markup);
        EXPECT_EQ(texts.body, c.body);
        EXPECT_EQ(texts.actions.contains(QStringLiteral("block")), c.block);
        EXPECT_TRUE(texts.actions.contains(QStringLiteral("show")));
    }
}

TEST(DesktopNotifierTest, ABusWithoutAServerShowsNothingAndIsReportedOnce) {
    test::PrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << "no private bus";
    // The connection works but no server is registered on it, so the call itself fails, not the
    // connecting.
    TDesktopNotifier notifier(bus.Connect(QStringLiteral("lonely")));
    int reports = 0;
    notifier.OnUnavailable = [&reports](const QString&) { ++reports; };
    notifier.NotifyCall("0812345678", "Nils", "Stockholm");
    EXPECT_TRUE(QTest::qWaitFor([&reports] { return reports == 1; }, 5000));
    // Both a repeated number and a new one must stay unreported after the first failure.
    notifier.NotifyCall("0812345678", "Nils", "Stockholm");
    notifier.NotifyCall("0812345679", "Nils", "Stockholm");
    // Leaves time for a second report to arrive before the count is checked.
    QTest::qWait(300);
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace ringlova
