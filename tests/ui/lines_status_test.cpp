#include "ui/lines_status.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(LinesStatusTest, EachLineShowsItsStateAndItsTextsAsPlainText) {
    QWidget window;
    window.resize(680, 279);
    TLinesStatus status(&window);
    EXPECT_FALSE(status.isVisibleTo(&window));

    status.SetLines({"Routern", "<b>K\xC3\xB6ket</b>"});
    EXPECT_TRUE(status.isVisibleTo(&window));
    status.SetState(0, {LineState::Ready, "ansluten till 192.168.178.1:1012", false});
    status.SetState(1, {LineState::Waiting, "<i>svarar inte</i>", true});
    EXPECT_EQ(status.Summary(), QStringLiteral("Routern: redo\n<b>Köket</b>: fel, försöker igen"));
    EXPECT_EQ(status.EntryText(1), QStringLiteral("<b>Köket</b>: fel, försöker igen (<i>svarar inte</i>)"));

    const QList<QLabel*> labels = status.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 4);
    for (QLabel* label : labels) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->toolTip().contains(QStringLiteral("<i>"))) << label->toolTip().toStdString();
    }
    // Within the window, at the right end of its last row; with two lines, their dots alone.
    EXPECT_LT(status.width(), 60);
    EXPECT_LE(status.geometry().right(), window.width());
    EXPECT_GE(status.geometry().top(), window.height() - 21);

    status.SetLines({});
    EXPECT_FALSE(status.isVisibleTo(&window));
    EXPECT_TRUE(status.findChildren<QLabel*>().isEmpty());
}

}  // namespace
}  // namespace ringlova
