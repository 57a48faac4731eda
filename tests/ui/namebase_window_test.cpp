// The name base window: the list and count from the file, picking, refilling
// on focus, delete, and the I/O errors of a file that disappears.
#include "tests/ui/namebase_fixture.h"

#include "tests/support/file_edits.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>

namespace ringlova::test {
namespace {

using NameBaseWindowTest = NameBaseUiTest;

TEST_F(NameBaseWindowTest, ListsEveryEntryInSwedishOrderWithItsCount) {
    // File order is not list order; Å, Ä, Ö come after Z; equal names are two rows.
    WriteBase(Entry("0811", "\xD6rjan") + Entry("0812", "Bertil") + Entry("0813", "\xC5sa") +
              Entry("0814", "Zorro") + Entry("0815", "\xC4rla") + Entry("0816", "adam") +
              Entry("0817", "Bertil"));
    Open();

    EXPECT_EQ(Rows(), (QStringList{"adam", "Bertil", "Bertil", "Zorro", "Åsa", "Ärla", "Örjan"}));
    EXPECT_EQ(form3.Label3->text(), "7");
    EXPECT_EQ(form3.ComboBox1->currentIndex(), -1);
    EXPECT_TRUE(form3.ComboBox1->isEnabled());
    EXPECT_TRUE(form3.Ny->isEnabled());
    EXPECT_FALSE(form3.tabort->isEnabled());
    EXPECT_FALSE(form3.andra->isEnabled());
    EXPECT_TRUE(form3.isVisible());
}

TEST_F(NameBaseWindowTest, EscapeClosesIt) {
    WriteBase(Entry("0812", "Bertil"));
    Open();
    form3.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form3));
    QTest::keyClick(form3.ComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(form3.isVisible());
}

TEST_F(NameBaseWindowTest, EscapeOnTheDroppedListClosesTheListOnly) {
    WriteBase(Entry("0812", "Bertil"));
    Open();
    form3.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form3));
    form3.ComboBox1->showPopup();
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form3.isVisible());
    QTest::keyClick(form3.ComboBox1, Qt::Key_Escape);
    EXPECT_FALSE(form3.isVisible());
}

TEST_F(NameBaseWindowTest, EitherOfTwoEqualRowsShowsTheLaterEntry) {
    WriteBase(Entry("0811", "Bertil") + Entry("0822", "Anna") + Entry("0833", "Bertil"));
    for (int row : {1, 2}) {
        Open();
        ASSERT_EQ(form3.ComboBox1->itemText(row), "Bertil");
        Pick(row);
        EXPECT_EQ(form3.Label8->text(), "Bertil") << row;
        EXPECT_EQ(form3.Label9->text(), "0833") << row;
        EXPECT_EQ(form3.Label3->text(), "3");
        EXPECT_TRUE(form3.tabort->isEnabled());
        EXPECT_TRUE(form3.andra->isEnabled());
    }
}

TEST_F(NameBaseWindowTest, PickingAnEmptyNameLeavesDeleteAndChangeDisabled) {
    WriteBase(Entry("0811", "") + Entry("0822", "Anna"));
    Open();
    Pick(form3.ComboBox1->findText(""));
    EXPECT_FALSE(form3.tabort->isEnabled());
    EXPECT_FALSE(form3.andra->isEnabled());
}

TEST_F(NameBaseWindowTest, ActivationCreatesAMissingFileEmpty) {
    form3.Namnbas2Click();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form3, &activate);

    EXPECT_TRUE(dir.Exists(kNameBaseFile));
    EXPECT_EQ(Base(), "");
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(form3.Label3->text(), "0");
}

// Closing the error box gives the focus back to the window; that activation must
// not read the file and fail again, or the box would come back each time it closes.
TEST_F(NameBaseWindowTest, TheActivationBackFromAnErrorBoxDoesNotShowItAgain) {
    std::filesystem::create_directory(kNameBaseFile);
    form3.Namnbas2Click();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&form3, &activate);  // the user activates the window
    EXPECT_EQ(MessageBoxSeam::TakeErrors().size(), 1);
    QCoreApplication::sendEvent(&form3, &activate);  // the focus back from the box
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());

    std::filesystem::remove(kNameBaseFile);
    WriteBase(Entry("0812345678", "Nils"));
    QCoreApplication::sendEvent(&form3, &activate);  // the next activation reads the file again
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
    EXPECT_EQ(Rows(), QStringList{"Nils"});
}

