/*
 * Decides whether a caller can be blocked, words the reason when not, and carries out the block. A
 * window passes its action through OfferBlock, which enables it only when WhyNotBlockable has no
 * reason to give. On a click BlockCallerNow changes the name base and turns the outcome into a
 * short text.
 */
#include "ui/block_actions.h"

#include "core/call_pipeline.h"
#include "core/caller_id_scanner.h"
#include "namebase/block_caller.h"
#include "ui/forms.h"
#include "ui/namebase_window.h"
#include "ui/text.h"

#include <QAction>

namespace ringlova {

QString BlockCaption() { return QStringLiteral("Sp\u00E4rra"); }
QString BlockLastCaption() { return QStringLiteral("Sp\u00E4rra senaste samtal"); }

QString WhyNotBlockable(const std::string& number) {
    if (number.empty()) return QStringLiteral("Inget samtal att sp\u00E4rra");
    // Tested before CanBlock so that a withheld caller gets its own explanation and not the
    // general one about digits.
    if (number == kProtectedNumber)
        return QStringLiteral("Ett skyddat nummer kan inte sp\u00E4rras: numret visas inte. "
                              "V\u00E4lj \u201DIgnorera skyddade nummer\u201D under Vid ringning i st\u00E4llet.");
    if (!CanBlock(number)) return QStringLiteral("Bara ett nummer av siffror kan sp\u00E4rras");
    return {};
}

QString AlreadyBlockedTip() { return QStringLiteral("Numret \u00E4r redan sp\u00E4rrat"); }

void OfferBlock(QAction& action, const std::string& number) {
    const QString why = WhyNotBlockable(number);
    action.setEnabled(why.isEmpty());
    // An enabled action gets its caption as tooltip without the "&" shortcut mark, which also
    // replaces a reason left from an earlier number.
    action.setToolTip(why.isEmpty() ? action.text().remove(QLatin1Char('&')) : why);
}

std::string EntryNameOfCall(const std::string& shownName) {
    // These two are display texts; stored as a name they would look like a real entry.
    if (shownName == kNoName || shownName == kProtectedName) return {};
    return shownName;
}

QString BlockCallerNow(const std::string& number, const std::string& shownName) {
    const BlockOutcome outcome = BlockCaller(number, EntryNameOfCall(shownName));
    // Comes after BlockCaller so that an open window is refreshed with the change already made.
    if (TForm3* window = Forms().Form3; window && window->isVisible()) window->FormActivate();
    const QString shown = FromCp1252(number).trimmed();
    switch (outcome) {
    case BlockOutcome::Added:
        return QStringLiteral("Sp\u00E4rrat: %1 lades till i namnbasen").arg(shown);
    case BlockOutcome::Flagged:
        return QStringLiteral("Sp\u00E4rrat: %1").arg(shown);
    case BlockOutcome::AlreadyBlocked:
        break;
    }
    return QStringLiteral("%1 var redan sp\u00E4rrat").arg(shown);
}

}  // namespace ringlova
