/*
 * Shows the call's block state on a strip and carries out the block action. SetCall stores the
 * caller and sets label and button for that call; a later click blocks the stored caller and
 * leaves the button disabled until SetCall runs again.
 */
#include "ui/popup_block.h"

#include "ui/block_actions.h"
#include "ui/parts/design.h"
#include "ui/parts/error_handler.h"

#include <QLabel>
#include <QPushButton>

namespace ringlova {

TPopupBlockStrip::TPopupBlockStrip(QWidget* popup) : QWidget(popup) {
    setFixedSize(361, kHeight);
    RejectedLabel = new QLabel(QStringLiteral("Sp\u00E4rrat: besvarat och p\u00E5lagt"), this);
    RejectedLabel->setTextFormat(Qt::PlainText);
    RejectedLabel->setFont(DesignFont("Courier New", 15, true));
    QPalette palette = RejectedLabel->palette();
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    RejectedLabel->setPalette(palette);
    RejectedLabel->move(4, 4);
    RejectedLabel->adjustSize();

    BlockButton = new QPushButton(BlockCaption(), this);
    BlockButton->setFont(DesignFont("Arial", 13, true));
    // Left edge 275 plus width 82 ends at 357, 4 pixels inside the strip's right edge.
    BlockButton->setGeometry(361 - 86, 1, 82, kHeight - 3);
    connect(BlockButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { BlockClick(); }); });
}

void TPopupBlockStrip::SetCall(const std::string& number, const std::string& name, bool rejected, bool blocked) {
    number_ = number;
    name_ = name;
    RejectedLabel->setVisible(rejected);
    if (blocked) {
        BlockButton->setText(QStringLiteral("Sp\u00E4rrat"));
        BlockButton->setEnabled(false);
        BlockButton->setToolTip(AlreadyBlockedTip());
        return;
    }
    // An empty answer means the number can be blocked; any other text is the reason and becomes
    // the tooltip.
    const QString why = WhyNotBlockable(number);
    BlockButton->setText(BlockCaption());
    BlockButton->setEnabled(why.isEmpty());
    BlockButton->setToolTip(why.isEmpty() ? QStringLiteral("Besvara och l\u00E4gg p\u00E5 samtal fr\u00E5n numret")
                                          : why);
}

void TPopupBlockStrip::BlockClick() {
    // Blocking comes first: if it raises an error, the button keeps its caption and stays enabled
    // for another try.
    const QString done = BlockCallerNow(number_, name_);
    BlockButton->setEnabled(false);
    BlockButton->setText(QStringLiteral("Sp\u00E4rrat"));
    BlockButton->setToolTip(done);
}

}  // namespace ringlova
