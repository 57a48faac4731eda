/*
 * Keeps a list of notice names in a text file, one to a line, and looks names up by whole-line
 * comparison. Hiding a name rewrites the file with it added at the end, unless it is already
 * there.
 */
#include "settings/hidden_notices.h"

#include "common/text_file.h"

#include <sstream>

namespace ringlova {

namespace {

constexpr const char* kHeader = "# Meddelanden som inte ska visas igen (Visa inte igen)";

bool Holds(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Lets a file saved with CRLF line ends still match.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == name) return true;
    }
    return false;
}

}  // namespace

bool NoticeHidden(const std::string& name) {
    try {
        const auto text = TryReadFile(kHiddenNoticesFile);
        return text && Holds(*text, name);
    } catch (...) {
        return false;
    }
}

void HideNotice(const std::string& name) {
    std::string text = TryReadFile(kHiddenNoticesFile).value_or(std::string(kHeader) + "\n");
    if (Holds(text, name)) return;
    // Without this, a last line lacking its line end would run together with the new name.
    if (!text.empty() && text.back() != '\n') text += '\n';
    ReplaceFile(kHiddenNoticesFile, text + name + "\n");
}

}  // namespace ringlova
