#include "ui/parts/status_corner.h"

#include <QVariant>
#include <QWidget>

#include <vector>

namespace ringlova {

namespace {
constexpr const char* kCornerProperty = "ringlovaStatusCorner";
constexpr int kGap = 6;
}  // namespace

void PlaceInStatusCorner(QWidget& indicator) {
    indicator.setProperty(kCornerProperty, true);
    QWidget* bar = indicator.parentWidget();
    if (!bar) return;
    // Children keep the order in which they were made. The sizes are all read
    // before any is set, since setting one can bring another here again.
    std::vector<std::pair<QWidget*, int>> placed;
    for (QObject* child : bar->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || !widget->property(kCornerProperty).toBool() || widget->isHidden()) continue;
        widget->ensurePolished();
        placed.emplace_back(widget, widget->sizeHint().width());
    }
    int right = bar->width() - 2;
    for (const auto& [widget, width] : placed) {
        widget->setGeometry(right - width, 1, width, bar->height() - 2);
        widget->raise();
        right -= width + kGap;
    }
}

}  // namespace ringlova
