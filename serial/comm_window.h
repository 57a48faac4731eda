#pragma once
// The serial component's hidden window: an object of the main thread to which the
// reader and writer threads post their messages (a received block, a hang-up
// request, ready).
//
// Threads never hold the window itself, only a TCommWindowHandle, which stays
// valid after the window is gone: posting through it then fails, and the
// message and its block are released. Messages already posted when the window
// is destroyed are dropped with it.

#include "serial/comm_message.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace ringlova {

class TCommWindow;

// Shared between the window and the threads. Post may be called on any thread.
class TCommWindowHandle {
public:
    // Hands the message to the window's thread; false when the window is gone.
    bool Post(TCommWindowMessage message);

private:
    friend class TCommWindow;
    std::mutex mutex_;
    TCommWindow* window_ = nullptr;  // guarded by mutex_
};

// What a thread is given as "the component window": where to post, and which
// open of the port it belongs to.
struct TCommTarget {
    std::shared_ptr<TCommWindowHandle> Window;
    unsigned Generation = 0;

    // Stamps the message with the generation and posts it.
    template <typename Message>
    bool Post(Message message) const {
        if (!Window) return false;
        return Window->Post(TCommWindowMessage{std::move(message), Generation});
    }
};

class TCommWindow final : public QObject {
    Q_OBJECT

public:
    // The procedure runs on the main thread for every message, and owns the
    // message (and so its block) for the call. An exception it throws is caught
    // here and its text handed to ReportError.
    using Procedure = std::function<void(TCommWindowMessage& message)>;

    explicit TCommWindow(Procedure procedure);
    ~TCommWindow() override;

    const std::shared_ptr<TCommWindowHandle>& Handle() const { return handle_; }

protected:
    bool event(QEvent* e) override;

private:
    Procedure procedure_;
    std::shared_ptr<TCommWindowHandle> handle_;
};

}  // namespace ringlova
