#include "serial/comm_window.h"

#include "common/error_report.h"

#include <QCoreApplication>
#include <QEvent>

#include <exception>

namespace ringlova {

namespace {

QEvent::Type CommEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class TCommEvent final : public QEvent {
public:
    explicit TCommEvent(TCommWindowMessage message) : QEvent(CommEventType()), message_(std::move(message)) {}
    TCommWindowMessage& Message() { return message_; }

private:
    TCommWindowMessage message_;
};

}  // namespace

bool TCommWindowHandle::Post(TCommWindowMessage message) {
    std::lock_guard lock(mutex_);
    // Holding the lock keeps the window alive until postEvent has queued it;
    // a window destroyed afterwards drops its queued events itself.
    if (!window_ || !QCoreApplication::instance()) return false;
    QCoreApplication::postEvent(window_, new TCommEvent(std::move(message)));
    return true;
}

TCommWindow::TCommWindow(Procedure procedure)
    : procedure_(std::move(procedure)), handle_(std::make_shared<TCommWindowHandle>()) {
    std::lock_guard lock(handle_->mutex_);
    handle_->window_ = this;
}

TCommWindow::~TCommWindow() {
    std::lock_guard lock(handle_->mutex_);
    handle_->window_ = nullptr;
}

bool TCommWindow::event(QEvent* e) {
    if (e->type() != CommEventType()) return QObject::event(e);
    auto& message = static_cast<TCommEvent*>(e)->Message();
    // No exception may cross Qt's event delivery: a failing handler ends the
    // handling of this one message only.
    try {
        if (procedure_) procedure_(message);
    } catch (...) {
        ReportError(CurrentErrorText());
    }
    // The block goes with the event, which Qt deletes as soon as this returns.
    return true;
}

}  // namespace ringlova
