#pragma once
// What goes wrong while the program starts: a shipped default that cannot be
// copied in, a settings file or ringlova.pos that cannot be written or read, a
// port that cannot be opened. Nothing at start-up waits for a click: each
// error is written to standard error at once, the start goes on with the next
// step, and when the start-up sequence has run, all of them are shown together
// in one notice that does not stop anything (ui/parts/notice_box.h), so the
// modem is set up and calls are taken while it is on the screen.
//
// Lifetime: made by the program entry before the windows, handed to the
// Program, which shows the notice. Thread: the user-interface thread only.

#include "ui/parts/notice_box.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace ringlova {

class StartupErrors {
public:
    StartupErrors();
    ~StartupErrors();
    StartupErrors(StartupErrors&&) noexcept;
    StartupErrors& operator=(StartupErrors&&) noexcept;

    // Runs one step of the start; an error it raises is kept (and written to
    // standard error) instead of ending the start. True when the step ran through.
    bool Run(const std::function<void()>& step);

    // An error text in the program's CP1252.
    void Add(const std::string& text);

    const std::vector<std::string>& Texts() const { return texts_; }

    // Shows the errors kept so far in the notice, one line each, when there are
    // any; the notice is a window of its own, owned by `owner`.
    void ShowNotice(QWidget& owner);
    // The notice, once shown (for tests); null before.
    const TNoticeBox* Notice() const { return notice_.data(); }

private:
    std::vector<std::string> texts_;
    QPointer<TNoticeBox> notice_;  // a child of its owner
};

}  // namespace ringlova
