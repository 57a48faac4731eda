/*
 * Keeps one process-wide error reporter and falls back to standard error, in UTF-8, while it is
 * empty.
 */
#include "common/error_report.h"

#include "common/cp1252.h"

#include <cstdio>
#include <exception>

namespace ringlova {

namespace {
// Built on first use, so a call during another file's static initialisation finds it ready.
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}
}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportError(const std::string& text) {
    if (Reporter()) {
        Reporter()(text);
    } else {
        std::fprintf(stderr, "ringlova: %s\n", Cp1252ToUtf8(text).c_str());
    }
}

std::string CurrentErrorText() {
    try {
        // Rethrowing lets the handlers below sort the exception by type; with none being handled,
        // it would end the program through std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Ok\xE4nt fel";
    }
}

}  // namespace ringlova
