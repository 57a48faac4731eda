#include "ui/parts/error_handler.h"

#include "common/error_report.h"
#include "ui/parts/message_box.h"
#include "ui/text.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace ringlova {

void RunGuarded(const std::function<void()>& handler) {
    std::optional<QString> error;
    try {
        handler();
    } catch (const std::exception& e) {
        error = FromCp1252(e.what());
    } catch (...) {
        error = QStringLiteral("Ett okänt fel inträffade");
    }
    // Shown outside the catch: the box runs an event loop of its own, and the
    // exception is finished with by then.
    if (error) ShowErrorText(*error);
}

void TActivationRefresh::Activated(const std::function<void()>& handler) {
    if (failed_) {
        failed_ = false;
        return;
    }
    bool failed = true;
    RunGuarded([&] {
        handler();
        failed = false;
    });
    failed_ = failed;
}

void InstallErrorReporter() {
    SetErrorReporter([](const std::string& text) { ShowErrorTextWithoutWaiting(FromCp1252(text)); });
}

}  // namespace ringlova
