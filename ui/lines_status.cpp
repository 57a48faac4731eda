#include "ui/lines_status.h"

#include "ui/parts/contrast.h"
#include "ui/parts/status_corner.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ringlova {

namespace {

QString DotColour(LineState state) {
    switch (state) {
        case LineState::Ready: return QStringLiteral("#00a000");
        case LineState::Connecting: return QStringLiteral("#c8a000");
        case LineState::Waiting: return QStringLiteral("#d00000");
        case LineState::Stopped: break;
    }
    return QStringLiteral("#808080");
}

QString StateWord(LineState state) {
    switch (state) {
        case LineState::Ready: return QStringLiteral("redo");
        case LineState::Connecting: return QStringLiteral("ansluter");
        case LineState::Waiting: return QStringLiteral("fel, försöker igen");
        case LineState::Stopped: break;
    }
    return QStringLiteral("av");
}

}  // namespace

TLinesStatus::TLinesStatus(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(4, 0, 4, 0);
    layout_->setSpacing(4);
    hide();
}

void TLinesStatus::SetLines(const std::vector<std::string>& labels) {
    for (Entry& e : entries_) {
        delete e.Dot;
        delete e.Name;
    }
    entries_.clear();
    for (const std::string& label : labels) {
        Entry e{new QLabel(this), new QLabel(this), QString::fromUtf8(label), {}};
        e.Dot->setTextFormat(Qt::PlainText);
        e.Dot->setText(QStringLiteral("\u25CF"));
        e.Name->setTextFormat(Qt::PlainText);
        e.Name->setText(e.Label);
        e.Dot->setAccessibleName(e.Label);
        KeepOwnTextColour(*e.Dot);  // its colour is its state, whatever the scheme
        layout_->addWidget(e.Dot);
        layout_->addWidget(e.Name);
        // The status bar has room for one name beside its text; with more
        // lines, each is its dot, named in its tooltip.
        e.Name->setVisible(labels.size() == 1);
        entries_.push_back(e);
        SetState(entries_.size() - 1, {});
    }
    setVisible(!entries_.empty());
    Place();
}

void TLinesStatus::SetState(std::size_t index, const LineStatus& status) {
    if (index >= entries_.size()) return;
    Entry& e = entries_[index];
    e.Status = status;
    QPalette palette = e.Dot->palette();
    palette.setColor(QPalette::WindowText, QColor(DotColour(status.State)));
    e.Dot->setPalette(palette);
    // A tooltip is read as markup when it looks like markup: the text is escaped.
    const QString tip = EntryText(index).toHtmlEscaped();
    e.Dot->setToolTip(tip);
    e.Name->setToolTip(tip);
}

QString TLinesStatus::EntryText(std::size_t index) const {
    const Entry& e = entries_.at(index);
    QString text = e.Label + QStringLiteral(": ") + StateWord(e.Status.State);
    if (!e.Status.Text.empty()) text += QStringLiteral(" (") + QString::fromUtf8(e.Status.Text) + QStringLiteral(")");
    return text;
}

QString TLinesStatus::Summary() const {
    QString text;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i > 0) text += QLatin1Char('\n');
        text += entries_[i].Label + QStringLiteral(": ") + StateWord(entries_[i].Status.State);
    }
    return text;
}

void TLinesStatus::Place() {
    // At the right end of the status bar's last panel, beside the network's state.
    PlaceInStatusCorner(*this);
}

}  // namespace ringlova
