// The blocking rules' dialog over ringlova-block.ini, and contacts imported
// from the "Namnbas" menu: a summary first, nothing written without a Yes.
#include "settings/block_rules.h"
#include "tests/ui/namebase_fixture.h"
#include "ui/block_rules_dialog.h"
#include "ui/namebase_extras.h"

#include <QTimeEdit>

namespace ringlova::test {
namespace {

class BlockRulesDialogTest : public NameBaseUiTest {
protected:
    TBlockRulesDialog dialog;
};

TEST_F(BlockRulesDialogTest, TicksAndFieldsShowTheFileAndOkWritesThem) {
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
    EXPECT_EQ(dir.Read(kBlockRulesFile), "[block]\nprefix = 0939, 0711, 00\nunknown = 1\nquiet = 21:30-06:45\n");

    dialog.OwnPrefixes->setText("0711, 0939, +4685");
    dialog.Quiet->setChecked(false);
    dialog.Ok->click();
    EXPECT_TRUE(dialog.Problem->isHidden());
    EXPECT_EQ(dir.Read(kBlockRulesFile), "[block]\nprefix = 0900, 0939, 0711, 085\nunknown = 1\nquiet =\n");
}

TEST_F(BlockRulesDialogTest, WithoutAFileNothingIsTicked) {
    dialog.SparrarClick();
    for (QCheckBox* box : {dialog.Premium0900, dialog.Premium0939, dialog.Premium0944, dialog.Abroad,
                           dialog.OnlyKnown, dialog.Quiet})
        EXPECT_FALSE(box->isChecked()) << box->text().toStdString();
    EXPECT_FALSE(dir.Exists(kBlockRulesFile));
}

TEST_F(NameBaseUiTest, ImportAsksWithTheSummaryAndWritesOnlyOnYes) {
    WriteBase(Entry("0811", "Anna"));
    dir.Write("kontakter.csv", "Namn;Mobil\nAnna;0811\nBerit;070-111 22 33\nCilla;\n");
    Open();
    ImportContactsFrom("kontakter.csv");  // answered No
    EXPECT_EQ(MessageBoxSeam::TakeQuestions(),
              QStringList{QStringLiteral("Importera kontakterna till namnbasen?\n\n1 nya, 1 finns redan, 1 utan nummer.")});
    EXPECT_EQ(Base(), Entry("0811", "Anna"));

    MessageBoxSeam::SetNextAnswer(MsgAnswer::Yes);
    ImportContactsFrom("kontakter.csv");
    EXPECT_EQ(Base(), Entry("0811", "Anna") + Entry("0701112233", "Berit"));
    EXPECT_EQ(Rows(), (QStringList{"Anna", "Berit"}));  // the open window shows them at once
}

}  // namespace
}  // namespace ringlova::test
