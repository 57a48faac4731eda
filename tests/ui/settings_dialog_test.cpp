// The settings dialog against a real ringlova.ini in a fresh working directory.

#include "tests/ui/settings_fixture.h"

#include "ui/colour_schemes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <filesystem>

namespace ringlova::test {
namespace {

// Each test gets a new fixture object, and so its own windows and its own working directory
// without a ringlova.ini. Installningar2Click opens the dialog, Spara saves and Avbryt cancels.
// The tests then compare up to three places that can differ: the controls, the held settings and
// the bytes of the file.
class SettingsDialogTest : public SettingsUiTest {
protected:
    std::string TickedPort() const { return form10->TickedPortDigit(); }
};

// The same file is opened twice with a cancelled edit in between. The second opening must show the
// file's values again, not what was left in the controls.
TEST_F(SettingsDialogTest, EveryOpeningShowsTheFileWhateverWasCancelled) {
    const std::string file = MainIni("3", "AT#CID=1", "NMBR =", "1", "0", "b2", "t1");
    dir.Write(kMainSettingsFile, file);

    form10->Installningar2Click();
    EXPECT_TRUE(form10->isVisible());
    EXPECT_TRUE(form10->RadioButton3->isChecked());
    EXPECT_EQ(form10->Edit1->text(), QStringLiteral("AT#CID=1"));
    EXPECT_EQ(form10->Edit2->text(), QStringLiteral("NMBR ="));
    EXPECT_TRUE(form10->CheckBox1->isChecked());
    EXPECT_FALSE(form10->CheckBox2->isChecked());

    // Every control is moved away from the file's value, so any one that the next opening fails to
    // refill shows up below.
    form10->RadioButton1->click();
    form10->Edit1->setText(QStringLiteral("ATZ"));
    form10->Edit2->setText(QStringLiteral("CID:"));
    form10->CheckBox1->click();
    form10->CheckBox2->click();
    form10->Avbryt->click();
    EXPECT_FALSE(form10->isVisible());
    EXPECT_EQ(dir.Read(kMainSettingsFile), file);
    // Cancelling has to leave both the file and the held values alone; a running program reads the
    // latter.
    EXPECT_EQ(Held().Main.PortDigit, "3");
    EXPECT_EQ(Held().Main.InitString, "AT#CID=1");

    form10->Installningar2Click();
    EXPECT_TRUE(form10->RadioButton3->isChecked());
    EXPECT_FALSE(form10->RadioButton1->isChecked());
    EXPECT_EQ(form10->Edit1->text(), QStringLiteral("AT#CID=1"));
    EXPECT_EQ(form10->Edit2->text(), QStringLiteral("NMBR ="));
    EXPECT_TRUE(form10->CheckBox1->isChecked());
    EXPECT_FALSE(form10->CheckBox2->isChecked());
}

TEST_F(SettingsDialogTest, PortRadiosAreTheirGroupsChoicesAtTheirDesignPlacesAndFieldsAreNamed) {
    const QRadioButton* radios[] = {form10->RadioButton1, form10->RadioButton2, form10->RadioButton3,
                                    form10->RadioButton4};
    // The numbering runs down the columns: 1 and 2 share x = 14, 3 and 4 share x = 47. The
    // positions are the dialog's, so mapTo adds the offset of the group box that is the buttons'
    // parent.
    const QPoint places[] = {{14, 26}, {14, 47}, {47, 26}, {47, 47}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(radios[i]->parentWidget(), static_cast<QWidget*>(form10->DBRadioGroup1));
        EXPECT_EQ(radios[i]->mapTo(form10.get(), QPoint(0, 0)), places[i]);
        EXPECT_EQ(radios[i]->accessibleName(), QStringLiteral("COM%1").arg(i + 1));
    }
    EXPECT_EQ(form10->Label1->buddy(), static_cast<QWidget*>(form10->Edit1));
    EXPECT_EQ(form10->Edit1->accessibleName(), QStringLiteral("CID initialiseringssträng"));
}

// The file and memory hold different colour codes on purpose: b6 and t6 against b3 and t5. Opening
// takes port, init string, search string and the two start flags from the file, while b3 and t5
// stay. Loading all seven values here would lose a colour chosen since start-up.
TEST_F(SettingsDialogTest, OpeningReloadsOnlyTheFirstFiveValues) {
    dir.Write(kMainSettingsFile, MainIni("4", "ATI", "X", "0", "1", "b6", "t6"));
    Held().Main.BackgroundCode = "b3";
    Held().Main.TextBoxCode = "t5";
    form10->Installningar2Click();
    const MainSettings& held = Held().Main;
    EXPECT_EQ(held.PortDigit, "4");
    EXPECT_EQ(held.InitString, "ATI");
    EXPECT_EQ(held.SearchString, "X");
    EXPECT_EQ(held.ActivateAtStart, "0");
    EXPECT_EQ(held.MinimizeAtStart, "1");
    EXPECT_EQ(held.BackgroundCode, "b3");
    EXPECT_EQ(held.TextBoxCode, "t5");
}

TEST_F(SettingsDialogTest, SavingUnchangedWritesTheSameFifteenLines) {
    const std::string file = MainIni("3", "AT#CID=4", "NMBR =", "0", "1", "b5", "t6");
    dir.Write(kMainSettingsFile, file);
    LoadBothFiles();
    // Saving takes the colour codes from the menu marks, so without this step b5 and t6 would not
    // be sure to come back out.
    ApplySavedColours();  // the marks, as at start-up

    form10->Installningar2Click();
    EXPECT_TRUE(form10->RadioButton3->isChecked());
    form10->Spara->click();

    EXPECT_EQ(dir.Read(kMainSettingsFile), file);
    EXPECT_EQ(Lines(file).size(), 15u);
    EXPECT_FALSE(form10->isVisible());
    EXPECT_FALSE(Held().SettingsDialogOpen);
}

// Menu marks and held codes are made to disagree before saving: the marks say b4 and t3, memory
// says b1 and t1. Finding b4 and t3 in the file shows which of the two was written.
TEST_F(SettingsDialogTest, SavingWritesTheControlsAndTheColourMarksAndHoldsThem) {
    dir.Write(kMainSettingsFile, MainIni("2", "AT#CID=4", "NMBR =", "0", "0", "b1", "t1"));
    LoadBothFiles();
    ApplySavedColours();
    form2->b4->trigger();  // the marks, not the held codes, are the record
    form2->t3->trigger();
    Held().Main.BackgroundCode = "b1";
    Held().Main.TextBoxCode = "t1";

    form10->Installningar2Click();
    form10->RadioButton4->click();
    form10->Edit1->setText(QString());  // an empty field gives an empty line
    form10->Edit2->setText(QStringLiteral("Nummer: "));
    form10->CheckBox1->click();
    form10->CheckBox2->click();
    form10->Spara->click();

    // The empty init string still takes up its line. Values are found by position, so dropping
    // that line would move each later value up by one.
    EXPECT_EQ(dir.Read(kMainSettingsFile), MainIni("4", "", "Nummer: ", "1", "1", "b4", "t3"));
    const MainSettings& held = Held().Main;
    EXPECT_EQ(held.PortDigit, "4");
    EXPECT_EQ(held.InitString, "");
    EXPECT_EQ(held.SearchString, "Nummer: ");
    EXPECT_EQ(held.ActivateAtStart, "1");
    EXPECT_EQ(held.MinimizeAtStart, "1");
}

// With no file present, opening the dialog itself writes one. It has eleven lines, ending after
// the Minimera value, and so lacks the two colour pairs of the fifteen-line form. Cancelling does
// not take the new file away.
TEST_F(SettingsDialogTest, MissingFileGetsTheShortDefaultsAndCancellingKeepsThem) {
    form10->Installningar2Click();
    const std::vector<std::string> lines = Lines(dir.Read(kMainSettingsFile));
    const std::vector<std::string> shortDefaults{"[OPTION]", "Port=",    "2",         "Init=",
                                                 "AT#CID=4", "Handle =", "NMBR =",    "Aktivera=",
                                                 "0",        "Minimera=", "0"};
    EXPECT_EQ(lines, shortDefaults);
    EXPECT_TRUE(form10->RadioButton2->isChecked());
    EXPECT_EQ(form10->Edit1->text(), QStringLiteral("AT#CID=4"));
    EXPECT_EQ(form10->Edit2->text(), QStringLiteral("NMBR ="));
    EXPECT_FALSE(form10->CheckBox1->isChecked());
    EXPECT_FALSE(form10->CheckBox2->isChecked());

    form10->Avbryt->click();
    EXPECT_EQ(Lines(dir.Read(kMainSettingsFile)), shortDefaults);
}

TEST_F(SettingsDialogTest, PortButtonsAreOneGroupAndAnUnknownDigitKeepsTheLastTick) {
    for (QRadioButton* button : {form10->RadioButton1, form10->RadioButton3, form10->RadioButton4}) {
        button->click();
        // isChecked adds 1 for each ticked button, so a sum of 1 proves that the click also
        // cleared the previous choice.
        int ticked = 0;
        for (QRadioButton* b : {form10->RadioButton1, form10->RadioButton2, form10->RadioButton3, form10->RadioButton4}) {
            ticked += b->isChecked();
        }
        EXPECT_EQ(ticked, 1);
        EXPECT_TRUE(button->isChecked());
    }

    // The first opening puts the tick on 3. The digit 7 of the second file matches none of the
    // four buttons, so the tick stays on 3 although memory already holds 7.
    dir.Write(kMainSettingsFile, MainIni("3", "AT", "NMBR =", "0", "0", "b2", "t1"));
    form10->Installningar2Click();
    form10->Avbryt->click();
    dir.Write(kMainSettingsFile, MainIni("7", "AT", "NMBR =", "0", "0", "b2", "t1"));
    form10->Installningar2Click();
    EXPECT_EQ(Held().Main.PortDigit, "7");
    EXPECT_EQ(TickedPort(), "3");
}

TEST_F(SettingsDialogTest, SearchStringWithATrailingBlankMakesTheScannerLookForTwoBlanks) {
    LoadBothFiles();
    // With pop-up and sound off, a recognised call only has to show up as a row in Memo1.
    Held().Ring.ShowPopup = "0";
    Held().Ring.PlaySound = "0";
    form10->Installningar2Click();
    form10->Edit2->setText(QStringLiteral("NMBR = "));
    form10->Spara->click();
    EXPECT_EQ(Lines(dir.Read(kMainSettingsFile)).at(6), "NMBR = ");

    // The scanner expects one blank after the search string. "NMBR = " already ends in a blank, so
    // this line, with a single blank before the number, does not match and no row is added.
    const std::string oneBlank = "NMBR = 0812345678\r\n";
    form2->ModemReceiveData(oneBlank.data(), static_cast<std::uint16_t>(oneBlank.size()));
    EXPECT_EQ(form2->Memo1->toPlainText(), QString());

    // The first blank belongs to the search string and the second is the one the scanner asks for,
    // so the number is found.
    const std::string twoBlanks = "NMBR =  0812345678\r\n";
    form2->ModemReceiveData(twoBlanks.data(), static_cast<std::uint16_t>(twoBlanks.size()));
    // The time and date can be written out because form2 was built on the fixture's fixed clock.
    EXPECT_EQ(form2->Memo1->toPlainText(),
              QStringLiteral("0812345678   14:05   97-03-21   **** Inget namn ****  ******* Okänd ort ******* "));
}

TEST_F(SettingsDialogTest, AFailedSaveLeavesMemoryUnchangedAndTheDialogOpen) {
    dir.Write(kMainSettingsFile, MainIni("1", "AT", "NMBR =", "0", "0", "b2", "t1"));
    form10->Installningar2Click();
    // This is a copy, not a reference, so it keeps the values from before the failed save.
    const MainSettings before = Held().Main;
    // A directory where the file should be: it cannot be replaced.
    std::filesystem::remove(dir.path() / kMainSettingsFile);
    // The file must be gone first, since a directory cannot be created over it. The child x keeps
    // the directory from being empty, so a plain remove of it fails too.
    std::filesystem::create_directories(dir.path() / kMainSettingsFile / "x");

    form10->RadioButton4->click();
    form10->Edit1->setText(QStringLiteral("ATZ"));
    form10->Spara->click();

    // The failure is reported once, and the new port and init string must not reach memory when
    // they did not reach the file.
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    EXPECT_EQ(Held().Main.PortDigit, before.PortDigit);
    EXPECT_EQ(Held().Main.InitString, before.InitString);
    EXPECT_TRUE(Held().SettingsDialogOpen);
    EXPECT_TRUE(form10->isVisible());
    // The start controls stay disabled for as long as the dialog is open, and a failed save does
    // not close it.
    EXPECT_EQ(Controls(), kAllDisabled);
}

TEST_F(SettingsDialogTest, TextFieldsTakeOnlyWhatTheFileCanHold) {
    form10->Installningar2Click();
    for (QLineEdit* edit : {form10->Edit1, form10->Edit2}) {
        edit->clear();
        TypeText(edit, QStringLiteral("Å€ł→é"));
        // CP1252 has Å, € and é but neither ł nor →, so two of the five typed characters are
        // dropped and the others keep their order.
        EXPECT_EQ(edit->text(), QStringLiteral("Å€é"));
        // A pasted line end would split the value's line and shift every later
        // value of the file; 0x1A would end the file for its readers.
        for (const char* pasted : {"AT\r\nZ", "\r", "\n", "\x1A"}) {
            // The insertion is refused as a whole: with "AT\r\nZ" not even the letters around the
            // line end get in.
            edit->insert(QString::fromLatin1(pasted));
            EXPECT_EQ(edit->text(), QStringLiteral("Å€é")) << pasted;
        }
    }
    form10->Spara->click();
    // One byte per character in CP1252. The euro sign is 0x80 there and has no place in Latin-1,
    // so a Latin-1 conversion would fail here.
    EXPECT_EQ(Held().Main.InitString, "\xC5\x80\xE9");
    EXPECT_EQ(Lines(dir.Read(kMainSettingsFile)).at(4), "\xC5\x80\xE9");
}

}  // namespace
}  // namespace ringlova::test
