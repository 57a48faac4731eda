#include "ui/parts/escape_closes.h"

#include "ui/parts/error_handler.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace ringlova {

namespace {

// Sees the Escape that reaches the window itself: one that no control of it
// took. A dropped-down list takes its own Escape and closes, as in a dialog.
class EscapeFilter : public QObject {
public:
    EscapeFilter(QWidget& window, std::function<void()> close)
        : QObject(&window), window_(window), close_(std::move(close)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier) return false;
        RunGuarded(close_);
        return true;
    }

private:
    QWidget& window_;
    std::function<void()> close_;
};

}  // namespace

void CloseOnEscape(QWidget& window, std::function<void()> close) {
    window.installEventFilter(new EscapeFilter(window, std::move(close)));
}

}  // namespace ringlova
