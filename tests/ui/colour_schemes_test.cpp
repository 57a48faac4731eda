// The colour menus: what each choice colours, the marks, the rewrite of
// ringlova.ini, and the saved codes applied again at start-up.

#include "tests/ui/settings_fixture.h"

#include "ui/colour_schemes.h"
#include "ui/parts/contrast.h"
#include "ui/parts/log_list.h"
#include "ui/popup.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace ringlova::test {
namespace {

// Records the colours before a test loads or picks anything, and gives the windows, boxes and menu
// items as lists in a fixed order, so that a test can compare by index what changed and what did
// not.
class ColourSchemesTest : public SettingsUiTest {
protected:
    void SetUp() override {
        SettingsUiTest::SetUp();
        // The design colours, to see what a choice must leave alone.
        for (QWidget* w : AllWindows()) designWindow.push_back(w->palette().color(QPalette::Window));
        for (QWidget* box : AllBoxes()) {
            designBase.push_back(box->palette().color(QPalette::Base));
            designText.push_back(box->palette().color(QPalette::Text));
        }
    }

    // Every window the fixture has: the seven background targets in their
    // order, then the change-entry window, which never changes colour.
    std::vector<QWidget*> AllWindows() const {
        return {form2.get(), form3.get(), form7.get(), form8.get(), form9.get(), form10.get(), form13.get(), form14.get()};
    }
    // Indexes into AllWindows: 6 is form13 and 7 is form14. A loop that stops at kAddEntry covers
    // the six windows coloured at start-up, one that stops at kChangeEntry the seven coloured from
    // the menu.
    static constexpr std::size_t kAddEntry = 6, kChangeEntry = 7;

    // The eight text-box targets in their order.
    std::vector<QWidget*> AllBoxes() const {
        return {form2->Memo1, form10->Edit1, form10->Edit2, form7->Memo2,
                form13->Edit1, form13->Edit2, form3->ComboBox1, form9->Edit1};
    }

    // The order gives the number in the saved code: the item at index 2 is b3 or t3, which Marked
    // reports as 3.
    std::vector<QAction*> Items(ColourGroup group) const {
        if (group == ColourGroup::Background) return {form2->b1, form2->b2, form2->b3, form2->b4, form2->b5, form2->b6};
        return {form2->t1, form2->t2, form2->t3, form2->t4, form2->t5, form2->t6};
    }
    // The numbers of the marked items of a submenu.
    std::vector<int> Marked(ColourGroup group) const {
        // A list rather than one number, so that a group with no mark and a group with two marks
        // both show up in a comparison.
        std::vector<int> marked;
        int n = 1;
        for (QAction* item : Items(group)) {
            if (item->isChecked()) marked.push_back(n);
            ++n;
        }
        return marked;
    }

    // designWindow is indexed like AllWindows, designBase and designText like AllBoxes; a change
    // of order there must keep the three in step.
    std::vector<QColor> designWindow, designBase, designText;
};

TEST_F(ColourSchemesTest, BackgroundChoiceColoursTheSevenWindowsMarksItAndRewritesTheFile) {
    // The file starts with b2 and t4, so the choice of b3 has to move the mark in one group and
    // leave the other at 4. The last two arguments are the codes; the odd values before them must
    // come through the rewrite unchanged.
    dir.Write(kMainSettingsFile, MainIni("3", "ATQ0", "NMBR = ", "1", "0", "b2", "t4"));
    LoadBothFiles();
    ApplySavedColours();

    form2->b3->trigger();  // "&Röd"
    const std::vector<QWidget*> windows = AllWindows();
    for (std::size_t i = 0; i < kChangeEntry; ++i) {
        EXPECT_EQ(windows[i]->palette().color(QPalette::Window), QColor(255, 0, 0)) << "window " << i;
        // With autoFillBackground Qt paints the Window colour before the widget's own painting;
        // the palette entry alone would not show that this is switched on.
        EXPECT_TRUE(windows[i]->autoFillBackground()) << "window " << i;
    }
    EXPECT_EQ(form14->palette().color(QPalette::Window), designWindow[kChangeEntry]);
    EXPECT_EQ(Marked(ColourGroup::Background), std::vector<int>{3});
    EXPECT_EQ(Marked(ColourGroup::TextBox), std::vector<int>{4});
    const std::string expected = MainIni("3", "ATQ0", "NMBR = ", "1", "0", "b3", "t4");
    EXPECT_EQ(dir.Read(kMainSettingsFile), expected);

    // A checkable action outside an exclusive group toggles when triggered, so a second pick could
    // clear the mark; it has to stay.
    form2->b3->trigger();  // the marked colour again: set again, same file
    EXPECT_EQ(Marked(ColourGroup::Background), std::vector<int>{3});
    EXPECT_EQ(dir.Read(kMainSettingsFile), expected);
}

TEST_F(ColourSchemesTest, TextBoxChoiceColoursTheEightBoxesButNotTheirText) {
    LoadBothFiles();
    form2->t6->trigger();  // "G&ul"
    const std::vector<QWidget*> boxes = AllBoxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->palette().color(QPalette::Base), QColor(255, 255, 0)) << "box " << i;
        EXPECT_EQ(boxes[i]->palette().color(QPalette::Text), designText[i]) << "box " << i;
    }
    // The change-entry window's fields are not among the eight targets, so they are searched for
    // in the window itself and must not have turned yellow.
    for (QLineEdit* edit : form14->findChildren<QLineEdit*>()) {
        EXPECT_NE(edit->palette().color(QPalette::Base), QColor(255, 255, 0));
    }
    for (QWidget* window : AllWindows()) {
        EXPECT_NE(window->palette().color(QPalette::Window), QColor(255, 255, 0));
    }
    EXPECT_EQ(Marked(ColourGroup::TextBox), std::vector<int>{6});
    // The text-box code is the fifteenth line of the file, index 14; at() throws if the file is
    // shorter, which fails the test instead of reading past the end.
    EXPECT_EQ(Lines(dir.Read(kMainSettingsFile)).at(14), "t6");
}

