// The tray icon: its add and remove rules, the tip, minimising to the
// notification area and back, the menu on a right click, and a desktop without
// a notification area (the windows then stay on the task bar).
#include "ui/parts/tray_icon.h"

#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/pty_pair.h"
#include "tests/support/qt_events.h"
#include "tests/support/temp_dir.h"
#include "ui/forms.h"
#include "ui/main_window.h"

#include <QMenu>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace ringlova {
namespace {

class ShellAvailable {
public:
    explicit ShellAvailable(bool available) { TTrayIcon::OverrideShellAvailable(available); }
    ~ShellAvailable() { TTrayIcon::OverrideShellAvailable(std::nullopt); }
};

TEST(TrayIconTest, AddsAndRemovesByActiveSeparateIconAndMinimised) {
    ShellAvailable shell(true);
    QWidget owner;
    owner.setWindowTitle("Ringlova");
    owner.show();
    TTrayIcon tray(&owner);
    EXPECT_EQ(tray.Tip(), "Ringlova");  // no hint yet: the application title
    EXPECT_FALSE(tray.Added());

    tray.SetActive(true);
    EXPECT_FALSE(tray.Added());  // not minimised, no separate icon
    tray.SetSeparateIcon(true);
    EXPECT_TRUE(tray.Added());
    tray.SetSeparateIcon(false);
    EXPECT_FALSE(tray.Added());

    owner.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(tray.Minimized());
    EXPECT_TRUE(tray.Added());
    EXPECT_FALSE(owner.isVisible());  // off the task bar
    // The window manager may change the flag of the hidden window as it likes:
    // only showing it again restores.
    owner.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(tray.Minimized());
    EXPECT_FALSE(owner.isVisible());
    owner.show();
    EXPECT_FALSE(tray.Minimized());
    EXPECT_FALSE(tray.Added());
    EXPECT_TRUE(owner.isVisible());

    tray.SetActive(false);
    owner.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(tray.Added());
    EXPECT_TRUE(owner.isVisible());  // an inactive icon hides nothing
}

TEST(TrayIconTest, TipIsCutToItsFirst63Characters) {
    QWidget owner;
    TTrayIcon tray(&owner);
    tray.SetHint(QString(70, 'x') + "y");
    EXPECT_EQ(tray.Tip(), QString(63, 'x'));
    tray.SetHint("Ringlova");
    EXPECT_EQ(tray.Tip(), "Ringlova");
}

class MainWindowTrayTest : public ::testing::TestWithParam<bool> {
protected:
    MainWindowTrayTest() : shell_(GetParam()) {
        form = std::make_unique<TForm2>(clock, player);
        Forms().Form2 = form.get();
        form->show();
        other.setWindowTitle("Ringlova Loggfil");
        other.show();
    }
    ~MainWindowTrayTest() override { Forms() = {}; }

    ShellAvailable shell_;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<TForm2> form;
    QWidget other;
};

TEST_P(MainWindowTrayTest, MinimiseAndRestoreTheApplication) {
    const bool shell = GetParam();
    EXPECT_EQ(form->TrayIcon1->Added(), shell);  // the icon is there from the start
    EXPECT_EQ(form->TrayIcon1->Tip(), "Ringlova");

    form->Minimera1Click();
    EXPECT_TRUE(form->TrayIcon1->Minimized());
    // With a notification area the windows leave the task bar, hidden; without
    // one they must stay there, minimised, or nothing could bring the program back.
    EXPECT_EQ(form->isVisible(), !shell);
    EXPECT_EQ(other.isVisible(), !shell);
    EXPECT_EQ(form->isMinimized(), !shell);
    EXPECT_EQ(other.isMinimized(), !shell);
    EXPECT_EQ(form->TrayIcon1->Added(), shell);

    form->TrayIcon1->LeftButtonUp();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(other.isMinimized());
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(form->TrayIcon1->Added(), shell);  // the icon stays

    form->Minimera1Click();
    form->Maximera->trigger();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_P(MainWindowTrayTest, ClickAndMaximeraOnAShownWindowChangeNothing) {
    form->hide();  // not minimised: restoring must not bring it back
    form->TrayIcon1->LeftButtonUp();
    form->MaximeraClick();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_P(MainWindowTrayTest, TheTipAndBadgeSayWhetherItListensAndWhoCalledLast) {
    test::TempWorkDir dir;  // COM2 is a link in the working directory
    test::PtyPair modem("COM2", test::RunEvents);
    Held().Main.PortDigit = "2";
    const QImage plain = form->TrayIcon1->Icon().pixmap(16, 16).toImage();
    form->StartClick();
    EXPECT_EQ(form->TrayIcon1->Tip(), QStringLiteral("Ringlova\nlyssnar på COM2"));
    EXPECT_NE(form->TrayIcon1->Icon().pixmap(16, 16).toImage(), plain);  // the badge
    form->CallKnown("0812345678", "Nils Nilsson", "Stockholm   ");
    EXPECT_EQ(form->TrayIcon1->Tip(), QStringLiteral("Ringlova\nlyssnar på COM2\nSenaste: 0812345678 Nils Nilsson"));
    form->StopClick();
    EXPECT_EQ(form->TrayIcon1->Tip(), QStringLiteral("Ringlova\nSenaste: 0812345678 Nils Nilsson"));
    EXPECT_EQ(form->TrayIcon1->Icon().pixmap(16, 16).toImage(), plain);
    Held() = {};
}

// What other parts keep in the tip (the lines, the network) stands whole after
// a long caller, whichever of them changes last.
TEST_P(MainWindowTrayTest, EveryStateLineOfTheTipStaysWhole) {
    const QString caller = QStringLiteral("Senaste: 0812345678 Nils Nilsson-Ekbom med en mycket lång rad");
    form->SetTrayTipPart("network", QStringLiteral("Nätverk: ansluten"));
    form->CallKnown("0812345678", "Nils Nilsson-Ekbom med en mycket l\xE5ng rad", "Stockholm");
    form->SetTrayTipPart("lines", QStringLiteral("Routern: redo"));
    EXPECT_EQ(form->TrayIcon1->Tip(), QStringLiteral("Ringlova\n") + caller + "\nRoutern: redo\nNätverk: ansluten");
    form->SetTrayTipPart("network", {});
    EXPECT_EQ(form->TrayIcon1->Tip(), QStringLiteral("Ringlova\n") + caller + "\nRoutern: redo");
}

TEST_P(MainWindowTrayTest, RightClickOpensTheTrayMenuWhileTheWindowIsShown) {
    form->TrayIcon1->RightButtonUp(QPoint(20, 20));
    EXPECT_TRUE(form->PopupMenu1->isVisible());
    form->PopupMenu1->close();
}

INSTANTIATE_TEST_SUITE_P(Shell, MainWindowTrayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithNotificationArea" : "WithoutNotificationArea"; });

}  // namespace
}  // namespace ringlova
