/*
 * Extends a string list model with a per-row flag that changes the icon, colour and tooltip but
 * not the text. The flags are matched to names by row number alone, so SetBlockedRows must follow
 * each change of the list.
 */
#include "ui/namebase_marks.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>

namespace ringlova {

namespace {

QIcon NoEntrySign() {
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(192, 0, 0));
    painter.drawEllipse(0, 0, 12, 12);
    painter.setBrush(Qt::white);
    // Centred in the 12 by 12 circle: 2 + 8 + 2 across and 5 + 2 + 5 down.
    painter.drawRect(2, 5, 8, 2);
    return QIcon(pixmap);
}

}  // namespace

void TNameListModel::SetBlockedRows(std::vector<bool> blocked) {
    blocked_ = std::move(blocked);
    if (sign_.isNull()) sign_ = NoEntrySign();
    // An empty list has no first or last index to report.
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

bool TNameListModel::RowBlocked(int row) const {
    // A row beyond the flags counts as unmarked: with three flags, row 3 gives false.
    return row >= 0 && static_cast<std::size_t>(row) < blocked_.size() && blocked_[static_cast<std::size_t>(row)];
}

QVariant TNameListModel::data(const QModelIndex& index, int role) const {
    if (index.isValid() && RowBlocked(index.row())) {
        switch (role) {
        case Qt::DecorationRole:
            return sign_;
        case Qt::ForegroundRole:
            return QColor(128, 0, 0);
        case Qt::ToolTipRole:
            return BlockedTip();
        default:
            break;
        }
    }
    return QStringListModel::data(index, role);
}

QString TNameListModel::BlockedTip() { return QStringLiteral("Spärrad: samtal besvaras och läggs på"); }

}  // namespace ringlova
