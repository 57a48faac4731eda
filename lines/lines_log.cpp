/*
 * Writes log lines and makes outside bytes fit to stand in them.
 */
#include "lines/lines_log.h"

#include "common/diagnostic_log.h"

#include <cstdio>

namespace ringlova {

void LinesLog(std::string_view utf8) { AppendDiagnosticLine(kLinesLogFile, kLinesLogLimit, utf8); }

std::string LogExcerpt(std::string_view bytes, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The backslash is escaped too, as \x5C, so a \xNN in the result can only come from one
        // input byte.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    if (bytes.size() > limit) text += "...";
    return text;
}

}  // namespace ringlova
