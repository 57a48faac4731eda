/*
 * Lays its labels out by hand, without a QLayout: the constructor and every resize run Arrange,
 * which pairs widths_ and panels_ by index.
 */
#include "ui/parts/panel_bar.h"

#include "ui/parts/plain_text.h"

#include <QLabel>

#include <algorithm>

namespace ringlova {

TPanelBar::TPanelBar(QWidget* parent, const QList<PanelSpec>& panels, QFrame::Shadow bevel) : QWidget(parent) {
    for (const PanelSpec& item : panels) {
        QLabel* panel = PlainLabel(new QLabel(this));
        panel->setText(item.text);
        panel->setFrameStyle(QFrame::Panel | bevel);
        panel->setLineWidth(1);
        panel->setAlignment(Qt::AlignCenter);
        widths_.append(item.width);
        panels_.append(panel);
    }
    Arrange();
}

void TPanelBar::resizeEvent(QResizeEvent*) { Arrange(); }

void TPanelBar::Arrange() {
    int x = 0;
    for (qsizetype i = 0; i < panels_.size(); ++i) {
        const bool last = i + 1 == panels_.size();
        // Widths 100, 50 and 80 in a 400 pixel strip give the last panel 250; under 150 pixels it
        // gets 0.
        const int w = last ? std::max(0, width() - x) : widths_[i];
        panels_[i]->setGeometry(x, 0, w, height());
        x += w;
    }
}

}  // namespace ringlova
