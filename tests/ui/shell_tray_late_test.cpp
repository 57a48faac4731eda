// A notification area that is not there when the program starts (a panel
// started after it, as autostart does) or that goes away while the program runs:
// the icon follows the area, and minimising follows what is there at that moment.
#include "ui/parts/tray_icon.h"

#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "ui/forms.h"
#include "ui/main_window.h"
#include "ui/parts/application.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ringlova {
namespace {

class LateTrayTest : public ::testing::Test {
protected:
    explicit LateTrayTest(bool areaAtStart = false) {
        TTrayIcon::OverrideShellAvailable(areaAtStart);
        form = std::make_unique<TForm2>(clock, player);
        Forms().Form2 = form.get();
        form->show();
    }
    ~LateTrayTest() override {
        form.reset();
        Forms() = {};
        TTrayIcon::OverrideShellAvailable(std::nullopt);
    }

    void Area(bool there) {
        TTrayIcon::OverrideShellAvailable(there);
        form->TrayIcon1->CheckShell();
    }

    TTrayIcon& Tray() { return *form->TrayIcon1; }

    test::FixedClock clock;
    test::FakeMediaPlayer player;
    std::unique_ptr<TForm2> form;
};

TEST_F(LateTrayTest, TheIconComesWithTheAreaAndMinimisingFollowsIt) {
    EXPECT_FALSE(Tray().Added());
    form->Minimera1Click();
    EXPECT_TRUE(form->isMinimized());
    EXPECT_TRUE(form->isVisible()) << "without an area the task-bar button is the way back";

    Area(true);
    EXPECT_TRUE(Tray().Added());
    EXPECT_TRUE(form->isVisible()) << "a window minimised to the task bar stays there";
    RestoreApplication(form.get());
    EXPECT_TRUE(Tray().Added());

    form->Minimera1Click();
    EXPECT_FALSE(form->isVisible()) << "now the area is there: off the task bar";
    Tray().LeftButtonUp();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

class AreaThatGoesAwayTest : public LateTrayTest {
protected:
    AreaThatGoesAwayTest() : LateTrayTest(true) {}
};

TEST_F(AreaThatGoesAwayTest, WindowsHiddenInItComeBackToTheTaskBarMinimised) {
    form->Minimera1Click();
    ASSERT_FALSE(form->isVisible());
    Area(false);
    EXPECT_FALSE(Tray().Added());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());

    RestoreApplication(form.get());
    EXPECT_FALSE(form->isMinimized());
    form->Minimera1Click();
    EXPECT_TRUE(form->isVisible()) << "no area: minimised to the task bar";

    Area(true);  // and back: the icon returns
    EXPECT_TRUE(Tray().Added());
}

}  // namespace
}  // namespace ringlova
