// The add and change dialogs, opened from the name base window as the user
// does; the modal display is replaced by a runner that drives the dialog's
// handlers, except where the real event loop of the dialog is what is tested.
#include "tests/ui/namebase_fixture.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <vector>

namespace ringlova::test {
namespace {

using NameBaseDialogSeam::ScopedRunner;

class EntryDialogTest : public NameBaseUiTest {
protected:
    // "&Ny" with the dialog driven by `steps` while it is open.
    void Add(const std::function<void(TForm13&)>& steps) {
        ScopedRunner runner([&](QDialog&) { steps(form13); });
        form3.Ny->click();
    }
    // "&Ändra" on the entry of the picked name, the dialog driven by `steps`.
    void Change(const QString& name, const std::function<void(TForm14&)>& steps) {
        Open();
        PickName(name);
        ScopedRunner runner([&](QDialog&) { steps(form14); });
        form3.andra->click();
    }

    // The complaints shown, top to bottom, each by what it says. A complaint is
    // two labels; one shown without the other is listed as "half <complaint>".
    QStringList Shown() const {
        const struct {
            const char* what;
            const QLabel* upper;
            const QLabel* lower;
        } complaints[] = {
            {"bad number", form13.Label12, form13.Label13},    // "Felaktigt tecken i numret"
            {"bad name", form13.Label10, form13.Label11},      // "Felaktigt tecken i namnet (:)"
            {"number taken", form13.Label4, form13.Label5},    // "Numret finns redan inmatat i namnbasen"
            {"name taken", form13.Label16, form13.Label15},    // "Namnet finns redan inmatat i namnbasen"
        };
        QStringList shown;
        for (const auto& c : complaints) {
            const int visible = int(!c.upper->isHidden()) + int(!c.lower->isHidden());
            if (visible > 0) shown.append((visible == 2 ? QString() : QStringLiteral("half ")) + QLatin1String(c.what));
        }
        return shown;
    }
};

TEST_F(EntryDialogTest, NewClearsTheDialogAndEmptiesTheWindowWhileItIsOpen) {
    WriteBase(Entry("0811", "Anna"));
    Open();
    PickName("Anna");
    form13.Edit1->setText("0812");
    form13.Edit2->setText("Berit");
    form13.Label4->show();  // half of "number taken", as if left from the last use
    form13.CheckBox2->setChecked(true);

    bool ran = false;
    Add([&](TForm13& dialog) {
        ran = true;
        EXPECT_FALSE(form3.ComboBox1->isEnabled());
        EXPECT_TRUE(Rows().isEmpty());
        EXPECT_EQ(form3.Label8->text(), "");
        EXPECT_EQ(form3.Label9->text(), "");
        EXPECT_FALSE(form3.tabort->isEnabled());
        EXPECT_FALSE(form3.andra->isEnabled());
        EXPECT_EQ(dialog.Edit1->text(), "");
        EXPECT_EQ(dialog.Edit2->text(), "");
        EXPECT_FALSE(dialog.ok->isEnabled());
        EXPECT_TRUE(Shown().isEmpty());
        EXPECT_TRUE(dialog.CheckBox2->isChecked());  // kept from the last use
    });
    EXPECT_TRUE(ran);
}

TEST_F(EntryDialogTest, OkIsEnabledOnlyWhileBothFieldsHoldText) {
    for (QLineEdit* cleared : {form13.Edit1, form13.Edit2}) {
        form13.Edit1->setText("0811");
        form13.Edit2->setText("Anna");
        EXPECT_TRUE(form13.ok->isEnabled());
        cleared->clear();
        EXPECT_FALSE(form13.ok->isEnabled());
    }
}

TEST_F(EntryDialogTest, AddShowsEveryComplaintThatHoldsAndWritesNothing) {
    struct Case {
        const char* number;
        QString name;
        QStringList shown;
    };
    // The file holds an entry added with the ignore box unticked, so its
    // settings line is "0000000000~0", a line like any other for the duplicate test.
    const std::string before = Entry("0811", "Anna");
    const Case cases[] = {
        {"08 12a", "Berit", {"bad number"}},
        {"08*123", "Berit", {"bad number"}},
        {"+46+812", "Berit", {"bad number"}},
        {"-", "Berit", {"bad number"}},
        {"0123456789012", "Berit", {"bad number"}},  // more digits than an entry holds
        {"+46 811", "Berit", {"number taken"}},      // 0811 in national form
        {"0812", "Be:rit", {"bad name"}},
        {"0811", "Berit", {"number taken"}},
        {"0812", "Anna", {"name taken"}},
        {"0812", "0000000000~0", {"name taken"}},
        {"08 x", ":", {"bad number", "bad name"}},
        {"0811", "Anna", {"number taken", "name taken"}},
        {"0811", "Ann:a", {"bad name", "number taken"}},
    };
    for (const Case& c : cases) {
        WriteBase(before);
        Open();
        Add([&](TForm13& dialog) {
            dialog.show();
            dialog.Edit1->setText(c.number);
            dialog.Edit2->setText(c.name);
            dialog.ok->click();
            EXPECT_EQ(Shown(), c.shown) << c.number << " / " << c.name.toStdString();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(Base(), before);

            // Editing a field hides its own complaints only; then the other's.
            QStringList nameComplaints = c.shown;
            nameComplaints.removeIf([](const QString& c) { return c == "bad number" || c == "number taken"; });
            dialog.Edit1->setText(dialog.Edit1->text() + "9");
            EXPECT_EQ(Shown(), nameComplaints) << c.number;
            dialog.Edit2->setText(dialog.Edit2->text() + "x");
            EXPECT_TRUE(Shown().isEmpty());
            dialog.reject();
        });
    }
}

TEST_F(EntryDialogTest, AddTakesNumbersAsPeopleWriteThemAndStoresTheNationalDigits) {
    const struct {
        const char* typed;
        std::string stored;
    } cases[] = {
        {"+46 70-111 22 33", "0701112233"}, {"070-111 22 33", "0701112233"}, {"0046 70 111 22 33", "0701112233"},
        {"+46 (0)8 123 45 67", "081234567"}, {"08/12 34 56", "08123456"},  {"+44 20 7946", "0044207946"},
    };
    for (const auto& c : cases) {
        WriteBase("");
        Open();
        Add([&](TForm13& dialog) {
            dialog.Edit1->setText(QString::fromLatin1(c.typed));
            dialog.Edit2->setText("Berit");
            dialog.ok->click();
        });
        EXPECT_EQ(Base(), Entry(c.stored, "Berit")) << c.typed;
    }
}

TEST_F(EntryDialogTest, AddWritesTheEntryAndRefillsTheWindow) {
    struct Case {
        bool ignore;
        std::string settings;
    };
    for (const Case& c : {Case{false, kOff}, Case{true, kIgnored}}) {
        WriteBase(Entry("0811", "Anna"));
        Open();
        form13.CheckBox2->setChecked(c.ignore);
        Add([&](TForm13& dialog) {
            dialog.Edit1->setText("081234567890");
            dialog.Edit2->setText("anna");  // another name than "Anna": case counts
            dialog.ok->click();
        });
        EXPECT_EQ(Base(), Entry("0811", "Anna") + Entry("081234567890", "anna", c.settings));
        EXPECT_EQ(form13.result(), QDialog::Accepted);
        EXPECT_EQ(Rows(), (QStringList{"anna", "Anna"}));
        EXPECT_EQ(form3.Label3->text(), "2");
        EXPECT_TRUE(form3.ComboBox1->isEnabled());
        EXPECT_FALSE(form3.tabort->isEnabled());
        EXPECT_FALSE(form3.andra->isEnabled());
        EXPECT_EQ(form13.CheckBox2->isChecked(), c.ignore);  // the next use starts with it
    }
}

TEST_F(EntryDialogTest, AnIoErrorOnOkIsShownAndTheDialogStaysOpen) {
    std::filesystem::create_directory(dir.path() / kNameBaseFile);
    form13.show();
    form13.Edit1->setText("0811");
    form13.Edit2->setText("Anna");
    form13.ok->click();

    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(kNameBaseFile)) << errors[0].toStdString();
    EXPECT_TRUE(form13.isVisible());
}

TEST_F(EntryDialogTest, CancelWritesNothingAndRestoresTheWindow) {
    const std::string before = Entry("0811", "Anna");
    WriteBase(before);
    Open();
    Add([&](TForm13& dialog) {
        dialog.Edit1->setText("0811");
        dialog.Edit2->setText("Anna");
        dialog.ok->click();  // two complaints
        dialog.avbryt->click();
    });
    EXPECT_EQ(Base(), before);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(form13.result(), QDialog::Rejected);
    EXPECT_TRUE(form3.ComboBox1->isEnabled());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(form3.tabort->isEnabled());
}

TEST_F(EntryDialogTest, ChangeOpensWithTheShownEntryAndItsIgnoreFlag) {
    WriteBase(Entry("0811", "Anna", kIgnored) + Entry("0822", "Bertil"));
    struct Case {
        QString name;
        QString number;
        bool ignore;
    };
    for (const Case& c : {Case{"Anna", "0811", true}, Case{"Bertil", "0822", false}}) {
        Change(c.name, [&](TForm14& dialog) {
            EXPECT_EQ(dialog.Edit1->text(), c.number);
            EXPECT_EQ(dialog.Edit2->text(), c.name);
            EXPECT_EQ(dialog.CheckBox2->isChecked(), c.ignore);
            EXPECT_EQ(dialog.OldNumber, c.number.toStdString());
            EXPECT_FALSE(form3.ComboBox1->isEnabled());
            EXPECT_TRUE(Rows().isEmpty());
            EXPECT_EQ(form3.Label8->text(), "");
            EXPECT_EQ(form3.Label9->text(), "");
            EXPECT_FALSE(form3.tabort->isEnabled());
            EXPECT_FALSE(form3.andra->isEnabled());
            dialog.avbryt->click();
        });
        EXPECT_TRUE(form3.ComboBox1->isEnabled());
    }
}

TEST_F(EntryDialogTest, AnEntryGoneSincePickedOpensTheChangeDialogUnticked) {
    WriteBase(Entry("0811", "Anna", kIgnored));
    Open();
    PickName("Anna");
    WriteBase(Entry("0822", "Bertil", kIgnored));  // another program rewrote the file
    form14.CheckBox2->setChecked(true);
    ScopedRunner runner([&](QDialog&) { EXPECT_FALSE(form14.CheckBox2->isChecked()); });
    form3.andra->click();
}

TEST_F(EntryDialogTest, ChangeWithoutEditsMovesTheEntryToTheEnd) {
    WriteBase(Entry("0811", "Anna-Lena") + Entry("0822", "Bertil") + Entry("0811", "Anna", kIgnored));
    Change("Anna", [](TForm14& dialog) { dialog.ok->click(); });

    // Both entries with the old number go; the settings line has eleven characters.
    EXPECT_EQ(Base(), Entry("0822", "Bertil") + Entry("0811", "Anna", "0100000000~"));
    EXPECT_EQ(form14.result(), QDialog::Accepted);
    EXPECT_TRUE(form3.ComboBox1->isEnabled());
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(form3.Label9->text(), "");
    EXPECT_FALSE(form3.andra->isEnabled());
}

TEST_F(EntryDialogTest, ChangeWritesWhatIsTypedExceptAColonInTheName) {
    struct Case {
        QString number;
        QString name;
        bool ignore;
        std::string written;  // the entry appended; empty when refused
    };
    const Case cases[] = {
        {"", "", false, Entry("", "", "0000000000~")},
        {"08-12 34", "Bertil", true, Entry("081234", "Bertil", "0100000000~")},  // a duplicate name too
        {"+46 70-111 22 33", "Cilla", false, Entry("0701112233", "Cilla", "0000000000~")},
        {"08x", "Doris", false, Entry("08x", "Doris", "0000000000~")},  // not a number: as typed
        {"0822", "Anna", false, Entry("0822", "Anna", "0000000000~")},            // a duplicate number too
        {"0811", "An:na", false, ""},
        {"0811", ":0822", false, ""},
    };
    for (const Case& c : cases) {
        const std::string before = Entry("0811", "Anna") + Entry("0822", "Bertil");
        WriteBase(before);
        Change("Anna", [&](TForm14& dialog) {
            dialog.show();
            dialog.Edit1->setText(c.number);
            dialog.Edit2->setText(c.name);
            dialog.CheckBox2->setChecked(c.ignore);
            dialog.ok->click();
            if (c.written.empty()) {
                // "Felaktigt tecken i namnet (:)", both lines
                EXPECT_FALSE(dialog.Label10->isHidden()) << c.name.toStdString();
                EXPECT_FALSE(dialog.Label11->isHidden());
                EXPECT_EQ(Base(), before);
                EXPECT_TRUE(dialog.isVisible());
                dialog.Edit2->setText("Anna");  // editing the name hides the complaint
                EXPECT_TRUE(dialog.Label10->isHidden());
                EXPECT_TRUE(dialog.Label11->isHidden());
                dialog.reject();
            }
        });
        if (!c.written.empty()) {
            EXPECT_EQ(Base(), Entry("0822", "Bertil") + c.written) << c.name.toStdString();
        }
    }
}

TEST_F(EntryDialogTest, ChangeKeepsAHandEditedNameLongerThanTheFieldWhole) {
    const std::string longName = "Anna-Karin Andersson-Berg";  // 25 characters
    WriteBase(Entry("0811", longName));
    Change(QString::fromStdString(longName), [](TForm14& dialog) { dialog.ok->click(); });
    EXPECT_EQ(Base(), Entry("0811", longName, "0000000000~"));
}

TEST_F(EntryDialogTest, FieldsTakeOnlyWhatTheCodePageHoldsUpToTheirLength) {
    for (TEntryDialog* dialog : std::initializer_list<TEntryDialog*>{&form13, &form14}) {
        dialog->Edit2->clear();
        dialog->Edit2->insert("Åsa €");
        dialog->Edit2->insert("Ωλ");  // Greek: not in CP1252, refused whole
        EXPECT_EQ(dialog->Edit2->text(), "Åsa €");
        // A pasted line end would split the entry's line in the file, and 0x1A
        // would end the file for its readers: refused whole.
        for (const char* pasted : {"Be\r\nrit", "\r", "\n", "x\x1A"}) {
            dialog->Edit2->insert(QString::fromLatin1(pasted));
            EXPECT_EQ(dialog->Edit2->text(), "Åsa €") << pasted;
            dialog->Edit1->setText("08");
            dialog->Edit1->insert(QString::fromLatin1(pasted));
            EXPECT_EQ(dialog->Edit1->text(), "08") << pasted;
        }
        dialog->Edit2->insert("abcdefghijklmnopqrstuvwxyz");
        EXPECT_EQ(dialog->Edit2->text().size(), TEntryDialog::kNameLength);
        dialog->Edit1->clear();
        dialog->Edit1->insert("0123456789012345678901234567");  // room for blanks and dashes
        EXPECT_EQ(dialog->Edit1->text(), "012345678901234567890123");
    }
}

TEST_F(EntryDialogTest, TheListIsFullAgainWhenADialogOrTheDeleteQuestionCloses) {
    // The window becomes active again as the dialog or the question closes,
    // whether or not a window manager hands the activation back.
    const auto waitFor = [](const std::function<bool()>& condition) {
        for (int i = 0; i < 200 && !condition(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    };
    const auto waitUntilActive = [&waitFor](QWidget& window) {
        return waitFor([&window] { return window.isActiveWindow(); });
    };
    enum class Closing { AddCancelled, ChangeCancelled, DeleteAnsweredNo };
    for (Closing closing : {Closing::AddCancelled, Closing::ChangeCancelled, Closing::DeleteAnsweredNo}) {
        SCOPED_TRACE(static_cast<int>(closing));
        WriteBase(Entry("0811", "Anna") + Entry("0822", "Bertil"));
        Open();
        ASSERT_TRUE(waitUntilActive(form3));
        PickName("Anna");
        switch (closing) {
            case Closing::AddCancelled:
                QTimer::singleShot(0, &form13, [&] {
                    waitUntilActive(form13);  // as the user sees it, before pressing "&Avbryt"
                    form13.avbryt->click();
                });
                form3.Ny->click();
                break;
            case Closing::ChangeCancelled:
                QTimer::singleShot(0, &form14, [&] {
                    waitUntilActive(form14);  // as the user sees it, before pressing "&Avbryt"
                    form14.avbryt->click();
                });
                form3.andra->click();
                break;
            case Closing::DeleteAnsweredNo:
                // The question's box holds the activation while it is up.
                form14.show();
                form14.activateWindow();
                ASSERT_TRUE(waitUntilActive(form14));
                form3.tabort->click();
                form14.hide();
                break;
        }
        EXPECT_TRUE(waitFor([this] { return form3.ComboBox1->count() > 0; }));
        EXPECT_TRUE(form3.isActiveWindow());
        EXPECT_EQ(Rows(), (QStringList{"Anna", "Bertil"}));
        EXPECT_EQ(form3.Label3->text(), "2");
        EXPECT_EQ(form3.Label9->text(), "");
    }
}

TEST_F(EntryDialogTest, EnterInAFieldOfEitherDialogDoesNothing) {
    // The dialogs' own event loops: Enter would press an auto-default button.
    const std::string before = Entry("0811", "Anna") + Entry("0822", "Bertil");
    for (bool change : {false, true}) {
        for (bool inName : {false, true}) {
            SCOPED_TRACE(std::string(change ? "change" : "add") + (inName ? ", name field" : ", number field"));
            WriteBase(before);
            Open();
            PickName("Anna");
            TEntryDialog* dialog = change ? static_cast<TEntryDialog*>(&form14) : &form13;
            bool stillOpen = false;
            QTimer::singleShot(0, dialog, [&] {
                if (!change) {
                    dialog->Edit1->setText("0833");
                    dialog->Edit2->setText("Cecilia");  // OK enabled
                }
                QLineEdit* field = inName ? dialog->Edit2 : dialog->Edit1;
                field->setFocus();
                QTest::keyClick(field, Qt::Key_Return);
                QTest::keyClick(field, Qt::Key_Enter);
                stillOpen = dialog->isVisible();
                dialog->reject();
            });
            (change ? form3.andra : form3.Ny)->click();
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(Base(), before);
        }
    }
}

TEST_F(EntryDialogTest, EveryOpeningOfTheAddDialogStartsAtTheNumber) {
    // Wherever the last opening left the focus, typed digits go to the number.
    const auto focusLeftOn = [this] {
        return std::vector<QWidget*>{form13.avbryt, form13.CheckBox2, form13.Edit2};
    };
    for (QWidget* left : focusLeftOn()) {
        SCOPED_TRACE(left->objectName().toStdString() + " " + left->metaObject()->className());
        Open();
        QTimer::singleShot(0, &form13, [&] {
            left->setFocus();
            form13.reject();
        });
        form3.Ny->click();
        QWidget* focused = nullptr;
        QTimer::singleShot(0, &form13, [&] {
            focused = form13.focusWidget();
            form13.reject();
        });
        form3.Ny->click();
        EXPECT_EQ(focused, form13.Edit1);
    }
}

TEST_F(EntryDialogTest, TheCloseBoxOfEitherDialogLeavesTheFileUntouched) {
    // The dialogs' own event loops, closed by the close box while they run.
    const std::string before = Entry("0811", "Anna");
    for (bool change : {false, true}) {
        WriteBase(before);
        Open();
        PickName("Anna");
        QDialog* dialog = change ? static_cast<QDialog*>(&form14) : &form13;
        QTimer::singleShot(0, dialog, [&] {
            EXPECT_TRUE(dialog->isVisible());
            static_cast<TEntryDialog*>(dialog)->Edit1->setText("0899");
            dialog->close();
        });
        if (change) {
            form3.andra->click();
        } else {
            form3.Ny->click();
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(Base(), before);
        EXPECT_TRUE(form3.ComboBox1->isEnabled());
        EXPECT_FALSE(form3.tabort->isEnabled());
        EXPECT_FALSE(form3.andra->isEnabled());
        EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    }
}

}  // namespace
}  // namespace ringlova::test