// The best contrast of any pixel of the picture with the pixel at `ground`:
// what the text reads as against its background.
double TextContrast(const QImage& picture, QPoint ground) {
    // The ground point must lie on bare background: on a letter, the ratios would be taken against
    // the text colour. The search starts at 1.0, the ratio of a colour with itself, so a picture
    // in one colour gives 1.
    const QColor background = picture.pixelColor(ground);
    double best = 1.0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            best = std::max(best, ContrastRatio(picture.pixelColor(x, y), background));
    return best;
}

TEST_F(ColourSchemesTest, EveryChoiceReadsUnderADarkPaletteInTheGrabbedPixels) {
    // The palette belongs to the whole application, so it is put back at the end; the checks in
    // the loop are EXPECTs, which do not return early and skip that.
    const QPalette before = QApplication::palette();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    // White text is the hard case: on yellow 255,255,0 it reaches a contrast of only about 1.07 by
    // the WCAG formula, so a choice that changed nothing but the background would fail below.
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    QApplication::setPalette(dark);
    LoadBothFiles();
    form10->Edit1->setText(QStringLiteral("AT#CID=4"));
    const std::vector<QAction*> backgrounds = Items(ColourGroup::Background);
    const std::vector<QAction*> boxes = Items(ColourGroup::TextBox);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n + 1);
        backgrounds[n]->trigger();
        boxes[n]->trigger();
        // The name is given as Latin-1 bytes, \xC5 for Å and \xF6 for ö. The picture is taken
        // before Image1Click, while the call is still on show.
        form8->ShowForCall("046987654", "\xC5sa Lindstr\xF6m", 0);
        const QImage popup = form8->grab().toImage();
        form8->Image1Click();
        EXPECT_GE(TextContrast(popup, QPoint(345, 50)), kReadableContrast) << "the pop-up";
        const QImage field = form10->Edit1->grab().toImage();
        // Six pixels in from the right edge at half height, clear of the short command text that
        // starts at the left.
        EXPECT_GE(TextContrast(field, QPoint(field.width() - 6, field.height() / 2)), kReadableContrast)
            << "the settings field";
        form2->Memo1->setPlainText(QStringLiteral("046987654    14:05"));
        // The viewport is the text area without frame and scroll bars, and the point lies well
        // below the single line of text.
        EXPECT_GE(TextContrast(form2->Memo1->viewport()->grab().toImage(), QPoint(600, 150)), kReadableContrast)
            << "the call list";
    }
    QApplication::setPalette(before);
}

TEST_F(ColourSchemesTest, AColourPickKeepsWhatTheSettingsDialogSaved) {
    LoadBothFiles();
    ApplySavedColours();
    // The dialog saves first and the colour is picked afterwards. The pick rewrites the whole
    // file, so it must work from the values just saved; an older copy would undo the tick. Only b5
    // is new, t1 stays.
    form10->Installningar2Click();
    form10->CheckBox1->click();  // "Aktivera" newly ticked
    form10->Spara->click();
    form2->b5->trigger();
    EXPECT_EQ(dir.Read(kMainSettingsFile), MainIni("2", "AT#CID=4", "NMBR =", "1", "0", "b5", "t1"));
}

