#include "ui/lines_status.h"

#include "ui/parts/contrast.h"
#include "ui/parts/status_corner.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace ringlova {
namespace {

TEST(LinesStatusTest, EachLineShowsItsStateAndItsTextsAsPlainText) {
    QWidget bar;  // the main window's status bar
    bar.resize(680, 21);
    TLinesStatus status(&bar);
    EXPECT_FALSE(status.isVisibleTo(&bar));

    status.SetLines({"Routern", "<b>K\xC3\xB6ket</b>"});
    EXPECT_TRUE(status.isVisibleTo(&bar));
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
    // At the right end of the status bar; with two lines, their dots alone.
    EXPECT_LT(status.width(), 60);
    EXPECT_LE(status.geometry().right(), bar.width());
    EXPECT_GE(status.geometry().left(), bar.width() - 62);
    // Another state made later (the network's) stands to its left, covering nothing.
    QLabel network(QStringLiteral("\u25CF f\u00F6rs\u00F6ker ansluta"), &bar);
    PlaceInStatusCorner(network);
    EXPECT_LT(network.geometry().right(), status.geometry().left());
    EXPECT_GT(network.geometry().left(), 0);

    // A colour scheme makes the names readable and leaves the dots their states' colours.
    const QColor dots[] = {labels[0]->palette().color(QPalette::WindowText),
                           labels[2]->palette().color(QPalette::WindowText)};
    bar.setPalette(QPalette(QColor(0, 0, 128)));
    MatchTextTo(bar, QPalette::Window, QColor(0, 0, 128));
    for (QLabel* label : labels) {
        const QColor colour = label->palette().color(QPalette::WindowText);
        if (label->text() == QStringLiteral("\u25CF")) {
            EXPECT_TRUE(colour == dots[0] || colour == dots[1]) << colour.name().toStdString();
        } else {
            EXPECT_GE(ContrastRatio(colour, QColor(0, 0, 128)), kReadableContrast) << label->text().toStdString();
        }
    }
    EXPECT_EQ(dots[0], QColor(0x00, 0xa0, 0x00));  // ready

    status.SetLines({});
    EXPECT_FALSE(status.isVisibleTo(&bar));
    EXPECT_TRUE(status.findChildren<QLabel*>().isEmpty());
}

}  // namespace
}  // namespace ringlova
