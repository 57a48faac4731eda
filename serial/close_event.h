#pragma once
// The close event of one open port: once set it stays set, and both worker
// threads poll its descriptor first in every wait, so a close request always
// wins over pending data.
//
// Set may be called on any thread; Fd and IsSet on any thread. The descriptor
// lives as long as the object.

#include <memory>

namespace ringlova {

class TCloseEvent {
public:
    // A new, unset event; nullptr with errno set when the system refuses one.
    static std::shared_ptr<TCloseEvent> Create();
    ~TCloseEvent();
    TCloseEvent(const TCloseEvent&) = delete;
    TCloseEvent& operator=(const TCloseEvent&) = delete;

    void Set();
    bool IsSet() const;  // a wait of 0 ms
    int Fd() const { return fd_; }

private:
    explicit TCloseEvent(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace ringlova
