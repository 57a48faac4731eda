/*
 * Shows the network's state as a small coloured label in the corner of a bar. SetState turns a
 * NetworkState into short text, a colour and a longer tooltip, then Place positions the label. The
 * bar's resize events, seen through an event filter, lead to Place as well.
 */
#include "ui/network_indicator.h"

#include "ui/parts/status_corner.h"

#include <QEvent>
#include <QStringList>

namespace ringlova {

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The words after "Nätverk: ".
QString ShortState(const NetworkState& s) {
    // Offline publishers count only while connected; with a refused connection the text is
    // "vägrad" whatever OfflineLines holds.
    if (!s.OfflineLines.empty() && s.Connection == NetworkState::Link::Connected) {
        return QStringLiteral("utgivaren offline");
    }
    switch (s.Connection) {
    case NetworkState::Link::Connected: return QStringLiteral("ansluten");
    case NetworkState::Link::Refused: return QStringLiteral("vägrad");
    case NetworkState::Link::Trying: break;
    }
    return QStringLiteral("försöker ansluta");
}

// The worst state wins. Dropped calls alone give amber, although the text still reads "ansluten".
const char* Colour(const NetworkState& s) {
    if (s.Connection == NetworkState::Link::Refused) return "#c00000";
    if (s.Connection == NetworkState::Link::Trying || !s.OfflineLines.empty() || s.Dropped) return "#c07000";
    return "#008000";
}

}  // namespace

QString NetworkStateLine(const NetworkState& s) {
    QString line = QStringLiteral("Nätverk: ") + ShortState(s);
    if (!s.Notice.empty()) line += QStringLiteral(": ") + Utf8(s.Notice);
    if (!s.OfflineLines.empty()) {
        QStringList lines;
        // A line without an id still needs a word: ids "" and "hemma" give "(offline: linjen,
        // hemma)".
        for (const std::string& id : s.OfflineLines) lines << (id.empty() ? QStringLiteral("linjen") : Utf8(id));
        line += QStringLiteral(" (offline: ") + lines.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    if (s.Dropped) {
        line += QStringLiteral("; %1 samtal släppta senaste minuten (för många på en gång)").arg(s.Dropped);
    }
    return line;
}

// The bar must not be null: it is the parent, and it is watched for resizing.
TNetworkIndicator::TNetworkIndicator(QWidget* bar) : QLabel(bar) {
    setObjectName(QStringLiteral("NetworkIndicator"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    setAccessibleName(QStringLiteral("Nätverk"));
    // Small, in the bar's corner, over its own background: the bar's texts stay readable.
    QFont small = font();
    // Relative to the inherited font: 10 points become 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    setAutoFillBackground(true);
    bar->installEventFilter(this);
    // Gives text, colour and tooltip before the first report arrives.
    SetState({});
    show();
}

void TNetworkIndicator::SetState(const NetworkState& state) {
    state_ = state;
    // Green connected, amber trying or a publisher offline, red refused.
    setText(QStringLiteral("\u25CF ") + ShortState(state));
    setContentsMargins(4, 0, 4, 0);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(QString::fromLatin1(Colour(state))));
    setPalette(p);
    QString tip = NetworkStateLine(state);
    if (!state.Text.empty()) tip += QStringLiteral("\n") + Utf8(state.Text);
    setToolTip(tip);
    setAccessibleDescription(tip);
    // The short texts differ in length, so the place is worked out again after each change.
    Place();
}

void TNetworkIndicator::Place() { PlaceInStatusCorner(*this); }

bool TNetworkIndicator::eventFilter(QObject* watched, QEvent* event) {
    // Only reacts and does not consume the event, so the bar still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) Place();
    return QLabel::eventFilter(watched, event);
}

}  // namespace ringlova
