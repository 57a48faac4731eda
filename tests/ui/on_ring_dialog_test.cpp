// The on-ring dialog against a real ringning.ini, with its sound and pop-up tests.

#include "tests/ui/settings_fixture.h"

#include "ui/parts/ttimer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

namespace ringlova::test {
namespace {

using OnRingDialogTest = SettingsUiTest;

// Compares three places that hold the on-ring settings: the controls of form9, the values in
// Held().Ring and the bytes of the file. Vidringning1Click fills the controls from the file, and
// writes the defaults first if there is none. Changes stay in the controls until spara carries
// them to the file and the held values, while Avbryt drops them. The sound and pop-up buttons try
// things out without saving, the latter through form8, which also shows real calls. The closing
// test checks the conversion of seconds to the pop-up's milliseconds on its own.
TEST_F(OnRingDialogTest, MissingFileGetsTheDefaultsWithStandardWavOnTheReservedLine) {
    form9->Vidringning1Click();
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingIni("1", "5", "1", "standard.wav", "1", "0"));
    EXPECT_TRUE(form9->isVisible());
    EXPECT_TRUE(form9->CheckBox1->isChecked());
    EXPECT_EQ(form9->Edit1->text(), QStringLiteral("5"));
    EXPECT_TRUE(form9->CheckBox2->isChecked());
    EXPECT_TRUE(form9->CheckBox3->isChecked());
    EXPECT_FALSE(form9->CheckBox4->isChecked());
    EXPECT_TRUE(form9->Edit1->isEnabled());
    EXPECT_TRUE(form9->Button2->isEnabled());
    EXPECT_TRUE(form9->Button1->isEnabled());
    EXPECT_EQ(Held().Ring.Reserved, "standard.wav");
}

TEST_F(OnRingDialogTest, EveryOpeningShowsTheFileWhateverWasCancelled) {
    const std::string file = RingIni("0", "7", "0", kReservedLine, "0", "1");
    dir.Write(kRingSettingsFile, file);
    // The second round is the real test: it must find the file's values again after the first
    // round changed every control and cancelled.
    for (int opening = 0; opening < 2; ++opening) {
        form9->Vidringning1Click();
        EXPECT_FALSE(form9->CheckBox1->isChecked());
        EXPECT_FALSE(form9->Edit1->isEnabled());
        EXPECT_FALSE(form9->Button2->isEnabled());
        EXPECT_EQ(form9->Edit1->text(), QStringLiteral("7"));
        EXPECT_FALSE(form9->CheckBox2->isChecked());
        EXPECT_FALSE(form9->Button1->isEnabled());
        EXPECT_FALSE(form9->CheckBox3->isChecked());
        EXPECT_TRUE(form9->CheckBox4->isChecked());

        // A click toggles, so each box now shows the opposite of the file.
        for (QCheckBox* box : {form9->CheckBox1, form9->CheckBox2, form9->CheckBox3, form9->CheckBox4}) box->click();
        form9->Edit1->setText(QStringLiteral("30"));
        form9->Avbryt->click();
        EXPECT_EQ(dir.Read(kRingSettingsFile), file);
        EXPECT_EQ(Held().Ring.PopupSeconds, "7");
        EXPECT_EQ(Held().Ring.ShowPopup, "0");
    }
}

TEST_F(OnRingDialogTest, DependentControlsFollowTheirBoxes) {
    form9->Vidringning1Click();
    form9->CheckBox1->click();  // off
    EXPECT_FALSE(form9->Edit1->isEnabled());
    EXPECT_FALSE(form9->Button2->isEnabled());
    // The sound button depends on CheckBox2 only, so switching the pop-up off leaves it alone.
    EXPECT_TRUE(form9->Button1->isEnabled());
    form9->CheckBox1->click();  // on
    EXPECT_TRUE(form9->Edit1->isEnabled());
    EXPECT_TRUE(form9->Button2->isEnabled());

    form9->CheckBox2->click();  // off
    EXPECT_FALSE(form9->Button1->isEnabled());
    form9->CheckBox3->click();  // the title box shares the handler, but "Ljud på/av" decides
    EXPECT_FALSE(form9->Button1->isEnabled());
    form9->CheckBox2->click();  // on
    form9->CheckBox3->click();
    EXPECT_TRUE(form9->Button1->isEnabled());
    EXPECT_TRUE(form9->Edit1->isEnabled());
}

TEST_F(OnRingDialogTest, SavingWritesTheElevenLinesWithTheReservedTextAndHoldsTheValues) {
    dir.Write(kRingSettingsFile, RingIni("1", "5", "1", "standard.wav", "1", "0"));
    form9->Vidringning1Click();
    form9->CheckBox2->click();
    form9->CheckBox3->click();
    form9->CheckBox4->click();
    form9->Edit1->setText(QStringLiteral("12"));
    form9->spara->click();

    // The fourth argument differs from the file written above: saving puts the fixed reserved text
    // in place of "standard.wav". The others are, in order, the pop-up, its seconds, the sound,
    // the title and the protected numbers.
    EXPECT_EQ(dir.Read(kRingSettingsFile), RingIni("1", "12", "0", kReservedLine, "0", "1"));
    const RingSettings& held = Held().Ring;
    EXPECT_EQ(held.ShowPopup, "1");
    EXPECT_EQ(held.PopupSeconds, "12");
    EXPECT_EQ(held.PlaySound, "0");
    EXPECT_EQ(held.ChangeTitle, "0");
    EXPECT_EQ(held.IgnoreProtected, "1");
    EXPECT_FALSE(form9->isVisible());
    // Cleared by a save that succeeds; after a failed one the flag stays set along with the open
    // window.
    EXPECT_FALSE(Held().OnRingDialogOpen);
}

TEST_F(OnRingDialogTest, SavedSecondsAreUsedByTheNextCall) {
    LoadBothFiles();
    form9->Vidringning1Click();
    form9->CheckBox2->click();  // no sound for the call
    form9->Edit1->setText(QStringLiteral("12"));
    form9->spara->click();

    // A whole caller line with its CRLF, handed over in one call as if it came from the modem.
    const std::string block = "NMBR = 0812345678\r\n";
    form2->ModemReceiveData(block.data(), static_cast<std::uint16_t>(block.size()));
    EXPECT_TRUE(form8->isVisible());
    // The typed 12 seconds, not the 5 of the defaults, so the call used what spara had just
    // stored.
    EXPECT_EQ(form8->Timer1->Interval(), 12000);
    EXPECT_TRUE(form8->Timer1->Enabled());
    EXPECT_TRUE(player.Played().empty());
}

TEST_F(OnRingDialogTest, EmptySecondsAreSavedAsTyped) {
    form9->Vidringning1Click();
    form9->Edit1->clear();
    form9->spara->click();
    // Index 3 is the fourth line of the file, where the seconds stand. The empty text is kept as
    // it is and not turned into 0 or the default.
    EXPECT_EQ(Lines(dir.Read(kRingSettingsFile)).at(3), "");
    EXPECT_EQ(Held().Ring.PopupSeconds, "");
}

TEST_F(OnRingDialogTest, SecondsFieldTakesAtMostTwoDigits) {
    form9->Vidringning1Click();
    form9->Edit1->clear();
    // Typed key by key, so the field's limits apply: the letters, the blank and the minus are
    // refused, 1 and 2 fill the field, and 345 finds no room.
    TypeText(form9->Edit1, QStringLiteral("a1 -b2345"));
    EXPECT_EQ(form9->Edit1->text(), QStringLiteral("12"));
}

TEST_F(OnRingDialogTest, AStoredSecondsTextLongerThanTheFieldIsShownAndSavedWhole) {
    // A hand-edited file: the field limits typing, not what it is given.
    dir.Write(kRingSettingsFile, RingIni("1", "120", "1", kReservedLine, "1", "0"));
    form9->Vidringning1Click();
    EXPECT_EQ(form9->Edit1->text(), QStringLiteral("120"));
    // Saving without touching the field must keep all three digits; a cut to two would turn 120
    // into 12.
    form9->spara->click();
    EXPECT_EQ(Lines(dir.Read(kRingSettingsFile)).at(3), "120");
    EXPECT_EQ(Held().Ring.PopupSeconds, "120");

    // The next opening of a short value takes two digits again.
    dir.Write(kRingSettingsFile, RingIni("1", "5", "1", kReservedLine, "1", "0"));
    form9->Vidringning1Click();
    // The typing continues after the 5 from the file: 1 still fits, 2 and 3 do not. Had the field
    // kept its room for three characters from 120, the result would be 512.
    TypeText(form9->Edit1, QStringLiteral("123"));
    EXPECT_EQ(form9->Edit1->text(), QStringLiteral("51"));
}

TEST_F(OnRingDialogTest, AFailedSaveLeavesMemoryUnchangedAndTheDialogOpen) {
    form9->Vidringning1Click();
    // Done after the opening, which needs a readable file. A directory with something in it then
    // takes the file's name, so the save cannot write there.
    std::filesystem::remove(dir.path() / kRingSettingsFile);
    std::filesystem::create_directories(dir.path() / kRingSettingsFile / "x");
    form9->CheckBox1->click();
    form9->Edit1->setText(QStringLiteral("9"));
    form9->spara->click();

    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    // 1 and 5 are the defaults from the opening. The 0 and 9 in the controls must not reach memory
    // when the file could not be written.
    EXPECT_EQ(Held().Ring.ShowPopup, "1");
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
    EXPECT_TRUE(Held().OnRingDialogOpen);
    EXPECT_TRUE(form9->isVisible());
    EXPECT_EQ(Controls(), kAllDisabled);
}

TEST_F(OnRingDialogTest, SoundTestPlaysTheNineFilesWhateverPlaySoundHolds) {
    dir.Write(kRingSettingsFile, RingIni("1", "5", "0", kReservedLine, "1", "0"));
    form9->Vidringning1Click();
    EXPECT_EQ(Held().Ring.PlaySound, "0");
    // The file has the sound off, so Button1 starts out disabled and a click on it would do
    // nothing. Ticking the box enables it while the held value stays 0.
    form9->CheckBox2->click();  // ticked but not saved
    form9->Button1->click();
    // The order matters, and the second 4.wav is a repeat that has to be played, not dropped.
    const std::vector<std::string> expected{"0.wav", "4.wav", "4.wav", "8.wav", "1.wav",
                                            "2.wav", "7.wav", "3.wav", "6.wav"};
    EXPECT_EQ(player.Played(), expected);
    EXPECT_EQ(Held().Ring.PlaySound, "0");
}

TEST_F(OnRingDialogTest, SoundTestStopsAtAMissingFileAndShowsWhy) {
    player.missing = {"8.wav"};
    form9->Vidringning1Click();
    form9->Button1->click();
    // 8.wav is fourth in the list: the three before it were played, and none of the five after it
    // is tried.
    EXPECT_EQ(player.Played(), (std::vector<std::string>{"0.wav", "4.wav", "4.wav"}));
    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("8.wav")));
}