TEST_F(ColourSchemesTest, SavedCodeIsAppliedAtTheNextStartButNotToTheAddEntryWindow) {
    dir.Write(kMainSettingsFile, MainIni("2", "AT#CID=4", "NMBR =", "0", "0", "b4", "t5"));
    // Kept as read from disk, to show further down that applying the codes leaves the file byte
    // for byte as it was.
    const std::string file = dir.Read(kMainSettingsFile);
    LoadBothFiles();
    ApplySavedColours();

    const std::vector<QWidget*> windows = AllWindows();
    for (std::size_t i = 0; i < kAddEntry; ++i) {
        EXPECT_EQ(windows[i]->palette().color(QPalette::Window), QColor(0, 128, 0)) << "window " << i;
    }
    EXPECT_EQ(form13->palette().color(QPalette::Window), designWindow[kAddEntry]);
    EXPECT_EQ(form14->palette().color(QPalette::Window), designWindow[kChangeEntry]);
    for (QWidget* box : AllBoxes()) EXPECT_EQ(box->palette().color(QPalette::Base), QColor(0, 0, 255));
    EXPECT_EQ(Marked(ColourGroup::Background), std::vector<int>{4});
    EXPECT_EQ(form2->b4->text(), QStringLiteral("&Grön"));
    EXPECT_EQ(Marked(ColourGroup::TextBox), std::vector<int>{5});
    EXPECT_EQ(dir.Read(kMainSettingsFile), file);  // nothing is written at start-up

    form2->b4->trigger();  // chosen from the menu, the add-entry window follows
    EXPECT_EQ(form13->palette().color(QPalette::Window), QColor(0, 128, 0));
}

TEST_F(ColourSchemesTest, AnInvalidSavedCodeColoursAndMarksNothingInItsGroup) {
    const struct {
        const char* background;
        const char* textBox;
    } cases[] = {{"", ""}, {"B3", "T3"}, {"b7", "t0"}, {"b1 ", "t1 "}, {" b1", "tt"}, {"t2", "b2"}, {"b", "t"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.background << "\" \"" << c.textBox << '"');
        // The codes are put straight into the held settings, so no file reading can trim or alter
        // them. The cases cover empty codes, capitals, digits outside 1 to 6, blanks before or
        // after, the two groups swapped and a missing digit.
        Held().Main.BackgroundCode = c.background;
        Held().Main.TextBoxCode = c.textBox;
        ApplySavedColours();
        // Nothing is reset between the cases, so a colour set by one of them would still be seen
        // in the next.
        const std::vector<QWidget*> windows = AllWindows();
        for (std::size_t i = 0; i < windows.size(); ++i) {
            EXPECT_EQ(windows[i]->palette().color(QPalette::Window), designWindow[i]) << "window " << i;
        }
        const std::vector<QWidget*> boxes = AllBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i]->palette().color(QPalette::Base), designBase[i]) << "box " << i;
        }
        EXPECT_TRUE(Marked(ColourGroup::Background).empty());
        EXPECT_TRUE(Marked(ColourGroup::TextBox).empty());
    }
    // No file was loaded and nothing was chosen, so a file here could only come from
    // ApplySavedColours.
    EXPECT_FALSE(dir.Exists(kMainSettingsFile));
}

TEST_F(ColourSchemesTest, RewriteKeepsTheLayoutWithAnUnmarkedGroupOrAnOddPortDigit) {
    dir.Write(kMainSettingsFile, MainIni("COM9", "AT", "NMBR =", "0", "1", "b7", "t2"));
    LoadBothFiles();
    ApplySavedColours();
    EXPECT_TRUE(Marked(ColourGroup::Background).empty());

    // b7 matches no item, so the background group has no mark. The rewrite must still carry b7
    // over as it stands, and COM9 too, until the pick of b1 below replaces the code.
    form2->t3->trigger();
    EXPECT_EQ(dir.Read(kMainSettingsFile), MainIni("COM9", "AT", "NMBR =", "0", "1", "b7", "t3"));
    form2->b1->trigger();
    EXPECT_EQ(dir.Read(kMainSettingsFile), MainIni("COM9", "AT", "NMBR =", "0", "1", "b1", "t3"));
}