TEST_F(NameBaseWindowTest, ReopeningFromTheMenuResetsAShownEntry) {
    WriteBase(Entry("0811", "Anna"));
    Open();
    Pick(0);
    form3.Namnbas2Click();
    EXPECT_EQ(form3.Label8->text(), "");
    EXPECT_EQ(form3.Label9->text(), "");
    EXPECT_FALSE(form3.tabort->isEnabled());
    EXPECT_FALSE(form3.andra->isEnabled());
    EXPECT_TRUE(Rows().isEmpty());  // refilled when the window becomes active
}

TEST_F(NameBaseWindowTest, FocusFromAnotherControlRefillsTheListAndKeepsTheShownEntry) {
    struct Case {
        Qt::FocusReason reason;
        bool refills;
    };
    const Case cases[] = {
        {Qt::TabFocusReason, true},
        {Qt::MouseFocusReason, true},
        {Qt::PopupFocusReason, false},         // the list's own drop-down closing
        {Qt::ActiveWindowFocusReason, false},  // the whole window coming back
    };
    for (const Case& c : cases) {
        WriteBase(Entry("0811", "Anna") + Entry("0822", "Bertil"));
        Open();
        PickName("Bertil");
        dir.Write(kNameBaseFile, Base() + Entry("0833", "Cecilia"));  // another program adds one

        QFocusEvent focusIn(QEvent::FocusIn, c.reason);
        QCoreApplication::sendEvent(form3.ComboBox1, &focusIn);

        const QStringList expected = c.refills ? QStringList{"Anna", "Bertil", "Cecilia"} : QStringList{"Anna", "Bertil"};
        EXPECT_EQ(Rows(), expected) << c.reason;
        if (c.refills) {
            EXPECT_EQ(form3.ComboBox1->currentIndex(), -1);
        }
        EXPECT_EQ(form3.Label3->text(), "2") << c.reason;  // the count is not refreshed by the focus
        EXPECT_EQ(form3.Label8->text(), "Bertil");
        EXPECT_EQ(form3.Label9->text(), "0822");
        EXPECT_TRUE(form3.tabort->isEnabled());
        EXPECT_TRUE(form3.andra->isEnabled());
    }
}

TEST_F(NameBaseWindowTest, DeleteRemovesEveryEntryWithTheShownNumber) {
    WriteBase(Entry("0811", "Anna") + Entry("0822", "Bertil") + Entry("0811", "Cecilia"));
    Open();
    PickName("Cecilia");
    // Selecting another row without picking it changes nothing: delete acts on Label9.
    form3.ComboBox1->setCurrentIndex(form3.ComboBox1->findText("Bertil"));
    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    form3.tabort->click();

    EXPECT_EQ(MessageBoxSeam::TakeQuestions(), QStringList{"Är du säker på att du vill ta bort namnet?"});
    EXPECT_EQ(Base(), Entry("0822", "Bertil"));
    EXPECT_EQ(Rows(), QStringList{"Bertil"});
    EXPECT_EQ(form3.Label3->text(), "1");
    EXPECT_EQ(form3.Label8->text(), "");
    EXPECT_EQ(form3.Label9->text(), "");
    EXPECT_FALSE(form3.tabort->isEnabled());
    EXPECT_FALSE(form3.andra->isEnabled());
}

TEST_F(NameBaseWindowTest, AnsweringNoLeavesTheFileUntouched) {
    const std::string before = Entry("0811", "Anna") + Entry("0822", "Bertil");
    WriteBase(before);
    Open();
    PickName("Anna");
    form3.tabort->click();  // the scripted answer is No

    EXPECT_EQ(MessageBoxSeam::TakeQuestions().size(), 1);
    EXPECT_EQ(Base(), before);
    EXPECT_EQ(form3.Label8->text(), "");
    EXPECT_EQ(form3.Label9->text(), "");
    EXPECT_FALSE(form3.tabort->isEnabled());
    EXPECT_FALSE(form3.andra->isEnabled());
    EXPECT_TRUE(Rows().isEmpty());
    form3.FormActivate();  // the box closing makes the window active again
    EXPECT_EQ(Rows(), (QStringList{"Anna", "Bertil"}));
}

