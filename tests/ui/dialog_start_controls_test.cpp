// Both settings dialogs share the main window's start controls: each disables
// them when it opens, and they come back only when the second one closes, by
// whichever way it closes.

#include "tests/ui/settings_fixture.h"

#include "ui/parts/error_handler.h"
#include "ui/parts/lamp.h"

#include <QImage>

#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>

namespace ringlova::test {
namespace {

class StartControlsTest : public SettingsUiTest {
protected:
    // Throughout these tests true stands for the settings dialog, form10, and false for form9.
    void Open(bool settings) {
        if (settings) form10->Installningar2Click(); else form9->Vidringning1Click();
    }
    QDialog& Dialog(bool settings) {
        return settings ? static_cast<QDialog&>(*form10) : static_cast<QDialog&>(*form9);
    }
};

// The ways a dialog closes; each must run the closing steps.
enum class Closing { Cancel, Save, CloseBox, Escape };

// The close box and Escape are separate cases: close() sends a close event, while Escape reaches
// QDialog::reject() without one, so closing steps tied to the event alone would be missed. The
// buttons are passed in because the two forms name theirs differently.
void CloseDialog(QDialog& dialog, Closing how, QPushButton* cancel, QPushButton* save) {
    switch (how) {
        case Closing::Cancel: cancel->click(); break;
        case Closing::Save: save->click(); break;
        case Closing::CloseBox: dialog.close(); break;
        case Closing::Escape: QTest::keyClick(&dialog, Qt::Key_Escape); break;
    }
}

TEST_F(StartControlsTest, DisabledUntilTheSecondDialogClosesInEitherOrderAndByEveryPath) {
    // Each pair says whether the settings dialog opens first and whether the first opened closes
    // first. With four ways of closing this makes 16 rounds on the same two dialogs.
    const bool orders[][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& order : orders) {
        const bool settingsFirst = order[0];
        const bool closeFirstOpenedFirst = order[1];
        for (Closing how : {Closing::Cancel, Closing::Save, Closing::CloseBox, Closing::Escape}) {
            SCOPED_TRACE(testing::Message() << "settings first " << settingsFirst << ", first opened closes first "
                                            << closeFirstOpenedFirst << ", closing " << static_cast<int>(how));
            // A round that leaves the controls in another state stops the test here, so later
            // rounds do not fail for an earlier one's reason.
            ASSERT_EQ(Controls(), kNotListening);
            Open(settingsFirst);
            EXPECT_EQ(Controls(), kAllDisabled);
            Open(!settingsFirst);
            EXPECT_EQ(Controls(), kAllDisabled);
            EXPECT_TRUE(Held().SettingsDialogOpen);
            EXPECT_TRUE(Held().OnRingDialogOpen);

            // For {true, false} the settings dialog opened first but the last opened closes first,
            // so firstToClose is false and form9 goes first.
            const bool firstToClose = closeFirstOpenedFirst ? settingsFirst : !settingsFirst;
            for (bool settings : {firstToClose, !firstToClose}) {
                QPushButton* cancel = settings ? form10->Avbryt : form9->Avbryt;
                QPushButton* save = settings ? form10->Spara : form9->spara;
                CloseDialog(Dialog(settings), how, cancel, save);
                EXPECT_FALSE(Dialog(settings).isVisible());
                EXPECT_FALSE(settings ? Held().SettingsDialogOpen : Held().OnRingDialogOpen);
                EXPECT_EQ(Controls(), settings == firstToClose ? kAllDisabled : kNotListening);
            }
        }
    }
}

TEST_F(StartControlsTest, OpeningAnOpenDialogAgainKeepsItOpenAndTheControlsDisabled) {
    form10->Installningar2Click();
    // If openings were counted, two would need two closes; the single Avbryt below must be enough.
    form10->Installningar2Click();
    EXPECT_TRUE(form10->isVisible());
    EXPECT_EQ(Controls(), kAllDisabled);
    form10->Avbryt->click();
    EXPECT_EQ(Controls(), kNotListening);
}

TEST_F(StartControlsTest, TheLampsTakeNoClickWhileADialogIsOpen) {
    int clicks = 0;
    // A counter takes the place of the lamp's handler, so a click that gets through is only
    // counted.
    form2->Lightoff->OnClick = [&clicks] { ++clicks; };
    for (bool settings : {true, false}) {
        Open(settings);
        QTest::mouseClick(form2->Lightoff, Qt::LeftButton);
        EXPECT_EQ(clicks, 0);
        Dialog(settings).close();
        QTest::mouseClick(form2->Lightoff, Qt::LeftButton);
        EXPECT_EQ(clicks, 1);
        clicks = 0;
    }
}

TEST_F(StartControlsTest, ALampKeepsItsPictureWhileADialogIsOpen) {
    // Drawn grey, the red lamp on a green background looks like the green one.
    for (TLamp* lamp : {form2->Lightoff, form2->Lighton}) {
        const QImage enabled = lamp->grab().toImage();
        // Disabled directly, without a dialog; Qt's usual drawing would grey a disabled picture,
        // and the grabs must match pixel for pixel.
        lamp->setEnabled(false);
        EXPECT_EQ(lamp->grab().toImage(), enabled);
        lamp->setEnabled(true);
    }
}

TEST_F(StartControlsTest, ADialogWhoseFileCannotBeReadLeavesThemUsable) {
    // A directory where each file should be: neither can be read nor created.
    std::filesystem::create_directories(dir.path() / kMainSettingsFile / "x");
    std::filesystem::create_directories(dir.path() / kRingSettingsFile / "x");
    for (bool settings : {true, false}) {
        // The open fails, and exactly one message must come of it. The flags must be clear as
        // well: one left set would mark a dialog as open that never showed, with no close to clear
        // it.
        RunGuarded([&] { Open(settings); });
        EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
        EXPECT_FALSE(Dialog(settings).isVisible());
        EXPECT_FALSE(Held().SettingsDialogOpen || Held().OnRingDialogOpen);
        EXPECT_EQ(Controls(), kNotListening);
    }
}

}  // namespace
}  // namespace ringlova::test
