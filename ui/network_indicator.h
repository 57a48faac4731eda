#pragma once
// The network's state in the main window's status area: a coloured dot and a
// few words ("Nätverk: ansluten"), with what happened in the tooltip. Plain
// text only: broker names and error texts come from outside.
//
// Lifetime: a child of the status bar it is placed in. Thread: the
// user-interface thread only.

#include "net/mqtt_network.h"

#include <QLabel>
#include <QString>

namespace ringlova {

// One line in Swedish for the state ("Nätverk: vägrad: fel användarnamn
// eller lösenord"), for the indicator's tooltip and the tray's.
QString NetworkStateLine(const NetworkState& state);

class TNetworkIndicator : public QLabel {
    Q_OBJECT
public:
    // Placed at the right end of `bar`, over its last panel.
    explicit TNetworkIndicator(QWidget* bar);

    void SetState(const NetworkState& state);
    const NetworkState& State() const { return state_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    NetworkState state_;
};

}  // namespace ringlova
