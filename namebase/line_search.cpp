#include "namebase/line_search.h"

#include <algorithm>
#include <cstring>

namespace ringlova {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Whether a whole line equal to `line` starts at pos.
bool LineMatchesAt(std::string_view text, std::string_view line, std::size_t pos) {
    if (pos + line.size() > text.size()) return false;
    const std::size_t end = pos + line.size();
    if (end < text.size() && text[end] != kCr) return false;
    const bool same = line.empty() || std::memcmp(text.data() + pos, line.data(), line.size()) == 0;
    return same && StartsLine(text, pos);
}

}  // namespace

bool StartsLine(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return false;
    if (pos == 0) return true;
    // After a CR a line starts, unless this is the LF that belongs to the CR.
    if (text[pos - 1] == kCr) return text[pos] != kLf;
    return text[pos - 1] == kLf && pos >= 2 && text[pos - 2] == kCr;
}

std::size_t NextLineStart(std::string_view text, std::size_t pos) {
    const std::size_t cr = text.find(kCr, pos);
    if (cr == std::string_view::npos) return text.size();
    return cr + 1 < text.size() && text[cr + 1] == kLf ? cr + 2 : cr + 1;
}

std::string_view LineAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {};
    return text.substr(pos, std::min(text.find(kCr, pos), text.size()) - pos);
}

std::size_t FindLine(std::string_view text, std::string_view line, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    // Every CR is a candidate end of the wanted line; memchr finds the next one.
    for (std::size_t pos = from; pos + line.size() <= text.size(); ++pos) {
        const void* cr = std::memchr(text.data() + pos + line.size(), kCr, text.size() - pos - line.size());
        if (!cr) {
            // Only the last line, ended by the end of the text, is left.
            const std::size_t last = text.size() - line.size();
            return last >= pos && LineMatchesAt(text, line, last) ? last : std::string_view::npos;
        }
        pos = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) - line.size();
        if (LineMatchesAt(text, line, pos)) return pos;
    }
    return std::string_view::npos;
}

}  // namespace ringlova
