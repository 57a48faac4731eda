/*
 * Puts the block action on the call list's context menu and in the tray menu. For a row, the
 * number and name are cut out of the line's text when the menu opens; for the last call,
 * OfferBlockLast is handed them and rewires one lasting action. Both end in BlockCallerNow, whose
 * text Tell shows by the mouse.
 */
#include "ui/call_list_block.h"

#include "core/call_line_number.h"
#include "ui/block_actions.h"
#include "ui/parts/error_handler.h"
#include "ui/text.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

namespace ringlova {

namespace {

constexpr std::size_t kNameColumn = 32;  // 0-based start of the name in a call line
constexpr std::size_t kNameWidth = 22;

// Takes columns 32 to 53 and drops the padding. A line of 32 characters or fewer has no name, and
// a column of blanks gives an empty one, since npos + 1 is 0 and erase then removes everything.
std::string NameOfCallLine(const std::string& line) {
    if (line.size() <= kNameColumn) return {};
    std::string name = line.substr(kNameColumn, kNameWidth);
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

// What was done, shown briefly by the mouse without waiting for anything.
void Tell(const QString& done) { QToolTip::showText(QCursor::pos(), done.toHtmlEscaped()); }

}  // namespace

void OfferBlockOnCallList(QPlainTextEdit& memo) {
    memo.setContextMenuPolicy(Qt::CustomContextMenu);
    // The memo is also the connection's context, so the handler goes when the memo does.
    QObject::connect(&memo, &QWidget::customContextMenuRequested, &memo, [&memo](const QPoint& pos) {
        RunGuarded([&memo, pos] {
            // The caller owns the menu Qt creates here; exec returns only when it has closed, so
            // it can be freed at the end of this block.
            std::unique_ptr<QMenu> menu(memo.createStandardContextMenu(pos));
            menu->setToolTipsVisible(true);
            menu->addSeparator();
            const QString row = memo.cursorForPosition(pos).block().text();
            AddBlockRowAction(*menu, ToCp1252(row));
            menu->exec(memo.viewport()->mapToGlobal(pos));
        });
    });
}

QAction* AddBlockRowAction(QMenu& menu, const std::string& line) {
    const std::string number = NumberOfCallLine(line);
    const std::string name = NameOfCallLine(line);
    QAction* action = menu.addAction(BlockCaption());
    OfferBlock(*action, number);
    // Number and name are captured by value because the click comes after this function has
    // returned.
    QObject::connect(action, &QAction::triggered, action,
                     [number, name] { RunGuarded([&] { Tell(BlockCallerNow(number, name)); }); });
    return action;
}

QAction* AddBlockLastAction(QMenu& menu) {
    menu.setToolTipsVisible(true);
    QAction* action = menu.addAction(BlockLastCaption());
    // An empty number disables the action, with "Inget samtal att spärra" as its tooltip.
    OfferBlock(*action, std::string());
    return action;
}

void OfferBlockLast(QAction& action, const std::string& number, const std::string& name, bool blocked) {
    // The action outlives each call. Without this the handlers of earlier calls would stay
    // connected, and one click would block those callers too.
    QObject::disconnect(&action, &QAction::triggered, nullptr, nullptr);
    OfferBlock(action, number);
    // Must follow OfferBlock, which would enable the action again for a number that can be
    // blocked.
    if (blocked) {
        action.setEnabled(false);
        action.setToolTip(AlreadyBlockedTip());
        return;
    }
    QObject::connect(&action, &QAction::triggered, &action, [&action, number, name] {
        RunGuarded([&] {
            Tell(BlockCallerNow(number, name));
            // Reached only when BlockCallerNow raised nothing; after an error the action stays
            // enabled for another try.
            action.setEnabled(false);
            action.setToolTip(AlreadyBlockedTip());
        });
    });
}

}  // namespace ringlova
