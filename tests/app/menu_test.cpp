// The main window's menu and tray menu items reach the windows they open.
#include "app/program.h"

#include "tests/support/fake_media_player.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/temp_dir.h"
#include "ui/about_window.h"
#include "ui/forms.h"
#include "ui/log_viewer.h"
#include "ui/main_window.h"
#include "ui/namebase_window.h"
#include "ui/parts/message_box.h"

#include <QAction>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

// Triggers the menu and tray actions of a real Program and checks that the right window comes up.
// The log and name base windows are looked at as soon as the trigger returns, since opening them
// must not wait. The about window is modal and holds the trigger until it is closed, so a timer
// queued beforehand looks at it and closes it from inside.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() { program.Main().show(); }
    ~MenuTest() override { Held() = {}; }

    test::TempWorkDir dir;
    MessageBoxSeam::ScopedRecording boxes;
    test::FixedClock clock;
    test::FakeMediaPlayer player;
    // Declared last, so the working directory, the recorder, the clock and the player exist before
    // the program does and outlive it.
    Program program{clock, player};
};

TEST_F(MenuTest, LogAndNameBaseItemsShowTheirWindowsWithoutWaiting) {
    struct Case {
        const char* what;
        QAction* item;
        QWidget* window;
    };
    TForm2& main = program.Main();
    const Case cases[] = {
        {"Visa loggfilen", main.Visaloggfilen1, Forms().Form7},
        {"tray Loggfil", main.Loggfil1, Forms().Form7},
        {"Namnbas", main.Namnbas2, Forms().Form3},
        {"tray Namnbas", main.Namnbas1, Forms().Form3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A menu item and its tray twin open the same window; left visible by the first, it would
        // let the second pass without doing anything.
        c.window->hide();
        c.item->trigger();
        EXPECT_TRUE(c.window->isVisible());
    }
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(MenuTest, AboutIsModalAndAvbrytClosesIt) {
    bool shownModally = false;
    QTimer::singleShot(0, [&] {
        TForm4* about = Forms().Form4;
        shownModally = about->isVisible() && about->isModal();
        about->Avbryt->click();
    });
    program.Main().OmRinglova1->trigger();  // returns once the window has closed
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(Forms().Form4->isVisible());
}

}  // namespace
}  // namespace ringlova