TEST_F(OnRingDialogTest, PopupTestShowsTheSampleModallyForTheTypedSeconds) {
    form9->Vidringning1Click();
    form9->Edit1->setText(QStringLiteral("3"));  // typed, not saved
    bool shown = false;
    bool modalReached = false;
    // Queued before the click because Button2 does not return while the pop-up is open; the timer
    // fires inside the modal loop, the only time the open window can be looked at.
    QTimer::singleShot(0, form8.get(), [&] {
        modalReached = true;
        shown = form8->isVisible();
        EXPECT_EQ(form8->Label1->text(), QStringLiteral("0123987654"));
        EXPECT_EQ(form8->Label2->text(), QStringLiteral("Nils Nilsson-Ekbom"));
        EXPECT_TRUE(form8->Timer1->Enabled());
        // 3000 comes from the 3 in the field; the held value is still 5.
        EXPECT_EQ(form8->Timer1->Interval(), 3000);
        // Closes the pop-up so that the modal loop ends and the click below returns.
        form8->Image1Click();
    });
    form9->Button2->click();  // returns when the pop-up has closed
    // Shows that the queued checks did run; had the callback never been called, its expectations
    // would be skipped without a failure.
    EXPECT_TRUE(modalReached);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(form8->isVisible());
    EXPECT_FALSE(form8->Timer1->Enabled());
    EXPECT_EQ(Held().Ring.PopupSeconds, "5");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(OnRingDialogTest, PopupTestWithNoWholeNumberShowsTheErrorAndNoPopup) {
    dir.Write(kRingSettingsFile, RingIni("1", "x", "1", kReservedLine, "1", "0"));  // edited by hand
    form9->Vidringning1Click();
    // Noted beforehand to show that a failed test leaves the countdown as it was.
    const int interval = form8->Timer1->Interval();
    form9->Button2->click();
    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    // The three zeros are added before the text is read as a number, so the error quotes x000 and
    // not x.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("x000")));
    EXPECT_FALSE(form8->isVisible());
    EXPECT_EQ(form8->Timer1->Interval(), interval);
    // The number is converted before the sample texts are set, so a bad one leaves the pop-up's
    // labels empty.
    EXPECT_TRUE(form8->Label1->text().isEmpty());
}

TEST_F(OnRingDialogTest, PopupTestWhileUpForACallIsRefusedButReplacesTheTexts) {
    form8->ShowForCall("0701234567", "Kalle Anka", 5000);
    form9->Vidringning1Click();
    form9->Edit1->setText(QStringLiteral("8"));
    form9->Button2->click();
    // The refusal comes late: the sample texts and the 8000 ms have already replaced the call's
    // own texts and its 5000 ms, and the pop-up stays up with them.
    EXPECT_EQ(MessageBoxSeam::TakeErrors(), QStringList{QStringLiteral("Cannot make a visible window modal")});
    EXPECT_TRUE(form8->isVisible());
    EXPECT_EQ(form8->Label1->text(), QStringLiteral("0123987654"));
    EXPECT_EQ(form8->Label2->text(), QStringLiteral("Nils Nilsson-Ekbom"));
    EXPECT_TRUE(form8->Timer1->Enabled());
    EXPECT_EQ(form8->Timer1->Interval(), 8000);
}

TEST(PopupCountdownMs, TheSecondsAndThreeZerosAsAWholeNumber) {
    // Three zeros are put after the text and the whole is read as one number: "007" becomes
    // 007000, which is 7000, and an empty text becomes 000, which is 0.
    const struct {
        const char* seconds;
        int ms;
    } cases[] = {{"5", 5000}, {"12", 12000}, {"99", 99000}, {"0", 0}, {"", 0}, {"007", 7000}};
    for (const auto& c : cases) EXPECT_EQ(PopupCountdownMs(c.seconds), c.ms) << '"' << c.seconds << '"';

    // The whole text must be digits: a sign is refused even though -1000 would be a number, and so
    // are blanks and a decimal point. 9999999 gives 9999999000, which is more than a 32-bit int
    // can hold.
    for (const char* bad : {"x", " 5", "5 ", "1.5", "+2", "-1", "-", "9999999"}) {
        EXPECT_THROW(PopupCountdownMs(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

}  // namespace
}  // namespace ringlova::test
