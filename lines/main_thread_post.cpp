#include "lines/main_thread_post.h"

#include <QObject>

namespace ringlova {

MainThreadPost::MainThreadPost() : target_(std::make_unique<QObject>()) {}

MainThreadPost::~MainThreadPost() { Close(); }

void MainThreadPost::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (target_) QMetaObject::invokeMethod(target_.get(), std::move(fn), Qt::QueuedConnection);
}

void MainThreadPost::Close() {
    std::unique_ptr<QObject> gone;
    {
        std::lock_guard lock(mutex_);
        gone = std::move(target_);
    }
    // Destroyed on the main thread: Qt drops what was queued for it.
}

}  // namespace ringlova
