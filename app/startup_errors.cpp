/*
 * Turns exceptions from start-up steps into kept texts: Run catches what a step throws and hands
 * it to Add, which prints it as UTF-8 and stores the CP1252 original for ShowNotice to list.
 */
#include "app/startup_errors.h"

#include "common/cp1252.h"
#include "ui/parts/notice_box.h"
#include "ui/text.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace ringlova {

StartupErrors::StartupErrors() = default;
StartupErrors::~StartupErrors() = default;
StartupErrors::StartupErrors(StartupErrors&&) noexcept = default;
StartupErrors& StartupErrors::operator=(StartupErrors&&) noexcept = default;

bool StartupErrors::Run(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        Add(e.what());
    } catch (...) {
        // The literal is split after \xE4 because f, a, d and e are hex digits and would otherwise
        // extend the escape.
        Add("Ett ok\xE4" "nt fel intr\xE4" "ffade");
    }
    return false;
}

void StartupErrors::Add(const std::string& text) {
    std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(text).c_str());
    texts_.push_back(text);
}

void StartupErrors::ShowNotice(QWidget& owner) {
    if (texts_.empty()) return;
    QStringList lines{QStringLiteral("Fel vid starten (Ringlova arbetar vidare):")};
    for (const std::string& text : texts_) lines << FromCp1252(text);
    // The QPointer turns null if the owner has deleted the box, so a new one is made; otherwise
    // the same box is reused, with earlier texts listed again.
    if (!notice_) notice_ = new TNoticeBox(&owner);
    notice_->Show(lines.join(QLatin1Char('\n')));
}

}  // namespace ringlova
