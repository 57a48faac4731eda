// The blocking rules' dialog over ringlova-block.ini, and contacts imported
// from the "Namnbas" menu: a summary first, nothing written without a Yes.
#include "settings/block_rules.h"
#include "tests/ui/namebase_fixture.h"
#include "ui/block_rules_dialog.h"
#include "ui/namebase_extras.h"

#include <QAction>
#include <QMenu>
#include <QTimeEdit>

#include <vector>

namespace ringlova::test {
namespace {

// Covers the blocking rules' dialog and the import and export items of the name base menu. The
// dialog tests open it with SparrarClick, change its controls, press Ok and compare the whole
// rules file with the bytes expected. The import and menu tests answer the question box and the
// file chooser through seams, then look at the name base and the exported file.
class BlockRulesDialogTest : public NameBaseUiTest {
protected:
    TBlockRulesDialog dialog;
};

TEST_F(BlockRulesDialogTest, TicksAndFieldsShowTheFileAndOkWritesThem) {
    // 0939 and 00 each have a box of their own, so of the three prefixes only 0711 is left for the
    // free text field.
    dir.Write(kBlockRulesFile, "[block]\nprefix = 0939, 0711, 00\nunknown = 1\nquiet = 21:30-06:45\n");
    dialog.SparrarClick();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Spärrar"));
    EXPECT_FALSE(dialog.Premium0900->isChecked());
    EXPECT_TRUE(dialog.Premium0939->isChecked());
    EXPECT_FALSE(dialog.Premium0944->isChecked());
    EXPECT_TRUE(dialog.Abroad->isChecked());
    EXPECT_EQ(dialog.OwnPrefixes->text(), "0711");
    EXPECT_TRUE(dialog.OnlyKnown->isChecked());
    EXPECT_TRUE(dialog.Quiet->isChecked());
    EXPECT_EQ(dialog.QuietFrom->time(), QTime(21, 30));

    dialog.Premium0900->setChecked(true);
    dialog.Abroad->setChecked(false);
    dialog.OwnPrefixes->setText("0711, +46 8 5");  // a blank inside a prefix is refused
    dialog.Ok->click();
    EXPECT_FALSE(dialog.Problem->isHidden());
    EXPECT_EQ(dialog.Problem->textFormat(), Qt::PlainText);
    // A refusal is all or nothing: the new tick for 0900 and the cleared box for 00 are not
    // written either.
    EXPECT_EQ(dir.Read(kBlockRulesFile), "[block]\nprefix = 0939, 0711, 00\nunknown = 1\nquiet = 21:30-06:45\n");

    dialog.OwnPrefixes->setText("0711, 0939, +4685");
    dialog.Quiet->setChecked(false);
    dialog.Ok->click();
    EXPECT_TRUE(dialog.Problem->isHidden());
    // The ticked 0900 and 0939 come first, then the typed ones. The typed 0939 is not repeated,
    // +4685 is stored as 085, 00 is gone with its box, and an unticked Quiet leaves its key with
    // no value.
    EXPECT_EQ(dir.Read(kBlockRulesFile), "[block]\nprefix = 0900, 0939, 0711, 085\nunknown = 1\nquiet =\n");
}

TEST_F(BlockRulesDialogTest, WithoutAFileNothingIsTicked) {
    dialog.SparrarClick();
    for (QCheckBox* box : {dialog.Premium0900, dialog.Premium0939, dialog.Premium0944, dialog.Abroad,
                           dialog.OnlyKnown, dialog.Quiet})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    // Showing the dialog must not create the file.
    EXPECT_FALSE(dir.Exists(kBlockRulesFile));
}

TEST_F(NameBaseUiTest, ImportAsksWithTheSummaryAndWritesOnlyOnYes) {
    WriteBase(Entry("0811", "Anna"));
    // One row for each count in the summary: Anna's number is in the base already, Berit is new
    // and Cilla has no number.
    dir.Write("kontakter.csv", "Namn;Mobil\nAnna;0811\nBerit;070-111 22 33\nCilla;\n");
    Open();
    ImportContactsFrom("kontakter.csv");  // answered No
    EXPECT_EQ(MessageBoxSeam::TakeQuestions(),
              QStringList{QStringLiteral("Importera kontakterna till namnbasen?\n\n1 nya, 1 finns redan, 1 utan nummer.")});
    EXPECT_EQ(Base(), Entry("0811", "Anna"));

    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    ImportContactsFrom("kontakter.csv");
    // The blanks and the hyphen are taken out of the number: 070-111 22 33 is stored as
    // 0701112233.
    EXPECT_EQ(Base(), Entry("0811", "Anna") + Entry("0701112233", "Berit"));
    EXPECT_EQ(Rows(), (QStringList{"Anna", "Berit"}));  // the open window shows them at once
}

TEST_F(NameBaseUiTest, TheMenuItemsAskForTheFileAndACancelDoesNothing) {
    WriteBase(Entry("0811", "Anna", kIgnored));
    QWidget owner;
    QMenu menu;
    AddNameBaseExtras(menu, owner);
    QStringList captions;
    for (QAction* action : menu.actions()) captions.append(action->text());
    // The first item has no text, so the rules, import and export are items 1, 2 and 3 in the
    // triggers below.
    EXPECT_EQ(captions, (QStringList{"", "&Spärrar...", "&Importera kontakter...", "&Exportera till CSV..."}));

    std::vector<bool> asked;
    // The flag is true when a name to save under is wanted. An empty string counts as a cancel.
    FileChoiceSeam::SetChooser([&asked](bool save) {
        asked.push_back(save);
        return save ? QStringLiteral("ut.csv") : QString();  // the import is cancelled
    });
    menu.actions()[2]->trigger();
    menu.actions()[3]->trigger();
    // The chooser holds a reference to the local vector, so it must be taken out before the test
    // returns.
    FileChoiceSeam::SetChooser({});
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_TRUE(MessageBoxSeam::TakeQuestions().isEmpty());
    // A UTF-8 byte order mark, a heading and CRLF line ends; the 1 in the last column comes from
    // Anna's kIgnored mark.
    EXPECT_EQ(dir.Read("ut.csv"), "\xEF\xBB\xBFNamn;Nummer;Sp\xC3\xA4rrad\r\nAnna;0811;1\r\n");
    EXPECT_EQ(Base(), Entry("0811", "Anna", kIgnored));

    menu.actions()[1]->trigger();  // the rules' dialog, made for the owner
    EXPECT_TRUE(BlockRulesDialog(owner).isVisible());
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

}  // namespace
}  // namespace ringlova::test
