#pragma once
// The small state indicators (the network's, each line's) share the right end
// of the status bar's last panel: the first one made stands at the very right,
// each later one to the left of those before it, so none covers another.

class QWidget;

namespace ringlova {

// Places `indicator` and its sibling indicators in the corner of their common
// parent; call it whenever one of them changes its size or shows or hides.
void PlaceInStatusCorner(QWidget& indicator);

}  // namespace ringlova