TEST_F(NameBaseWindowTest, AFileRemovedWhileOpenMakesPickAndDeleteFailWithoutChange) {
    WriteBase(Entry("0811", "Anna") + Entry("0822", "Bertil"));
    Open();
    PickName("Anna");
    std::filesystem::remove(dir.path() / kNameBaseFile);

    PickName("Bertil");
    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    form3.tabort->click();

    const QStringList errors = MessageBoxSeam::TakeErrors();
    ASSERT_EQ(errors.size(), 2);
    for (const QString& error : errors) EXPECT_TRUE(error.contains(kNameBaseFile)) << error.toStdString();
    EXPECT_EQ(form3.Label8->text(), "Anna");  // the failed pick kept the shown entry
    EXPECT_EQ(form3.Label9->text(), "0811");
    EXPECT_FALSE(dir.Exists(kNameBaseFile));
}

TEST_F(NameBaseWindowTest, CloseButtonAndCloseBoxOnlyHideTheWindow) {
    const std::string before = Entry("0811", "Anna");
    WriteBase(before);
    for (bool closeBox : {false, true}) {
        Open();
        if (closeBox) {
            form3.close();
        } else {
            form3.Stang->click();
        }
        EXPECT_FALSE(form3.isVisible());
        EXPECT_EQ(Base(), before);
    }
}

// The list is read again only when the file changed since the last fill, so
// every kind of change must be seen by the next activation, however soon.
struct BaseChange {
    const char* what;
    std::function<void()> change;
    QStringList rows;
};
void PrintTo(const BaseChange& c, std::ostream* os) { *os << c.what; }

class NameBaseWindowChange : public NameBaseWindowTest, public ::testing::WithParamInterface<BaseChange> {};

TEST_P(NameBaseWindowChange, IsListedAtTheNextActivation) {
    WriteBase(Entry("0811", "Anna") + Entry("0822", "Bert"));
    Open();
    ASSERT_EQ(Rows(), (QStringList{"Anna", "Bert"}));
    form3.FormActivate();  // unchanged: the same names put back
    ASSERT_EQ(Rows(), (QStringList{"Anna", "Bert"}));

    GetParam().change();
    form3.ComboBox1->clear();  // as the handlers leave it before the window is active again
    form3.FormActivate();
    EXPECT_EQ(Rows(), GetParam().rows);
    EXPECT_EQ(form3.Label3->text(), QString::number(GetParam().rows.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, NameBaseWindowChange,
    ::testing::Values(
        BaseChange{"entry_added", [] { AppendEntry("0833", "Cilla", false); }, {"Anna", "Bert", "Cilla"}},
        BaseChange{"entry_removed", [] { RemoveByNumber("0811"); }, {"Bert"}},
        BaseChange{"renamed_over",
                   [] {
                       std::ofstream("other.dat", std::ios::binary) << Entry("0844", "Doris");
                       std::filesystem::rename("other.dat", kNameBaseFile);
                   },
                   {"Doris"}},
        BaseChange{"same_size_in_place_time_kept",
                   [] { test::OverwriteKeepingTheTime(kNameBaseFile, Entry("0811", "Anna") + Entry("0822", "Bodi")); },
                   {"Anna", "Bodi"}},
        BaseChange{"deleted", [] { std::filesystem::remove(kNameBaseFile); }, {}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace ringlova::test

namespace ringlova::test {
namespace {

TEST_F(NameBaseUiTest, TheListMarksTheEntriesWhoseCallsAreRejected) {
    WriteBase(Entry("0811", "Cecilia") + Entry("0822", "Anna", kIgnored) + Entry("0833", "Bertil") +
              Entry("0844", "Anna"));
    Open();
    ASSERT_EQ(Rows(), (QStringList{"Anna", "Anna", "Bertil", "Cecilia"}));
    QAbstractItemModel* model = form3.ComboBox1->model();
    QStringList marked;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const bool blocked = !model->data(index, Qt::DecorationRole).isNull();
        EXPECT_EQ(model->data(index, Qt::ToolTipRole).toString().contains(QStringLiteral("Spärrad")), blocked);
        marked.append(model->data(index).toString() + (blocked ? QStringLiteral(" (sp\u00E4rrad)") : QString()));
    }
    // Equal names keep their file order, each with its own mark.
    EXPECT_EQ(marked, (QStringList{QStringLiteral("Anna (sp\u00E4rrad)"), "Anna", "Bertil", "Cecilia"}));
    PickName("Anna");
    EXPECT_EQ(form3.Label8->text(), "Anna");  // the name as it stands, no mark in it
}

}  // namespace
}  // namespace ringlova::test
