// The one block action where the windows offer it: the pop-up of a call, a row
// of the call list and the tray's "Spärra senaste samtal"; a withheld caller
// cannot be blocked, and the pop-up of a rejected call says it was rejected.
#include "namebase/name_base_file.h"
#include "tests/support/name_base_entry.h"
#include "tests/ui/main_window_fixture.h"
#include "ui/call_list_block.h"
#include "ui/text.h"
#include "ui/popup.h"
#include "ui/popup_block.h"

#include <QAction>
#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

class BlockActionsTest : public test::MainWindowFixture {
protected:
    BlockActionsTest() {
        Forms().Form8 = &popup;
        Held().Ring.ShowPopup = "1";
        Held().Ring.PopupSeconds = "0";
    }
    ~BlockActionsTest() override { Forms().Form8 = nullptr; }

    void Call(const std::string& number) {
        const std::string block = "RING\r\nNMBR = " + number + "\r\n";
        form->ModemReceiveData(block.data(), static_cast<std::uint16_t>(block.size()));
    }
    bool SaysRejected() const { return popup.BlockStrip->RejectedLabel->isVisibleTo(&popup); }

    TForm8 popup;
};

TEST_F(BlockActionsTest, ThePopupBlocksTheCallerAndSaysSoAtTheNextCall) {
    dir.Write(kNameBaseFile, test::Entry("031123456", "Nils"));
    Call("0812345678");
    ASSERT_TRUE(popup.BlockStrip->isVisibleTo(&popup));
    EXPECT_EQ(popup.height(), 85 + TPopupBlockStrip::kHeight);
    EXPECT_FALSE(SaysRejected());
    ASSERT_TRUE(popup.BlockStrip->BlockButton->isEnabled());
    popup.BlockStrip->BlockButton->click();
    EXPECT_FALSE(popup.BlockStrip->BlockButton->isEnabled());
    // In the entry format the add dialog writes, after the entries there were.
    EXPECT_EQ(dir.Read(kNameBaseFile),
              test::Entry("031123456", "Nils") + test::Entry("0812345678", "Sp\xE4rrat nummer", test::kIgnored));

    Call("0812345678");
    EXPECT_TRUE(SaysRejected());
    EXPECT_FALSE(popup.BlockStrip->BlockButton->isEnabled());  // blocked already
    EXPECT_FALSE(form->BlockLast->isEnabled());
    EXPECT_EQ(popup.BlockStrip->RejectedLabel->text(), QStringLiteral("Spärrat: besvarat och pålagt"));
    EXPECT_EQ(popup.BlockStrip->RejectedLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(popup.Label2->text(), QStringLiteral("Spärrat nummer"));
    Call("031123456");
    EXPECT_FALSE(SaysRejected());
    EXPECT_TRUE(popup.BlockStrip->BlockButton->isEnabled());
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());

    // The on-ring dialog's test shows the design's pop-up alone.
    popup.Timer1Timer();
    QTimer::singleShot(0, &popup, [this] { popup.Image1Click(); });
    popup.ShowModal();
    EXPECT_EQ(popup.size(), QSize(361, 85));
}

TEST_F(BlockActionsTest, AWithheldCallerCannotBeBlockedAndTheTooltipSaysWhy) {
    EXPECT_FALSE(form->BlockLast->isEnabled());  // no call yet
    Call("P");
    EXPECT_FALSE(popup.BlockStrip->BlockButton->isEnabled());
    EXPECT_TRUE(popup.BlockStrip->BlockButton->toolTip().contains(QStringLiteral("skyddat nummer")));
    EXPECT_FALSE(form->BlockLast->isEnabled());
    EXPECT_TRUE(form->BlockLast->toolTip().contains(QStringLiteral("skyddat nummer")));

    QMenu menu;
    QAction* row = AddBlockRowAction(menu, ToCp1252(form->Memo1->toPlainText().split('\n').back()));
    EXPECT_FALSE(row->isEnabled());
    EXPECT_TRUE(row->toolTip().contains(QStringLiteral("skyddat nummer")));
    EXPECT_EQ(dir.Read(kNameBaseFile), "");
}

TEST_F(BlockActionsTest, TheTrayAndACallListRowBlockTheirOwnCall) {
    dir.Write(kNameBaseFile, test::Entry("08123456 ", "Kort nummer"));
    Call("08123456");   // cleaned with a trailing blank, which the entry must keep
    Call("031123456");  // the last call
    ASSERT_TRUE(form->BlockLast->isEnabled());
    form->BlockLast->trigger();
    EXPECT_FALSE(form->BlockLast->isEnabled());

    QMenu menu;
    const QStringList rows = form->Memo1->toPlainText().split('\n');
    ASSERT_EQ(rows.size(), 2);
    QAction* row = AddBlockRowAction(menu, ToCp1252(rows[0]));
    ASSERT_TRUE(row->isEnabled());
    row->trigger();
    // The existing entry got the flag and kept its name; the new one has none of its own.
    EXPECT_EQ(dir.Read(kNameBaseFile), test::Entry("031123456", "Sp\xE4rrat nummer", test::kIgnored) +
                                           ":08123456 \r\nKort nummer\r\n0100000000~\r\n");
    EXPECT_TRUE(MessageBoxSeam::TakeErrors().isEmpty());
}

TEST_F(BlockActionsTest, TheCallListsContextMenuOffersToBlockTheRowUnderTheMouse) {
    Call("0812345678");
    Call("031123456");
    // The menu's own items, then "Spärra"; chosen for the first row.
    QStringList offered;
    QTimer::singleShot(0, form.get(), [&offered] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) offered.append(action->text());
        menu->actions().back()->trigger();
        menu->close();
    });
    const QRect firstRow = form->Memo1->cursorRect(QTextCursor(form->Memo1->document()->firstBlock()));
    emit form->Memo1->customContextMenuRequested(firstRow.center());
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.back(), QStringLiteral("Spärra"));
    EXPECT_EQ(dir.Read(kNameBaseFile), test::Entry("0812345678", "Sp\xE4rrat nummer", test::kIgnored));
}

}  // namespace
}  // namespace ringlova