TEST_F(ColourSchemesTest, GreyIsTheDesktopsButtonFace) {
    const QPalette desktop = QApplication::palette();
    QPalette changed = desktop;
    // A colour that no fixed grey would have, so the checks pass only if the choice reads the
    // palette's Button colour.
    changed.setColor(QPalette::Button, QColor(10, 20, 30));
    QApplication::setPalette(changed);
    LoadBothFiles();
    form2->b2->trigger();
    form2->t2->trigger();
    EXPECT_EQ(form3->palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(form9->Edit1->palette().color(QPalette::Base), QColor(10, 20, 30));
    QApplication::setPalette(desktop);
}

TEST_F(ColourSchemesTest, GreyFollowsTheDesktopsSchemeWhileItIsShownAndTheOthersDoNot) {
    const QPalette desktop = QApplication::palette();
    // Each change starts from the original palette and alters only the button face, so the calls
    // do not build on one another.
    const auto changeDesktop = [&desktop](const QColor& buttonFace) {
        QPalette changed = desktop;
        changed.setColor(QPalette::Button, buttonFace);
        QApplication::setPalette(changed);
    };
    LoadBothFiles();
    ApplySavedColours();  // "b2" and "t1" in a new settings file
    form2->t2->trigger();

    changeDesktop(QColor(10, 20, 30));
    const std::vector<QWidget*> windows = AllWindows();
    // Stops before the add-entry window, since the background grey came from the saved code and
    // not from the menu.
    for (std::size_t i = 0; i < kAddEntry; ++i) {
        EXPECT_EQ(windows[i]->palette().color(QPalette::Window), QColor(10, 20, 30)) << "window " << i;
    }
    for (QWidget* box : AllBoxes()) EXPECT_EQ(box->palette().color(QPalette::Base), QColor(10, 20, 30));

    form2->b3->trigger();  // a fixed colour stays whatever the desktop does
    // The desktop changes twice, the second time back to the original. The seven windows must stay
    // red through both, while the boxes, still on grey, must end with the original button face.
    changeDesktop(QColor(40, 50, 60));
    QApplication::setPalette(desktop);
    for (std::size_t i = 0; i < kChangeEntry; ++i) {
        EXPECT_EQ(windows[i]->palette().color(QPalette::Window), QColor(255, 0, 0)) << "window " << i;
    }
    for (QWidget* box : AllBoxes()) EXPECT_EQ(box->palette().color(QPalette::Base), desktop.color(QPalette::Button));
}

TEST_F(ColourSchemesTest, TheClosedNameListShowsTheTextBoxColourAsChosen) {
    // Drawn through the style's button gradient, yellow 255,255,0 showed as 232,232,60.
    QComboBox* list = form3->ComboBox1;
    // With no entries there is no text to draw, so the sampled pixels show the field's background
    // alone.
    list->clear();
    for (int n : {6, 1, 3}) {
        TextBoxChosen(n);
        const QImage face = list->grab().toImage();
        // The option is filled in by hand because the style needs the list's size and state to
        // work out where the edit field lies; the samples must fall inside it, away from frame and
        // arrow.
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = false;
        const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        // Two opposite corners and the centre, since a gradient could match the chosen colour at
        // one point and miss it at another.
        for (const QPoint& at : {field.topLeft(), field.center(), field.bottomRight()})
            EXPECT_EQ(face.pixelColor(at), SchemeColour(n)) << "colour " << n << " at " << at.x() << "," << at.y();
    }
}

TEST_F(ColourSchemesTest, TheColourMenusShowNothingBesideTheUnmarkedItems) {
    BackgroundChosen(3);
    QMenu* menu = form2->Bakgrund;
    menu->popup(QPoint(0, 0));
    // The menu has to be on screen and laid out before it is grabbed, or the picture and the row
    // positions used below might not agree.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QImage picture = menu->grab().toImage();
    menu->close();
    // The column left of each caption: one colour unless something is drawn there.
    const auto drawnBesideCaption = [&](QAction* item) {
        const QRect row = menu->actionGeometry(item);
        // A square two pixels inside the row: a row 24 pixels high gives 20 by 20, starting 2 in
        // from the left and top. The inset keeps the row's own edge out of the scan.
        const QRect column(row.left() + 2, row.top() + 2, row.height() - 4, row.height() - 4);
        const QColor ground = picture.pixelColor(column.topLeft());
        for (int y = column.top(); y <= column.bottom(); ++y)
            for (int x = column.left(); x <= column.right(); ++x)
                if (picture.pixelColor(x, y) != ground) return true;
        return false;
    };
    int n = 1;
    for (QAction* item : Items(ColourGroup::Background)) {
        // Item 3 must show something and the others nothing; the marked row also proves that the
        // scan would notice a drawing.
        EXPECT_EQ(drawnBesideCaption(item), n == 3) << "item " << n;
        ++n;
    }
}

TEST_F(ColourSchemesTest, AFailedRewriteKeepsTheNewColoursAndMarks) {
    LoadBothFiles();
    std::filesystem::remove(dir.path() / kMainSettingsFile);
    // A folder with something in it takes the file's place, so the path can be neither opened for
    // writing nor replaced by a file.
    std::filesystem::create_directories(dir.path() / kMainSettingsFile / "x");
    form2->b6->trigger();
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    // The message does not roll anything back: windows and mark show the new choice although the
    // file could not be written.
    EXPECT_EQ(form7->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(Marked(ColourGroup::Background), std::vector<int>{6});
}

}  // namespace
}  // namespace ringlova::test
