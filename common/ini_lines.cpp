/*
 * Cuts a settings text into lines and classifies each by its first character or its '=', handing
 * out views into the caller's bytes and copying nothing.
 */
#include "common/ini_lines.h"

namespace ringlova {

std::string_view TrimIniBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// To be applied before IniLines gets the text, since Next does not skip the mark: left in, it
// would hide a '[' opening the first line.
std::string_view WithoutUtf8Bom(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

std::optional<IniLine> IniLines::Next() {
    if (rest_.empty()) return std::nullopt;
    IniLine line;
    line.number = ++number_;
    const std::size_t end = rest_.find('\n');
    line.raw = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    line.text = TrimIniBlanks(line.raw);
    if (line.text.empty() || line.text.front() == ';' || line.text.front() == '#') {
        line.kind = IniLine::Kind::Blank;
    } else if (line.text.front() == '[') {
        line.kind = IniLine::Kind::Section;
    } else if (const std::size_t eq = line.text.find('='); eq != std::string_view::npos) {
        line.kind = IniLine::Kind::Entry;
        line.key = TrimIniBlanks(line.text.substr(0, eq));
        line.value = TrimIniBlanks(line.text.substr(eq + 1));
    } else {
        line.kind = IniLine::Kind::Other;
    }
    return line;
}

}  // namespace ringlova
